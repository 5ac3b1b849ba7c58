// ReadPdb, the names an image model takes from it and the lookup over them, on a healthy
// PDB of the test writer damaged by the input: a buffer of exactly the file's size, so any
// read past the end is caught.
//
// Input: one options byte, then patches. Options: bit 0 each stream's blocks backwards,
// bits 1-2 the block size (512 << n), bit 3 the patches go to the whole file as (16-bit
// offset, value) triples, wrapped to its size; otherwise they go to the streams before the
// file is laid out, as (stream, 16-bit offset, value) quads, where a stream number with bit
// 7 set resizes stream (number & 0x7F) to the offset instead.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/image/image_model.h"
#include "engine/image/name_lookup.h"
#include "engine/image/pdb/pdb_file.h"
#include "engine/image/pdb/pdb_search.h"
#include "engine/image/pdb/pdb_warnings.h"
#include "fuzz/fuzz_input.h"
#include "tests/support/pdb_builder.h"
#include "tests/support/pe_builder.h"

namespace {

using namespace ferlo::test;

PdbDescription Healthy() {
    PdbDescription description;
    description.guid[0] = 1;
    description.publics = {Pub32(kPublicFunction, 1, 0x10, "?f@@YAHXZ"),
                           Pub32(kPublicNone, 2, 8, "v")};
    description.globals = {Data32(kGData32, 2, 8, "v")};
    description.files = {"a.c", "b.h"};
    description.modules.push_back(
        {.name = "a.obj",
         .symbols = {Proc32(kGProc32, 1, 0x10, 0x20, "f"), SymbolRecord(kEnd, {}),
                     Thunk32(1, 0x40, 6, "t"), Data32(kLData32, 2, 0, "s")},
         .lines = {
             {.section = 1, .offset = 0x10, .codeSize = 0x20, .file = 0, .rows = {{0, 3}, {6, 4}}},
             {.section = 1, .offset = 0x30, .codeSize = 8, .file = 1, .rows = {{0, 9}}}}});
    description.modules.push_back(
        {.name = "b.obj", .symbols = {Proc32(kGProc32Id, 1, 0x50, 0x10, "g")}});
    return description;
}

ferlo::image::ImageModel Model() {
    const std::vector<std::uint8_t> image =
        PeBuilder::Pe32Plus()
            .AddSection({.name = ".text", .virtualAddress = 0x1000, .bytes = Bytes(0x100, 0xC3)})
            .AddSection({.name = ".data",
                         .virtualAddress = 0x2000,
                         .bytes = Bytes(0x40, 0),
                         .characteristics = 0xC0000040})
            .Build();
    return ferlo::image::ReadImageModel(*LoadBytes(image));
}

volatile std::size_t sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    static const MsfDescription base = PdbStreams(Healthy());
    static const ferlo::image::ImageModel image = Model();
    const std::span<const std::uint8_t> patches(data + 1, size - 1);
    MsfDescription description = base;
    description.scattered = (data[0] & 1) != 0;
    description.blockSize = 512u << ((data[0] >> 1) & 3);
    std::vector<std::uint8_t> file;
    if ((data[0] & 8) != 0) {
        file = ferlo::fuzz::Patched(BuildMsf(description), patches);
    } else {
        for (std::size_t k = 0; k + 4 <= patches.size(); k += 4) {
            std::vector<std::uint8_t>& stream =
                description.streams[(patches[k] & 0x7F) % description.streams.size()];
            const std::size_t offset = std::size_t{patches[k + 1]} | std::size_t{patches[k + 2]}
                                                                         << 8;
            if ((patches[k] & 0x80) != 0) {
                stream.resize(offset % 0x4000);
            } else if (!stream.empty()) {
                stream[offset % stream.size()] = patches[k + 3];
            }
        }
        file = BuildMsf(description);
    }
    // Exactly the file's bytes on the heap, so that the sanitizer sees a read past them.
    const auto bytes = std::make_unique<std::uint8_t[]>(file.size());
    std::copy(file.begin(), file.end(), bytes.get());
    const ferlo::image::pdb::PdbFile pdb = ferlo::image::pdb::ReadPdb({bytes.get(), file.size()});
    if (pdb.warnings.size() > ferlo::image::pdb::Warnings::kMax + 1) __builtin_trap();
    for (const auto& row : pdb.lines)
        if (row.file >= pdb.files.size()) __builtin_trap();
    for (const auto& symbol : pdb.symbols)
        if (symbol.module != ferlo::image::pdb::kNoModule && symbol.module >= pdb.modules.size())
            __builtin_trap();

    ferlo::image::ImageModel model = image;
    ferlo::image::AddPdbNames(model, pdb);
    if (!std::is_sorted(model.functions.begin(), model.functions.end(),
                        [](const auto& a, const auto& b) { return a.rva < b.rva; }))
        __builtin_trap();
    const ferlo::image::NameLookup lookup(model);
    std::size_t total = 0;
    for (std::uint32_t rva = 0xF00; rva < 0x2100; rva += 3) total += lookup.Describe(rva).size();
    sink = total;
    return 0;
}
