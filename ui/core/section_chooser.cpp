/*
 * Reads the section tables of two files into rows of text cells and keeps them for a dialog to
 * list. Open checks the paths, loads both files and turns each readable section header into a row
 * through RowsOf, SectionRowCells and SectionNameText. The loaded files are released when Open
 * returns, so the rows hold their own text.
 */
#include "ui/core/section_chooser.h"

#include <cstring>
#include <memory>

#include "engine/foundation/hex_text.h"
#include "engine/foundation/loaded_file.h"
#include "engine/foundation/utf8.h"
#include "ui/core/platform.h"
#include "ui/core/texts.h"
#include "ui/core/utf8_path.h"

namespace ferlo::core {

namespace {

bool SameImageKind(const LoadedFile& file1, const LoadedFile& file2) {
    return IsPEKind(file1.kind) && file1.kind == file2.kind;
}

// Rows go in section index order, because the number of a picked row serves as the section index.
std::vector<SectionRow> RowsOf(const LoadedFile& file) {
    std::vector<SectionRow> rows;
    const std::uint32_t count = UsableSectionCount(file);
    for (std::uint32_t index = 0; index < count; ++index) {
        if (const std::optional<SectionHeader> header = ReadSectionHeader(file, index)) {
            rows.push_back(SectionRowCells(*header));
        }
    }
    return rows;
}

}  // namespace

std::string SectionNameText(const std::uint8_t (&name)[8]) {
    const void* zero = std::memchr(name, 0, sizeof name);
    const auto length =
        zero == nullptr ? sizeof name
                        : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - name);
    // A name that fills all eight bytes has no closing zero, so the length is passed rather than
    // found by the string.
    std::string text(reinterpret_cast<const char*>(name), length);
    return IsWellFormedUtf8(text) ? text : std::string();
}

SectionRow SectionRowCells(const SectionHeader& header) {
    const std::string gap = "  ";
    return {SectionNameText(header.name) + gap, Hex(header.virtualAddress, 8) + gap,
            Hex(header.virtualSize, 8) + gap,   Hex(header.pointerToRawData, 8) + gap,
            Hex(header.sizeOfRawData, 8) + gap, Hex(header.characteristics, 8)};
}

std::vector<std::string> SectionHeadings(std::string_view headerText) {
    std::vector<std::string> headings;
    for (std::size_t start = 0;;) {
        const std::size_t bar = headerText.find('|', start);
        // At the last bar-less part the count is npos minus start, which substr cuts to what is
        // left: "A|B" gives "A", then "B" from 2. Empty text gives one empty heading.
        headings.emplace_back(headerText.substr(start, bar - start));
        if (bar == std::string_view::npos) return headings;
        start = bar + 1;
    }
}

std::string RowClipboardText(const std::vector<std::string>& cells) {
    std::string text;
    for (const std::string& cell : cells) text += cell + ' ';
    return text;
}

bool SectionChooser::Open(Platform& platform) {
    m_rows1.clear();
    m_rows2.clear();
    if (path1.empty() || path2.empty()) {
        platform.MessageBox(std::string(text::kSelectFilesToCompare));
        return false;
    }
    const std::unique_ptr<LoadedFile> file1 = LoadFile(PathFromUtf8(path1));
    const std::unique_ptr<LoadedFile> file2 = LoadFile(PathFromUtf8(path2));
    // Still true, so the dialog opens, but with both lists empty.
    if (!SameImageKind(*file1, *file2)) return true;
    m_rows1 = RowsOf(*file1);
    m_rows2 = RowsOf(*file2);
    return true;
}

}  // namespace ferlo::core
