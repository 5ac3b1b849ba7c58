#pragma once
// Where an address of File 1 stands in File 2, as the alignment found it: a matched
// function's start is its counterpart's start; otherwise an item's counterpart, or the
// nearest aligned item before it in the same function or data stretch, or the same offset
// into the matched function; a place in data referred to, by its order among equally many
// such places between two aligned runs;
// the part of a data section behind its raw bytes (zero-filled at load: nothing to align)
// maps by the places the code refers to there, aligned by the distances between them, as a
// layout of objects that grew, shrank or came in between; a section that was not listed (no
// raw data) maps by its offset; a place outside every section is itself.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/aligned/align/item_counterparts.h"
#include "engine/aligned/align/sequence_diff.h"
#include "engine/aligned/listing/functions.h"
#include "engine/aligned/listing/listing_item.h"

namespace ferlo::aligned {

struct MappedSection {
    std::uint32_t rva1 = 0, size1 = 0;  // the virtual ranges of the pair
    std::uint32_t rva2 = 0, size2 = 0;
    std::uint32_t span1 = 0;  // File 1's addresses up to here belong to the section; those
                              // behind its virtual size map by their distance from its end
    const Listing* listing1 = nullptr;  // null: not listed, mapped by offset
    const Listing* listing2 = nullptr;
    std::span<const Function> functions1;  // code sections: how far a look back may go
    std::span<const Function> functions2;
    std::span<const std::int32_t> functionCounterpart;  // per function of File 1, or -1
    ItemCounterparts counterpart;                       // of listing1's items in listing2
    ItemCounterparts counterpart2;                      // code: of listing2's items in listing1
    // Data: the aligned runs, and the places referred to in each file (sorted). Between two
    // runs, the k-th referred-to place of File 1 maps to the k-th of File 2 when both have
    // equally many there: a changed string is still the string the code reads.
    std::span<const MatchedRun> runs;
    std::span<const std::uint32_t> objects1, objects2;
    // Filled by AddressMap::Add: the referred-to places behind File 1's raw bytes and their
    // counterparts (or -1 for none), ascending.
    std::vector<std::uint32_t> tail1;
    std::vector<std::int64_t> tailCounterpart;
    std::vector<std::int32_t> functionCounterpart2;  // per function of File 2, or -1
};

// An item of a listed code section, by the place it starts at.
struct CodeItem {
    const Listing* listing = nullptr;
    std::size_t item = 0;
};

class AddressMap {
  public:
    void Clear() { sections_.clear(); }
    void Add(MappedSection section);
    // File 2's RVA for File 1's `rva`; none when it lies in code or data without counterpart.
    std::optional<std::uint32_t> Translate(std::uint32_t rva) const;
    // Whether a slot of File 1 and one of File 2 refer to the same place. Two branches do
    // also when one goes to an aligned instruction and the other to code that was inserted
    // (or deleted) right before that instruction's counterpart, in the same function: the
    // label stayed, the code at its head changed, and that change is shown where it is. Two
    // addresses of data do also when File 2's is where File 1's stands reckoned from its
    // object (ReckonedAlike).
    bool SamePlace(const Slot& slot1, const Slot& slot2) const;
    // Whether they refer to the same thing: the same place, or (a pointer taken, in data or
    // by an instruction) code that does the same (SameCode) where the counterpart found for
    // File 1's target (if any) does not: the matching left it without its own.
    bool SameTarget(const Slot& slot1, const Slot& slot2) const;
    // Whether two items of equal value refer to the same things through all their slots.
    bool SameSlots(const Listing& l1, const ListItem& x, const Listing& l2,
                   const ListItem& y) const;

    // The start of the File 1 function whose counterpart starts at File 2's `rva`; none when
    // no function of File 2 starts there, or it has no counterpart.
    std::optional<std::uint32_t> FunctionBack(std::uint32_t rva) const;

    // Where a branch to `rva` of File 1 (or 2) lands: the first aligned item at or after it
    // that only unaligned items of its function lead up to, or `rva` itself.
    std::uint32_t BranchLanding(std::uint32_t rva, bool file1) const;

    // The item of a listed code section of one file that starts at `rva`.
    std::optional<CodeItem> CodeAt(std::uint32_t rva, bool file1) const;

  private:
    // The listed code section holding an item that starts at `rva` of one file, and the item.
    const MappedSection* CodeHolding(std::uint32_t rva, bool file1, std::size_t& item) const;
    bool AtOneLabel(std::uint32_t rva1, std::uint32_t rva2) const;
    static std::optional<std::uint32_t> ByObjectOrder(const MappedSection& s, std::size_t item,
                                                      std::uint32_t rva);
    static std::optional<std::uint32_t> ByObject(const MappedSection& s, std::size_t item,
                                                 std::uint32_t rva);
    // Whether a place of data of File 1 without a counterpart of its own stands at `rva2`
    // reckoned from the object it falls in (from one place referred to up to the next): from
    // an item of that object with a counterpart that tells where it stands (before the place,
    // else after it), or, when none has one, from the start of an object a few bytes behind
    // (a loop's pointer set one element before its table). A change of the data before an
    // object moves what the nearest aligned item says, not the object.
    bool ReckonedAlike(std::uint32_t rva1, std::uint32_t rva2) const;
    // Whether a place of File 1 that an item of a function refers to stands at `rva2` as the
    // end of an object the same function refers to: the nearest such object before it, with
    // no other place referred to between them (a loop's end pointer, one past its table). The
    // place right behind an object is also where the next object starts; the function's use
    // of the object says which of the two the code means.
    bool EndOfUsedObject(const Listing& l1, std::size_t item, std::uint32_t rva1,
                         std::uint32_t rva2) const;
    std::vector<MappedSection> sections_;
};

// The keys of items [begin, end) with what their slots refer to folded in: File 1's targets
// as `map` translates them (a value of no File 2 address when it cannot), File 2's as they
// are; branches where they land. Equal resolved keys are equal lines, addresses and all.
std::vector<std::uint64_t> ResolvedKeys(const Listing& listing, std::uint32_t begin,
                                        std::uint32_t end, const AddressMap& map, bool file1);

}  // namespace ferlo::aligned
