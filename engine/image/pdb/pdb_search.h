#pragma once
// Finding an image's PDB and giving its names to the image model. The image's CodeView
// record names a PDB by path, GUID and age; the places tried, in order:
//   beside the image: the record's file name, then the image's own name with ".pdb"
//   the path the record gives, as it is
//   in each folder of SymbolSearch::folders, then of _NT_SYMBOL_PATH's local folders: the
//   file name itself, and the symbol-store layout NAME/<GUID><age>/NAME
// The first PDB of the record's GUID and age is read; one that differs is refused (its
// message says why) and the search goes on. A PDB the user names (`forced`) is the only
// place tried and is used whether it matches or not. Files are opened through foundation's
// mapping only: nothing here reaches the network.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/image_model.h"
#include "engine/image/pdb/pdb_file.h"

namespace ferlo::image {

struct SymbolSearch {
    std::optional<std::filesystem::path> forced;  // --pdb FILE
    std::vector<std::filesystem::path> folders;   // --symbols DIR, flat folders or symbol stores
    std::filesystem::path::string_type ntSymbolPath;  // _NT_SYMBOL_PATH as the environment has it
};

// The local folders of an _NT_SYMBOL_PATH value, in its order: plain elements, and the cache
// folders of srv*, symsrv* (after its DLL) and cache* elements. URLs and network shares
// (\\server\share) are left out.
std::vector<std::filesystem::path> LocalSymbolFolders(
    const std::filesystem::path::string_type& value);

// The symbol store's key folder for a GUID and age: the GUID's 32 upper-case hexadecimal
// digits in its usual order (Data1, Data2, Data3 as numbers, then the 8 bytes), the age in
// hexadecimal, upper-case, without leading zeros.
std::string SymbolStoreKey(const std::array<std::uint8_t, 16>& guid, std::uint32_t age);

// The GUID as it is usually written: 8-4-4-4-12 upper-case hexadecimal digits.
std::string GuidText(const std::array<std::uint8_t, 16>& guid);

// The places tried for `record`'s PDB, in order, each once. Looks at no file.
std::vector<std::filesystem::path> PdbCandidates(const DebugEntry& record,
                                                 const std::filesystem::path& imagePath,
                                                 const SymbolSearch& search);

// Gives `model` the names of `pdb` (read for it): procedures, thunks and publics in code as
// function starts of source "pdb" (a procedure's length as its end), data symbols and data
// publics as named symbols. Addresses are the image's own sections; symbols in sections the
// image does not have are counted in a warning. Sets model.pdb's counts. `bytes` owns what
// the PDB was read from, for a model that outlives the caller's hold on them.
void AddPdbNames(ImageModel& model, const pdb::PdbFile& pdb,
                 std::shared_ptr<const void> bytes = nullptr);

// Searches for the model's PDB (the image read from `imagePath`) as above, reads the one
// that matches (or the forced one) and adds its names; model.pdb says what was done, and
// the reader's warnings join model.warnings.
void FindPdbNames(ImageModel& model, const std::filesystem::path& imagePath,
                  const SymbolSearch& search);

}  // namespace ferlo::image
