#include "engine/folder/pair_summary.h"

namespace ferlo::folder {

namespace {

std::string Plural(std::uint64_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

ListingCounts CountListing(LineList lines1) {
    const std::size_t regions = lines1.Regions();
    return {regions, lines1.size() - regions};
}

std::string ListingSummary(const ListingCounts& counts) {
    // ComparePair has already ruled out equal bytes, so no region means that the difference lies
    // outside what was listed.
    if (counts.regions == 0) return "the sections are the same; the rest of the files differs";
    return Plural(counts.regions, "region", "regions") + ", " +
           Plural(counts.lines, "line", "lines") + " differ";
}

std::string AlignedSummary(const aligned::ResultCounts& counts) {
    using aligned::FunctionStatus;
    using aligned::SectionStatus;
    std::string text =
        Plural(counts.Functions(FunctionStatus::Changed), "function changed", "functions changed") +
        ", " + std::to_string(counts.Functions(FunctionStatus::Added)) + " added, " +
        std::to_string(counts.Functions(FunctionStatus::Removed)) + " removed, " +
        std::to_string(counts.Functions(FunctionStatus::Moved)) + " moved";
    const std::size_t added = counts.Sections(SectionStatus::Added);
    const std::size_t removed = counts.Sections(SectionStatus::Removed);
    const std::size_t differ = counts.Sections(SectionStatus::Differs);
    // An added or removed section alone still opens this part, so one added section reads "; 0
    // sections differ, 1 added".
    if (differ + added + removed != 0) {
        text += "; " + Plural(differ, "section differs", "sections differ");
        if (added != 0) text += ", " + std::to_string(added) + " added";
        if (removed != 0) text += ", " + std::to_string(removed) + " removed";
    }
    if (counts.bytesChanged != 0)
        text += "; " + Plural(counts.bytesChanged, "byte changed", "bytes changed");
    if (counts.headers != 0)
        text += "; " + Plural(counts.headers, "header field changed", "header fields changed");
    return text;
}

}  // namespace ferlo::folder
