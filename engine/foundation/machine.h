#pragma once
// The COFF header's Machine field: which processor an image's code is for, its name, and
// whether a comparison can decode that code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/foundation/loaded_file.h"

namespace ferlo {

// The instruction sets the decoders read. An image's machine gives one; ARM64EC and ARM64X
// images hold x86-64 and A64 code side by side (their load configuration says where).
enum class CodeSet : std::uint8_t { None, X86, X64, A64 };

inline constexpr std::uint16_t kMachineUnknown = 0x0000;
inline constexpr std::uint16_t kMachineI386 = 0x014C;
inline constexpr std::uint16_t kMachineAmd64 = 0x8664;
inline constexpr std::uint16_t kMachineArm64 = 0xAA64;
inline constexpr std::uint16_t kMachineArm64EC = 0xA641;
inline constexpr std::uint16_t kMachineArm64X = 0xA64E;

// The machine's name as the PE/COFF format spells its constant ("ARMNT", "RISCV64"), or
// nullptr for a value the format does not name.
const char* MachineName(std::uint16_t machine);

// "ARMNT (01C4h)", "unknown machine (1234h)".
std::string MachineLabel(std::uint16_t machine);

// The set an image of this machine is decoded with: X86 for i386, X64 for AMD64, A64 for the
// ARM64 family. Unknown (0) is the x86 set the image's kind implies, as before the field was
// read; every other machine has none.
CodeSet MachineCodeSet(std::uint16_t machine, std::int32_t kind);

// The Machine field of a PE32 / PE32+ image; none for other kinds or a field outside the file.
std::optional<std::uint16_t> ImageMachine(const LoadedFile& file);

// Why `file` (called `label`: "File 1") cannot be compared by a mode that decodes `decoded`,
// or none when its code set is among them (or it is no image: the kind checks answer that):
// "File 1 is an image for ARMNT (01C4h): this mode decodes i386 and AMD64 code only."
std::optional<std::string> MachineRefusal(const LoadedFile& file, std::string_view label,
                                          std::span<const CodeSet> decoded);

}  // namespace ferlo
