// The managed known-change corpus: every variant of corpus.cs against the base, debug and
// optimised, names exactly the methods truth.txt names and the metadata lines it asks for,
// and nothing else but build noise.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

// Reads the truth file into one Row per variant, runs the aligned compare of that variant against
// the base in both builds, and sorts the output into function entries and metadata lines. Function
// entries must match as an exact set, so a missing name and an extra one both fail. Metadata lines
// are matched by their words, in both directions. Both sides spell an entry "changed NAME", so the
// prefixes given to the truth must stay equal to the status words sought in the output.
struct Row {
    std::string variant;
    std::set<std::string> functions;  // "changed NAME", "added NAME", "removed NAME"
    std::vector<std::string> metadata;
};

// The line "v S ~A +B @x_y" gives variant "v", functions "changed A" and "added B", and metadata
// "x y"; its second word is read past and not kept.
std::vector<Row> TruthRows() {
    std::ifstream in(FERLO_CLR_TRUTH);
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        Row row;
        std::string symbol, item;
        words >> row.variant >> symbol;
        while (words >> item) {
            const char mark = item[0];
            std::string rest = item.substr(1);
            if (mark == '@') {
                // Items are split at blanks, so an underscore stands for a blank inside one.
                for (char& c : rest)
                    if (c == '_') c = ' ';
                row.metadata.push_back(rest);
            } else {
                row.functions.insert((mark == '~'   ? "changed "
                                      : mark == '+' ? "added "
                                                    : "removed ") +
                                     rest);
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Whether every word of `want` is in `line`.
bool Says(const std::string& line, const std::string& want) {
    // Words match as substrings and in any order: "int" is also found in "print".
    std::istringstream words(want);
    std::string word;
    while (words >> word)
        if (line.find(word) == std::string::npos) return false;
    return true;
}

// Before the status word a metadata line has just lower-case letters and blanks. "type added: X"
// passes: its first other character is the colon at 10, behind the match at 4. "T added: X" fails
// at 0.
bool IsMetadataLine(const std::string& line) {
    for (const char* what : {" added: ", " removed: ", " changed: ", " renamed: "}) {
        const std::size_t at = line.find(what);
        if (at != std::string::npos && line.find_first_not_of("abcdefghijklmnopqrstuvwxyz ") >= at)
            return true;
    }
    return false;
}

TEST(ManagedGroundTruth, EveryVariantNamesWhatChangedAndNothingElse) {
    if (!FERLO_HAVE_CLR_CORPUS) GTEST_SKIP() << "mcs not found: no managed corpus";
    const std::filesystem::path dir = FERLO_CLR_CORPUS_DIR;
    const std::vector<Row> rows = TruthRows();
    // Without a floor, an unreadable truth file would give no rows and the loops would pass with
    // nothing compared.
    ASSERT_GE(rows.size(), 13u);
    for (const char* build : {"debug", "release"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.variant + " " + build);
            const CliRun run = RunCli(
                "compare --aligned " + Quoted(dir / (std::string("base_") + build) / "corpus.exe") +
                " " + Quoted(dir / (row.variant + "_" + build) / "corpus.exe"));
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_EQ(run.err, "");
            std::set<std::string> functions;
            std::vector<std::string> metadata;
            std::istringstream lines(run.out);
            std::string line;
            while (std::getline(lines, line)) {
                for (const char* status : {"changed ", "added ", "removed ", "moved "}) {
                    // The status must open the line and the name is its last word. TruthRows makes
                    // no "moved" entry, so a moved function fails the set comparison.
                    if (line.rfind(status, 0) == 0 && line.find(" % ") != std::string::npos) {
                        functions.insert(status + line.substr(line.find_last_of(' ') + 1));
                    }
                }
                if (IsMetadataLine(line)) metadata.push_back(line);
            }
            EXPECT_EQ(functions, row.functions);
            // A match uses nothing up: one entry may cover several lines.
            for (const std::string& want : row.metadata) {
                bool found = false;
                for (const std::string& have : metadata) found = found || Says(have, want);
                EXPECT_TRUE(found) << want;
            }
            for (const std::string& have : metadata) {
                bool wanted = false;
                for (const std::string& want : row.metadata) wanted = wanted || Says(have, want);
                EXPECT_TRUE(wanted) << "not in truth.txt: " << have;
            }
        }
    }
}

}  // namespace
}  // namespace ferlo::test
