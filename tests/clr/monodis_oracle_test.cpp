// monodis (Debian's mono-utils) as the oracle of the metadata reader and the IL listing: the
// tables' row counts, and every method's IL, line by line, after the spelling map below, over
// corpus builds and some of Debian's mono assemblies (all of them with FERLO_CLR_ORACLE_ALL=1).
//
// The spelling map (monodis -> ours), applied to both sides' lines:
//   - runs of blanks become one space; "IL_00af" labels compare in lower case;
//   - resolution scopes ("[mscorlib]", also "[out]"), the keywords "class", "valuetype" and
//     "instance", and ILAsm's quotes around names ('.ctor') are left out;
//   - "unsigned int32" is uint32;
//   - ILAsm's aliases as declaring types ("object::", "int32::") are the types' names
//     (System.Object::, System.Int32::); blanks after a comma, after "(" and before a generic
//     method's "(" and a custom modifier's ("modreq (") are left out;
//   - ldc and unaligned. operands in hexadecimal ("0x0a") are numbers (10), as we write them;
//   - generic parameters compare by their kind alone ("!T" and "!0" are "!?", "!!TResult" and
//     "!!0" are "!!?"): monodis names them from the method it lists, our operands are named
//     once per token, by number;
//   - array dimensions whose lower bound is 0 and whose size is not given are empty
//     ("[0...,0...]" is "[,]"): monodis writes the bounds of a field's type, not of a
//     method's declaring type;
//   - ldc.r4 and ldc.r8 operands compare as the numbers they are (monodis writes 17 digits,
//     "1." for one, and the bytes of a NaN or an infinity);
//   - a string monodis writes as "bytearray (" (one that is not plain text to it) matches any
//     string of ours at that line: our text is the string's UTF-16 read as text.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/aligned/clr/il_listing.h"
#include "engine/foundation/loaded_file.h"
#include "engine/image/clr/assembly.h"
#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

std::string Spelled(std::string line) {
    static const std::regex kBlanks("[ \t]+");
    static const std::regex kScope("\\[[A-Za-z_][^\\]]*\\] ?");
    static const std::regex kKeywords("\\b(class|valuetype|instance) ");
    static const std::regex kHex(
        "^(IL_[0-9a-fA-F]{4}: (?:ldc\\.[a-z0-9.]+|unaligned\\.) )0x([0-9a-fA-F]+)$");
    static const std::regex kLabel("IL_([0-9a-fA-F]{4})");
    line = std::regex_replace(line, kBlanks, " ");
    while (!line.empty() && line.back() == ' ') line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    line = std::regex_replace(line, kScope, "");
    line = std::regex_replace(line, kKeywords, "");
    std::string out;
    for (char c : line)
        if (c != '\'') out += c;
    static const std::pair<const char*, const char*> kAliases[] = {
        {"unsigned int", "uint"},
        {"object::", "System.Object::"},
        {"string::", "System.String::"},
        {"bool::", "System.Boolean::"},
        {"char::", "System.Char::"},
        {"int8::", "System.SByte::"},
        {"uint8::", "System.Byte::"},
        {"int16::", "System.Int16::"},
        {"uint16::", "System.UInt16::"},
        {"int32::", "System.Int32::"},
        {"uint32::", "System.UInt32::"},
        {"int64::", "System.Int64::"},
        {"uint64::", "System.UInt64::"},
        {"float32::", "System.Single::"},
        {"float64::", "System.Double::"},
        {"native int::", "System.IntPtr::"},
        {"native uint::", "System.UIntPtr::"},
        {"typedref::", "System.TypedReference::"},
        {" ,", ","},
        {" )", ")"},
        {", ", ","},
        {"( ", "("},
        {"> (", ">("},
        {"modreq (", "modreq("},
        {"modopt (", "modopt("}};
    for (const auto& [alias, name] : kAliases) {
        for (std::size_t at = out.find(alias); at != std::string::npos;
             at = out.find(alias, at + std::string(name).size()))
            if (!std::isalpha(static_cast<unsigned char>(alias[0])) || at == 0 ||
                !std::isalnum(static_cast<unsigned char>(out[at - 1])))
                out.replace(at, std::string(alias).size(), name);
    }
    for (std::size_t at = out.find("0..."); at != std::string::npos; at = out.find("0...", at)) {
        const bool dimension = at > 0 && (out[at - 1] == '[' || out[at - 1] == ',') &&
                               at + 4 < out.size() && (out[at + 4] == ']' || out[at + 4] == ',');
        if (dimension) {
            out.erase(at, 4);
        } else {
            at += 4;
        }
    }
    static const std::regex kGeneric("(!!?)(<[A-Za-z_0-9]+>__)?[A-Za-z_0-9]+");
    out = std::regex_replace(out, kGeneric, "$1?");
    std::smatch hex;
    if (std::regex_match(out, hex, kHex)) {
        // The operand's bits as the instruction's width reads them, signed.
        const std::uint64_t bits = std::stoull(hex[2].str(), nullptr, 16);
        const bool wide = hex[1].str().find("ldc.i8") != std::string::npos;
        const std::int64_t value =
            wide ? static_cast<std::int64_t>(bits)
                 : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
        out = hex[1].str() + std::to_string(value);
    }
    std::string lowered;
    std::sregex_iterator it(out.begin(), out.end(), kLabel), end;
    std::size_t last = 0;
    for (; it != end; ++it) {
        lowered += out.substr(last, static_cast<std::size_t>(it->position()) - last);
        std::string label = it->str();
        for (char& c : label)
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        lowered += label;
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return lowered + out.substr(last);
}

// Each method's IL lines as monodis writes them, by MethodDef row ("// method line N").
std::map<std::uint32_t, std::vector<std::string>> MonodisMethods(
    const std::filesystem::path& file) {
    const Outcome run =
        RunCommand(std::string(FERLO_MONODIS) + " " + Quoted(file) + " 2>/dev/null");
    std::map<std::uint32_t, std::vector<std::string>> methods;
    std::istringstream in(run.out);
    std::string line;
    std::uint32_t row = 0;
    std::string pending;  // a switch spread over lines
    while (std::getline(in, line)) {
        const std::size_t mark = line.find("// method line ");
        if (mark != std::string::npos) {
            row = static_cast<std::uint32_t>(std::stoul(line.substr(mark + 15)));
            continue;
        }
        const std::size_t il = line.find("IL_");
        const bool starts = il != std::string::npos && line.find_first_not_of(" \t") == il &&
                            line.find(':', il) == il + 7;
        if (!pending.empty()) {
            pending += line;
            if (line.find(')') != std::string::npos) {
                methods[row].push_back(Spelled(pending));
                pending.clear();
            }
        } else if (row && starts) {
            static const std::regex kSwitch("^\\s*IL_[0-9a-f]{4}:\\s+switch \\(");
            if (std::regex_search(line, kSwitch) && line.find(')') == std::string::npos) {
                pending = line;
            } else {
                methods[row].push_back(Spelled(line));
            }
        }
    }
    return methods;
}

// A real operand: monodis's "(00 00 c0 ff)" bytes or its number; ours a number, "nan", "inf".
std::optional<double> RealOperand(const std::string& text, bool single) {
    if (text.size() > 2 && text.front() == '(') {
        std::istringstream bytes(text.substr(1));
        std::uint64_t bits = 0;
        unsigned byte = 0;
        for (unsigned k = 0; bytes >> std::hex >> byte; ++k) bits |= std::uint64_t{byte} << (8 * k);
        return single ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bits)))
                      : std::bit_cast<double>(bits);
    }
    try {
        return std::stod(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether two ldc.r4 / ldc.r8 lines load the same number.
bool SameReal(const std::string& a, const std::string& b) {
    static const std::regex kReal("^(IL_[0-9a-f]{4}: ldc\\.r([48])) (.+)$");
    std::smatch x, y;
    if (!std::regex_match(a, x, kReal) || !std::regex_match(b, y, kReal) || x[1] != y[1])
        return false;
    const bool single = x[2] == "4";
    const std::optional<double> p = RealOperand(x[3].str(), single),
                                q = RealOperand(y[3].str(), single);
    if (!p || !q) return false;
    if (std::isnan(*p) || std::isnan(*q)) return std::isnan(*p) && std::isnan(*q);
    return single ? static_cast<float>(*p) == static_cast<float>(*q) : *p == *q;
}

std::vector<std::filesystem::path> OracleFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path corpus = FERLO_CLR_CORPUS_DIR;
    if (FERLO_HAVE_CLR_CORPUS)
        for (const char* v : {"base_debug", "base_release", "exception_debug", "generic_release",
                              "type_added_debug"})
            files.push_back(corpus / v / "corpus.exe");
    if (FERLO_ORACLE_CORPUS_ONLY) return files;
    // A few of Debian's mono assemblies; FERLO_CLR_ORACLE_ALL=1 takes every one (about 20 s).
    const std::filesystem::path mono = FERLO_MONO_LIB_DIR;
    if (std::getenv("FERLO_CLR_ORACLE_ALL") && std::filesystem::is_directory(mono)) {
        for (const auto& entry : std::filesystem::directory_iterator(mono)) {
            const std::string ext = entry.path().extension().string();
            if (ext == ".dll" || ext == ".exe") files.push_back(entry.path());
        }
        return files;
    }
    for (const char* name : {"Mono.Security.dll", "System.Numerics.dll", "System.Xml.dll"}) {
        const std::filesystem::path path = mono / name;
        if (std::filesystem::exists(path)) files.push_back(path);
    }
    return files;
}

TEST(MonodisOracle, EveryMethodsIlAfterTheSpellingMap) {
    if (std::string(FERLO_MONODIS).empty()) GTEST_SKIP() << "monodis not found";
    const std::vector<std::filesystem::path> files = OracleFiles();
    if (files.empty()) GTEST_SKIP() << "no managed files";
    for (const std::filesystem::path& path : files) {
        SCOPED_TRACE(path.string());
        const std::unique_ptr<LoadedFile> file = LoadFile(path);
        ASSERT_TRUE(file);
        const image::ImageModel model = image::ReadImageModel(*file);
        const std::optional<image::clr::Assembly> assembly =
            image::clr::ReadAssembly(model, FileBytes(*file));
        ASSERT_TRUE(assembly);
        const auto oracle = MonodisMethods(path);
        std::size_t lines = 0, differing = 0;
        for (const image::clr::MethodInfo& m : assembly->methods) {
            const aligned::clr::IlListing ours = aligned::clr::ListMethod(*assembly, m);
            std::vector<std::string> mine;
            for (const aligned::clr::IlLine& line : ours.lines)
                if (line.kind == aligned::clr::IlLineKind::Instruction)
                    mine.push_back(Spelled(line.text));
            const auto found = oracle.find(m.row);
            const std::vector<std::string> theirs =
                found != oracle.end() ? found->second : std::vector<std::string>{};
            lines += theirs.size();
            for (std::size_t k = 0; k < std::max(mine.size(), theirs.size()); ++k) {
                const std::string a = k < mine.size() ? mine[k] : "(none)";
                const std::string b = k < theirs.size() ? theirs[k] : "(none)";
                if (a == b || SameReal(a, b)) continue;
                const std::size_t bytes = b.find("ldstr bytearray (");
                if (bytes != std::string::npos && a.compare(0, bytes + 6, b, 0, bytes + 6) == 0 &&
                    a[bytes + 6] == '"')
                    continue;
                if (++differing <= 10)
                    ADD_FAILURE() << m.name << "\n  ours:    " << a << "\n  monodis: " << b;
            }
        }
        EXPECT_EQ(differing, 0u) << "of " << lines << " lines";
        EXPECT_GT(lines, 0u);
    }
}

}  // namespace
}  // namespace ferlo::test

namespace ferlo::test {
namespace {

// monodis's row count of one table: "Table (1..N)" where it says so, else its numbered rows.
std::uint32_t MonodisRows(const std::filesystem::path& file, const char* option) {
    const Outcome run = RunCommand(std::string(FERLO_MONODIS) + " --" + option + " " +
                                   Quoted(file) + " 2>/dev/null");
    static const std::regex kRange("\\(1\\.\\.([0-9]+)\\)");
    std::smatch range;
    const std::string head = run.out.substr(0, run.out.find('\n'));
    if (std::regex_search(head, range, kRange))
        return static_cast<std::uint32_t>(std::stoul(range[1]));
    static const std::regex kRow("^[0-9]+: ");
    std::istringstream in(run.out);
    std::string line;
    std::uint32_t rows = 0;
    while (std::getline(in, line)) rows += std::regex_search(line, kRow) ? 1 : 0;
    return rows;
}

TEST(MonodisOracle, TableRowCounts) {
    if (std::string(FERLO_MONODIS).empty()) GTEST_SKIP() << "monodis not found";
    using image::clr::Table;
    const std::pair<const char*, Table> kTables[] = {{"typedef", Table::TypeDef},
                                                     {"typeref", Table::TypeRef},
                                                     {"method", Table::MethodDef},
                                                     {"fields", Table::Field},
                                                     {"memberref", Table::MemberRef},
                                                     {"assemblyref", Table::AssemblyRef},
                                                     {"param", Table::Param},
                                                     {"customattr", Table::CustomAttribute},
                                                     {"nested", Table::NestedClass},
                                                     {"typespec", Table::TypeSpec},
                                                     {"methodspec", Table::MethodSpec},
                                                     {"property", Table::Property},
                                                     {"event", Table::Event},
                                                     {"moduleref", Table::ModuleRef},
                                                     {"interface", Table::InterfaceImpl},
                                                     {"constant", Table::Constant}};
    for (const std::filesystem::path& path : OracleFiles()) {
        SCOPED_TRACE(path.string());
        const std::unique_ptr<LoadedFile> file = LoadFile(path);
        ASSERT_TRUE(file);
        const image::ImageModel model = image::ReadImageModel(*file);
        const std::optional<image::clr::ClrImage> clr =
            image::clr::ReadClrImage(model, FileBytes(*file));
        ASSERT_TRUE(clr);
        for (const auto& [option, table] : kTables)
            EXPECT_EQ(clr->metadata.Rows(table), MonodisRows(path, option)) << option;
    }
}

}  // namespace
}  // namespace ferlo::test
