#pragma once
// A code listing cut into functions: at known starts (entry, exports, exception directory,
// TLS, symbols), at direct call targets, at the edges of the tables among the code, and
// behind code which does not go on (a return, a call and a jump back, or any end with
// padding behind it) where no jump of the function crosses. A call target inside a known
// start's extent (where a table of whole functions gives its end) opens none: a call into
// the middle of a function (Go's duffcopy) is no function of its own. Each function carries
// the hash of its address-free item sequence.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/aligned/listing/listing_item.h"

namespace ferlo::aligned {

struct NamedStart {
    std::uint32_t rva = 0;
    std::string name;          // empty when the start has none
    std::string_view source;   // where the name came from ("export", "symbol"): a static text
    std::uint32_t endRva = 0;  // exclusive end, when a table of whole functions gives it
};

// A relocated word of data that holds an address of code: a vtable's or a callback table's
// slot.
struct CodePointer {
    std::uint32_t place = 0;
    std::uint32_t target = 0;
};

struct Function {
    std::uint32_t firstItem = 0;
    std::uint32_t endItem = 0;  // exclusive
    std::uint32_t rva = 0;
    std::uint32_t endRva = 0;  // exclusive
    std::string name;          // empty when unnamed
    std::string_view source;   // its start's, beside the name
    std::uint64_t hash = 0;    // of the keys of its items, padding left out
    bool table = false;        // one of the tables among the code: data, no function
};

// `starts`: sorted by rva; names of equal rvas after the first are ignored. `tables`: the
// data among the code as the listing was given it; each is one unit of its own.
std::vector<Function> SplitFunctions(const Listing& listing, std::span<const NamedStart> starts,
                                     std::span<const RvaRange> tables = {});

// The IAT slot a function jumps through when its code is that one jump and nothing else (an
// import thunk); none otherwise.
std::optional<std::uint32_t> ThunkSlot(const Listing& listing, const Function& function);

// Index of the function holding item `item`; functions.size() when none does.
std::size_t FunctionOfItem(std::span<const Function> functions, std::uint32_t item);

}  // namespace ferlo::aligned
