#pragma once
// The section dialog's logic: the section tables of File 1 and File 2 as rows of six cells,
// one section picked from each; the two row numbers become the comparison's section indices.
// The dialog of each view shows the rows and reports its selections and OK here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/pe_image.h"

namespace ferlo::core {

class Platform;

// Name, V Addr., V Size, R Offset, R Size, Sign.
using SectionRow = std::array<std::string, 6>;

// The six cells of a section's row, built from the header fields themselves.
SectionRow SectionRowCells(const SectionHeader& header);
// The name bytes up to the first zero, when they are UTF-8; empty text otherwise.
std::string SectionNameText(const std::uint8_t (&name)[8]);
// A list's column headings: the header text split at "|".
std::vector<std::string> SectionHeadings(std::string_view headerText);
// What a double-click on a row puts on the clipboard: each cell followed by a blank.
std::string RowClipboardText(const std::vector<std::string>& cells);

class SectionChooser {
  public:
    // The dialog's first step, before it shows: false when a path is empty (the message has
    // been shown; the dialog ends cancelled at once). Otherwise reads both section tables,
    // rows only when both files are images of one kind (32-bit or 64-bit).
    bool Open(Platform& platform);
    const std::vector<SectionRow>& Rows1() const { return m_rows1; }
    const std::vector<SectionRow>& Rows2() const { return m_rows2; }
    // OK: true when it ends the dialog with OK, which needs a row chosen in both lists.
    bool OnOk() const { return section1 >= 0 && section2 >= 0; }

    std::string path1;  // UTF-8
    std::string path2;
    // The first selected row of each list, -1 for none; the view keeps them up to date.
    std::int32_t section1 = -1;
    std::int32_t section2 = -1;

  private:
    std::vector<SectionRow> m_rows1;
    std::vector<SectionRow> m_rows2;
};

}  // namespace ferlo::core
