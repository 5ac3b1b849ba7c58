// The Itanium demangler against c++filt on every C++ symbol of real mingw-w64 builds: the C++
// corpus program (tests/aligned/corpus, linked with the C++ runtime) and mingw's libstdc++,
// 32 and 64 bit. Prints the agreement; every name must agree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/image/demangle/itanium.h"
#include "tests/support/run_program.h"

namespace ferlo::image {
namespace {

namespace fs = std::filesystem;

// The last word of each line nm prints: the symbol names of `file`, those that start with
// `prefix` only.
std::set<std::string> SymbolNames(const std::string& nm, const fs::path& file,
                                  const std::string& prefix) {
    const test::Outcome out =
        test::RunCommand(test::Quoted(nm) + " " + test::Quoted(file) + " 2>/dev/null");
    std::set<std::string> names;
    std::istringstream lines(out.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find_last_of(' ');
        const std::string name = at == std::string::npos ? line : line.substr(at + 1);
        if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
}

struct Agreement {
    std::size_t names = 0, agree = 0;
    std::vector<std::string> differences;  // the first few
};

// Each of `names` through c++filt (its options in `filtOptions`) and DemangleItanium.
Agreement Compare(const std::set<std::string>& names, const std::string& filtOptions) {
    // A name of its own, so that test runs at once (two build trees) never share the file.
    const fs::path input =
        fs::temp_directory_path() /
        ("ferlo_demangle_oracle_" + std::to_string(std::random_device{}()) + ".txt");
    {
        std::ofstream file(input);
        for (const std::string& name : names) file << name << "\n";
    }
    const test::Outcome out = test::RunCommand(std::string(FERLO_CXXFILT) + " " + filtOptions +
                                               " < " + test::Quoted(input));
    fs::remove(input);
    Agreement result;
    std::istringstream lines(out.out);
    for (const std::string& name : names) {
        std::string expected;
        std::getline(lines, expected);
        const std::string ours = DemangleItanium(name).value_or(name);
        ++result.names;
        if (ours == expected) {
            ++result.agree;
        } else if (result.differences.size() < 10) {
            result.differences.push_back(name + "\n  ours:     " + ours +
                                         "\n  c++filt:  " + expected);
        }
    }
    return result;
}

TEST(DemangleOracle, CorpusAndLibstdcxxNamesReadAsCxxFiltReadsThem) {
    if (!FERLO_HAVE_EXAMPLES || std::string(FERLO_CXXFILT).empty())
        GTEST_SKIP() << "mingw-w64 builds or c++filt not available";
    struct Set {
        std::string what, nm;
        fs::path file;
        std::string prefix, filtOptions;
    };
    const fs::path corpus = FERLO_CORPUS_DIR;
    const std::vector<Set> sets = {
        {"corpus 64-bit", FERLO_MINGW64_NM, corpus / "corpuscpp64_base.sym.exe", "_Z", ""},
        {"corpus 32-bit", FERLO_MINGW32_NM, corpus / "corpuscpp32_base.sym.exe", "__Z", "-_"},
        {"libstdc++ 64-bit", FERLO_MINGW64_NM, FERLO_LIBSTDCXX64, "_Z", ""},
        {"libstdc++ 32-bit", FERLO_MINGW32_NM, FERLO_LIBSTDCXX32, "__Z", "-_"},
    };
    for (const Set& set : sets) {
        ASSERT_TRUE(fs::exists(set.file)) << set.file;
        const std::set<std::string> names = SymbolNames(set.nm, set.file, set.prefix);
        ASSERT_GT(names.size(), 1000u) << set.file;
        const Agreement a = Compare(names, set.filtOptions);
        std::cout << set.what << ": " << a.agree << " of " << a.names
                  << " names read as c++filt reads them\n";
        std::ostringstream shown;
        for (const std::string& d : a.differences) shown << d << "\n";
        EXPECT_EQ(a.agree, a.names) << set.what << "\n" << shown.str();
    }
}

}  // namespace
}  // namespace ferlo::image
