#pragma once
// The function table of an Aligned mode result, as the window shows it: a row per function
// that differs (status, name, both sizes, similarity, class, as `ferlo-cli compare
// --functions` lists them), sorted by any column either way and filtered by status and by a
// text in the name; each row leads to the function's first hunk.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/aligned/result/aligned_result.h"

namespace ferlo::core {

enum class FunctionColumn : std::uint8_t { Status, Name, Size1, Size2, Similarity, Class };
inline constexpr std::size_t kFunctionColumns = 6;
// The columns' headings, in FunctionColumn's order.
std::string_view FunctionHeading(FunctionColumn column);

class FunctionTable {
  public:
    FunctionTable() = default;
    // The rows in the result's order (most changed first); `result` must outlive the table.
    explicit FunctionTable(const aligned::AlignedResult& result);

    // Stable: rows that are equal in the column keep their order.
    void SortBy(FunctionColumn column, bool descending);
    // Only the rows of `status` (any when none) whose name holds `text` (ASCII letters
    // without regard to case; any when empty), in the current order.
    void Filter(std::optional<aligned::FunctionStatus> status, std::string_view text);

    std::size_t RowCount() const { return m_shown.size(); }
    std::string Cell(std::size_t row, FunctionColumn column) const;
    // The index into the result's functions of a shown row.
    std::size_t FunctionOf(std::size_t row) const { return m_shown[row]; }
    // The result's hunk where a shown row's function first differs; none for one without.
    std::optional<std::size_t> HunkOf(std::size_t row) const;

  private:
    const aligned::AlignedResult* m_result = nullptr;
    std::vector<std::size_t> m_order;                     // every function, in the order sorted
    std::vector<std::size_t> m_shown;                     // those the filter lets through
    std::vector<std::optional<std::size_t>> m_firstHunk;  // by function
    std::optional<aligned::FunctionStatus> m_status;
    std::string m_text;
};

}  // namespace ferlo::core
