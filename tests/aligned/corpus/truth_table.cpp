/*
 * Parses a whitespace-separated text table into rows, all or nothing: the first malformed line
 * discards the rows read before it. Each row's name lists become sets, which callers can take
 * singly or merged.
 */
#include "tests/aligned/corpus/truth_table.h"

#include <fstream>
#include <sstream>

namespace ferlo::test {
namespace {

// "-" for none, otherwise comma-separated names.
std::set<std::string> Names(const std::string& column) {
    std::set<std::string> names;
    // Splitting on whitespace cannot yield an empty column, so an empty list needs this mark to
    // keep the count at six.
    if (column == "-") return names;
    std::stringstream list(column);
    std::string name;
    while (std::getline(list, name, ',')) names.insert(name);
    return names;
}

}  // namespace

std::set<std::string> TruthRow::Reported() const {
    // Works on a copy, so the row keeps its three sets; a name in two of them appears once.
    std::set<std::string> all = changed;
    all.insert(added.begin(), added.end());
    all.insert(removed.begin(), removed.end());
    return all;
}

std::optional<std::vector<TruthRow>> ReadTruth(const std::filesystem::path& path,
                                               std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path.string();
        return std::nullopt;
    }
    std::vector<TruthRow> rows;
    std::string line;
    // Skipped lines count too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::vector<std::string> columns;
        for (std::string column; fields >> column;) columns.push_back(column);
        // The second column must be present but is not kept.
        if (columns.size() != 6 || (columns[2] != "0" && columns[2] != "1")) {
            error = path.string() + " line " + std::to_string(number) +
                    ": want variant, build arguments, exit status 0 or 1, changed, added, removed";
            return std::nullopt;
        }
        rows.push_back({columns[0], columns[2] == "1" ? 1 : 0, Names(columns[3]), Names(columns[4]),
                        Names(columns[5])});
    }
    return rows;
}

}  // namespace ferlo::test
