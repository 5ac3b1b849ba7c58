/*
 * Words a comparison's outcome as short entries and gives each the index of a model hunk to jump
 * to. For an aligned result, indices come from searching the result's own hunks or from counting
 * on past them, which relies on the model appending its extra hunks in the same order. A region
 * result needs one entry, leading to hunk 0 if there is one.
 */
#include "ui/core/summary_bar.h"

#include <algorithm>
#include <array>

#include "engine/aligned/result/result_counts.h"

namespace ferlo::core {

namespace {

using aligned::AlignedHunk;
using aligned::FunctionStatus;
using aligned::SectionStatus;

// Zero takes the plural: "0 regions differ".
std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The first hunk that `matches`, when there is one.
template <typename Match>
std::optional<std::size_t> FirstHunk(const aligned::AlignedResult& result, Match matches) {
    const auto found = std::find_if(result.hunks.begin(), result.hunks.end(), matches);
    if (found == result.hunks.end()) return std::nullopt;
    return static_cast<std::size_t>(found - result.hunks.begin());
}

struct FunctionPart {
    FunctionStatus status;
    const char* one;
    const char* many;
};
// The order here is the order of the entries. The first part carries the noun, and the others read
// on from it: "3 functions changed", "1 added".
constexpr std::array<FunctionPart, 4> kFunctionParts{{
    {FunctionStatus::Changed, "function changed", "functions changed"},
    {FunctionStatus::Added, "added", "added"},
    {FunctionStatus::Removed, "removed", "removed"},
    {FunctionStatus::Moved, "moved", "moved"},
}};

}  // namespace

std::vector<SummaryEntry> AlignedSummary(const aligned::AlignedResult& result,
                                         const ResultModel& model) {
    const aligned::ResultCounts counts = aligned::CountResult(result);
    std::vector<SummaryEntry> entries;
    for (const FunctionPart& part : kFunctionParts) {
        const std::size_t n = counts.Functions(part.status);
        std::optional<std::size_t> hunk;
        if (n != 0) {
            hunk = FirstHunk(result, [&result, &part](const AlignedHunk& h) {
                // A hunk may belong to no function, and its index is checked before it is used on
                // the list.
                return h.function && *h.function < result.functions.size() &&
                       result.functions[*h.function].status == part.status;
            });
        }
        // Added even when the count is zero, then without a hunk.
        entries.push_back({Counted(n, part.one, part.many), hunk});
    }
    // Sections one file lacks, table entries and header fields have model hunks of their own
    // after the result's, in that order.
    std::size_t unhunked = result.hunks.size();
    for (const aligned::SectionResult& section : result.sections) {
        if (section.status == SectionStatus::Same) continue;
        std::optional<std::size_t> hunk;
        if (section.status == SectionStatus::Differs) {
            hunk = FirstHunk(result, [&section](const AlignedHunk& h) {
                // The "+" ends the name, so that ".text" does not match a hunk in ".text2".
                return h.where.starts_with(section.name + "+");
            });
        } else {
            // With 10 result hunks, the first section that one file lacks gets 10 and the next 11.
            hunk = unhunked++;
        }
        entries.push_back({section.name + ": " + section.Summary(), hunk});
    }
    // Steps past the table hunks, so the header entry below finds its place; the table entry steps
    // back to the first of them. From 11 with 3 tables this gives 14: tables lead to 11, header
    // fields to 14.
    unhunked += result.tables.size();
    if (!result.tables.empty()) {
        entries.push_back({Counted(result.tables.size(), "table entry", "table entries"),
                           unhunked - result.tables.size()});
    }
    if (counts.headers != 0) {
        entries.push_back({Counted(counts.headers, "header field", "header fields"), unhunked});
    }
    if (counts.noise != 0) {
        entries.push_back(
            {"build noise: " + Counted(counts.noise, "field", "fields"), std::nullopt});
    }
    // The indices above are counted, not looked up, so one past the model's hunks is dropped and
    // its entry merely informs.
    for (SummaryEntry& entry : entries) {
        if (entry.hunk && *entry.hunk >= model.Hunks().size()) entry.hunk.reset();
    }
    return entries;
}

std::vector<SummaryEntry> RegionSummary(const ResultModel& model) {
    const std::size_t regions = model.Hunks().size();
    std::optional<std::size_t> first;
    if (regions != 0) first = 0;
    return {{Counted(regions, "region differs", "regions differ"), first}};
}

}  // namespace ferlo::core
