/*
 * Decides whether an image's machine is one the caller can decode, and words the refusal when it
 * is not. The machine field is read from the loaded bytes and turned into an instruction set
 * through one table, and that set is looked up in the caller's list. The same table supplies the
 * name shown in the refusal.
 */
#include "engine/foundation/machine.h"

#include <algorithm>
#include <array>

#include "engine/foundation/byte_reader.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/pe_layout.h"

namespace ferlo {

namespace {

// CodeSet::None marks a machine that is known by name only.
struct MachineEntry {
    std::uint16_t value;
    const char* name;
    CodeSet set;
};

// IMAGE_FILE_MACHINE_* under the names the format gives them.
constexpr std::array<MachineEntry, 34> kMachines{{
    {0x014C, "I386", CodeSet::X86},         {0x8664, "AMD64", CodeSet::X64},
    {0xAA64, "ARM64", CodeSet::A64},        {0xA641, "ARM64EC", CodeSet::A64},
    {0xA64E, "ARM64X", CodeSet::A64},       {0x0184, "ALPHA", CodeSet::None},
    {0x0284, "ALPHA64", CodeSet::None},     {0x01D3, "AM33", CodeSet::None},
    {0x01C0, "ARM", CodeSet::None},         {0x01C4, "ARMNT", CodeSet::None},
    {0x01C2, "THUMB", CodeSet::None},       {0x0EBC, "EBC", CodeSet::None},
    {0x0200, "IA64", CodeSet::None},        {0x6232, "LOONGARCH32", CodeSet::None},
    {0x6264, "LOONGARCH64", CodeSet::None}, {0x9041, "M32R", CodeSet::None},
    {0x0266, "MIPS16", CodeSet::None},      {0x0366, "MIPSFPU", CodeSet::None},
    {0x0466, "MIPSFPU16", CodeSet::None},   {0x0162, "R3000", CodeSet::None},
    {0x0160, "R3000BE", CodeSet::None},     {0x0166, "R4000", CodeSet::None},
    {0x0168, "R10000", CodeSet::None},      {0x0169, "WCEMIPSV2", CodeSet::None},
    {0x01F0, "POWERPC", CodeSet::None},     {0x01F1, "POWERPCFP", CodeSet::None},
    {0x01F2, "POWERPCBE", CodeSet::None},   {0x5032, "RISCV32", CodeSet::None},
    {0x5064, "RISCV64", CodeSet::None},     {0x5128, "RISCV128", CodeSet::None},
    {0x01A2, "SH3", CodeSet::None},         {0x01A3, "SH3DSP", CodeSet::None},
    {0x01A6, "SH4", CodeSet::None},         {0x01A8, "SH5", CodeSet::None},
}};

const MachineEntry* FindMachine(std::uint16_t machine) {
    for (const MachineEntry& entry : kMachines)
        if (entry.value == machine) return &entry;
    return nullptr;
}

// The machine that stands for each set in a refusal's list of what is compared.
constexpr std::array<std::pair<CodeSet, const char*>, 3> kSetMachines{
    {{CodeSet::X86, "i386"}, {CodeSet::X64, "AMD64"}, {CodeSet::A64, "ARM64"}}};

// Names come out in the order of kSetMachines, whatever the caller's order. `left` counts the sets
// still to be written, so X86, X64 and A64 give "i386, AMD64 and ARM64". The sets passed must be
// distinct and present in kSetMachines, or `left` does not reach 0 at the last name and "and" is
// lost.
std::string ListOfSets(std::span<const CodeSet> decoded) {
    std::string text;
    std::size_t left = decoded.size();
    for (const auto& [set, machine] : kSetMachines) {
        if (std::find(decoded.begin(), decoded.end(), set) == decoded.end()) continue;
        --left;
        if (!text.empty()) text += left == 0 ? " and " : ", ";
        text += machine;
    }
    return text;
}

}  // namespace

const char* MachineName(std::uint16_t machine) {
    const MachineEntry* entry = FindMachine(machine);
    return entry != nullptr ? entry->name : nullptr;
}

// 0x014C gives "I386 (014Ch)"; a value outside the table, such as 0x1234, gives "unknown machine
// (1234h)".
std::string MachineLabel(std::uint16_t machine) {
    const char* name = MachineName(machine);
    return std::string(name != nullptr ? name : "unknown machine") + " (" + Hex(machine, 4) + "h)";
}

CodeSet MachineCodeSet(std::uint16_t machine, std::int32_t kind) {
    // With no machine named, the image format decides: PE32+ counts as x64, the rest as x86. A
    // value merely missing from the table gives None instead.
    if (machine == kMachineUnknown) return kind == KindPE32Plus ? CodeSet::X64 : CodeSet::X86;
    const MachineEntry* entry = FindMachine(machine);
    return entry != nullptr ? entry->set : CodeSet::None;
}

std::optional<std::uint16_t> ImageMachine(const LoadedFile& file) {
    if (!IsPEKind(file.kind)) return std::nullopt;
    const std::optional<std::uint32_t> nt = ReadU32(FileBytes(file), pe::e_lfanew);
    if (!nt) return std::nullopt;
    // The sum is made in 64 bits, so a header offset near 4 GiB cannot wrap to the start of the
    // file; the bounded read returns nothing instead.
    return ReadU16(FileBytes(file), std::uint64_t{*nt} + pe::Machine.pe32At);
}

std::optional<std::string> MachineRefusal(const LoadedFile& file, std::string_view label,
                                          std::span<const CodeSet> decoded) {
    const std::optional<std::uint16_t> machine = ImageMachine(file);
    // No refusal is also the answer for a file that is not a PE image or whose machine field
    // cannot be read, so it does not prove that the file can be decoded.
    if (!machine) return std::nullopt;
    const CodeSet set = MachineCodeSet(*machine, file.kind);
    if (std::find(decoded.begin(), decoded.end(), set) != decoded.end()) return std::nullopt;
    return std::string(label) + " is an image for " + MachineLabel(*machine) +
           ": this mode decodes " + ListOfSets(decoded) + " code only.";
}

}  // namespace ferlo
