#pragma once
// The function symbols of a with-symbols build, read with the matching nm: they map the
// addresses an aligned comparison reports back to the names in the source.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ferlo::test {

// A C++ symbol as the corpus's truth names it: demangled, without return type, parameters,
// qualifiers and ABI tags, no spaces ("Stack<int>::pop", "sum_all<double>"), a deleting
// destructor marked "[deleting]" (it has the complete destructor's name). Other names as
// they are.
std::string ShortName(const std::string& symbol);

class SymbolTable {
  public:
    // Runs `nm` on `image`; names lose the leading underscore of 32-bit symbols and C++
    // names are shortened (ShortName).
    static std::optional<SymbolTable> Read(const std::string& nm,
                                           const std::filesystem::path& image, int bits);

    // The function holding `va`: its name, "name+0x12" inside it, or the address in hex when
    // no function symbol lies at or below it.
    std::string NameAt(std::uint64_t va) const;
    bool Has(const std::string& name) const { return byName_.count(name) != 0; }
    // The distance to the next function symbol (padding included), nullopt for the last.
    std::optional<std::uint64_t> Length(const std::string& name) const;
    const std::map<std::string, std::uint64_t>& ByName() const { return byName_; }
    // Whether `va`, an address in .text, lies in the tables the linker puts behind its code:
    // the constructor and destructor lists (from __CTOR_LIST__ on) and the exception tables.
    bool InCodeTables(std::uint64_t va) const { return tablesStart_ && va >= *tablesStart_; }

  private:
    std::map<std::uint64_t, std::string> byAddress_;
    std::map<std::string, std::uint64_t> byName_;  // the first of names two symbols share
    std::optional<std::uint64_t> tablesStart_;
};

}  // namespace ferlo::test
