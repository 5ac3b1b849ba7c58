/*
 * Presents the result's functions as a table without moving or copying them. One index vector
 * holds every function in sorted order and a second holds those the filter lets through; a shown
 * row is looked up in the second to reach its function, its cells and its first hunk. Sorting
 * reorders the full vector and rebuilds the shown one with the remembered filter, so sorting and
 * filtering may be called in either order.
 */
#include "ui/core/function_table.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace ferlo::core {

namespace {

using aligned::FunctionChange;

// Indexed by the enum's value, so the order here must match FunctionColumn.
constexpr std::array<std::string_view, kFunctionColumns> kHeadings{"status", "name",       "size 1",
                                                                   "size 2", "similarity", "class"};

// Empty when the function has no place in File 1; Cell shows that as "-".
std::optional<std::uint64_t> Size1(const FunctionChange& f) {
    if (!f.va1) return std::nullopt;
    return f.end1 - *f.va1;
}

std::optional<std::uint64_t> Size2(const FunctionChange& f) {
    if (!f.va2) return std::nullopt;
    return f.end2 - *f.va2;
}

constexpr std::uint32_t kPercent = 100;

bool HoldsIgnoringCase(std::string_view text, std::string_view part) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    // An empty part is found at the start, except in an empty text, where begin equals end and the
    // result is false; Filter checks for empty text before calling.
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

// Whether function a comes before b in the column, ascending.
bool Before(const FunctionChange& a, const FunctionChange& b, FunctionColumn column) {
    switch (column) {
        case FunctionColumn::Status:
            return a.status < b.status;
        case FunctionColumn::Name:
            return a.name < b.name;
        case FunctionColumn::Size1:
            // An empty optional compares less than any value, so functions absent from File 1 come
            // first when ascending.
            return Size1(a) < Size1(b);
        case FunctionColumn::Size2:
            return Size2(a) < Size2(b);
        case FunctionColumn::Similarity:
            return a.score.Similarity(kPercent) < b.score.Similarity(kPercent);
        case FunctionColumn::Class:
            return a.score.change < b.score.change;
    }
    return false;
}

}  // namespace

std::string_view FunctionHeading(FunctionColumn column) {
    return kHeadings[static_cast<std::size_t>(column)];
}

FunctionTable::FunctionTable(const aligned::AlignedResult& result)
    : m_result(&result), m_order(result.functions.size()), m_firstHunk(result.functions.size()) {
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    // Walks backwards so that the lowest hunk index is written last and stays: with hunks 2 and 5
    // both in function 0, 5 is stored and then replaced by 2.
    for (std::size_t h = result.hunks.size(); h-- > 0;) {
        const std::optional<std::uint32_t> function = result.hunks[h].function;
        if (function && *function < m_firstHunk.size()) m_firstHunk[*function] = h;
    }
    m_shown = m_order;
}

void FunctionTable::SortBy(FunctionColumn column, bool descending) {
    if (m_result == nullptr) return;
    const std::vector<FunctionChange>& functions = m_result->functions;
    std::stable_sort(m_order.begin(), m_order.end(), [&](std::size_t a, std::size_t b) {
        // Descending swaps the arguments instead of negating the result: equal rows still compare
        // false both ways, which the sort requires and which keeps their order.
        return descending ? Before(functions[b], functions[a], column)
                          : Before(functions[a], functions[b], column);
    });
    Filter(m_status, m_text);
}

void FunctionTable::Filter(std::optional<aligned::FunctionStatus> status, std::string_view text) {
    m_status = status;
    // When SortBy calls, text is a view of m_text itself, so m_text must not be cleared before
    // this copy.
    m_text = text;
    m_shown.clear();
    if (m_result == nullptr) return;
    for (const std::size_t f : m_order) {
        const FunctionChange& function = m_result->functions[f];
        if (status && function.status != *status) continue;
        if (!text.empty() && !HoldsIgnoringCase(function.name, text)) continue;
        m_shown.push_back(f);
    }
}

std::string FunctionTable::Cell(std::size_t row, FunctionColumn column) const {
    // The row must be below RowCount(); a default-constructed table has no rows, so its null
    // result is not reached.
    const FunctionChange& f = m_result->functions[m_shown[row]];
    const auto size = [](std::optional<std::uint64_t> bytes) {
        return bytes ? std::to_string(*bytes) : std::string("-");
    };
    switch (column) {
        case FunctionColumn::Status:
            return aligned::FunctionStatusName(f.status);
        case FunctionColumn::Name:
            return f.name;
        case FunctionColumn::Size1:
            return size(Size1(f));
        case FunctionColumn::Size2:
            return size(Size2(f));
        case FunctionColumn::Similarity:
            return std::to_string(f.score.Similarity(kPercent)) + " %";
        case FunctionColumn::Class:
            return f.score.change ? aligned::ChangeClassName(*f.score.change) : "-";
    }
    return {};
}

std::optional<std::size_t> FunctionTable::HunkOf(std::size_t row) const {
    return m_firstHunk[m_shown[row]];
}

}  // namespace ferlo::core
