#include "tests/aligned/corpus/symbol_table.h"

#include <cxxabi.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <sstream>

#include "tests/support/run_program.h"

namespace ferlo::test {
namespace {

std::string Demangled(const std::string& symbol) {
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> text(
        abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && text ? std::string(text.get()) : symbol;
}

// `name` without its parameter list and what follows it ("const", "&"): cut at the '(' that
// opens the last parenthesis group, found from the end so that "(anonymous namespace)" and
// "operator()" in front of it stay.
std::string WithoutParameters(const std::string& name) {
    const std::size_t close = name.rfind(')');
    if (close == std::string::npos) return name;
    int depth = 0;
    for (std::size_t i = close + 1; i-- > 0;) {
        if (name[i] == ')') ++depth;
        if (name[i] == '(' && --depth == 0) return name.substr(0, i);
    }
    return name;
}

// `name` without the return type a template function's name begins with: what follows the
// last space outside <> and () ("int sum_all<int>" -> "sum_all<int>"), unless it ends an
// operator's name ("operator new").
std::string WithoutReturnType(const std::string& name) {
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<' || name[i] == '(') ++depth;
        if ((name[i] == '>' || name[i] == ')') && depth > 0) --depth;
        if (name[i] == ' ' && depth == 0 && !name.substr(0, i).ends_with("operator")) start = i + 1;
    }
    return name.substr(start);
}

}  // namespace

std::string ShortName(const std::string& symbol) {
    if (!symbol.starts_with("_Z")) return symbol;
    std::string name = Demangled(symbol);
    // A part the compiler split off ("f(int) [clone .cold]") keeps its mark.
    const std::size_t clone = name.find(" [clone ");
    const std::string part = clone == std::string::npos ? "" : name.substr(clone);
    name = WithoutReturnType(WithoutParameters(name.substr(0, clone))) + part;
    for (std::size_t tag; (tag = name.find("[abi:")) != std::string::npos;)
        name.erase(tag, name.find(']', tag) + 1 - tag);
    std::string shortName;
    for (char c : name)
        if (c != ' ') shortName += c;
    if (symbol.ends_with("D0Ev")) shortName += "[deleting]";
    return shortName;
}

std::optional<SymbolTable> SymbolTable::Read(const std::string& nm,
                                             const std::filesystem::path& image, int bits) {
    const Outcome listed = RunCommand(Quoted(nm) + " " + Quoted(image) + " 2>/dev/null");
    if (listed.status != 0) return std::nullopt;
    SymbolTable table;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Code symbols only ("t", "T"); names starting with "." are section and label symbols.
        if (!(fields >> address >> type >> name) || (type != "t" && type != "T") || name[0] == '.')
            continue;
        if (bits == 32 && name[0] == '_') name.erase(0, 1);
        const std::uint64_t va = std::stoull(address, nullptr, 16);
        if (name == "__CTOR_LIST__") table.tablesStart_ = va;
        name = ShortName(name);
        table.byAddress_.emplace(va, name);
        table.byName_.emplace(name, va);
    }
    return table;
}

std::string SymbolTable::NameAt(std::uint64_t va) const {
    auto above = byAddress_.upper_bound(va);
    std::ostringstream text;
    text << std::hex;
    if (above == byAddress_.begin()) {
        text << "0x" << va;
        return text.str();
    }
    const auto& [start, name] = *std::prev(above);
    text << name;
    if (va != start) text << "+0x" << va - start;
    return text.str();
}

std::optional<std::uint64_t> SymbolTable::Length(const std::string& name) const {
    const auto found = byName_.find(name);
    if (found == byName_.end()) return std::nullopt;
    const auto next = byAddress_.upper_bound(found->second);
    if (next == byAddress_.end()) return std::nullopt;
    return next->first - found->second;
}

}  // namespace ferlo::test
