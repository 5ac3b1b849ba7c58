#include "tests/aligned/corpus/symbol_table.h"

#include <iterator>
#include <sstream>

#include "tests/support/run_program.h"

namespace ferlo::test {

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
