// ferlo-cli disasm: runs the instruction decoder on bytes given on the command line, on a byte
// range of any file, or (--each) on one byte string per input line, for checking in bulk.

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/process_text.h"
#include "engine/decoder/a64/a64_decoder.h"
#include "engine/decoder/decoder.h"
#include "engine/foundation/hex_text.h"
#include "engine/foundation/machine.h"

namespace ferlo::cli {
namespace {

// Used when --address is absent or empty. RunDisasm chooses by is64, so arm64 starts at the 64-bit
// default.
constexpr std::uint64_t kDefaultAddress32 = 0x00401000;
constexpr std::uint64_t kDefaultAddress64 = 0x1000;
// RunEach writes once this many bytes (65536) have gathered, so bulk input does not cost one write
// per line.
constexpr std::size_t kOutputChunk = 1 << 16;

// One instruction's result and text, by the decoder of the chosen instruction set.
struct Decoder {
    // RunDisasm sets architecture and instructionSet once; Decode then replaces only the pointer,
    // address and limit for each call.
    DecoderRecord x86{};  // the x86 decoder's settings (architecture, instruction set)
    bool a64 = false;
    // Holds the text of the last successful Decode. A failed one leaves the old text standing, so
    // callers test the result before reading it.
    char text[96] = {};

    // A result above 0 is the instruction's length in bytes, by which Listing moves on; anything
    // else means no instruction. `limit` is the number of bytes that may be read from `bytes`.
    std::int32_t Decode(const std::uint8_t* bytes, std::uint32_t limit, std::uint64_t address) {
        if (a64) {
            a64::Instruction instruction;
            const std::int32_t result = a64::Decode(bytes, limit, address, instruction);
            if (result > 0) a64::WriteText(instruction, text);
            return result;
        }
        x86.instructionPointer = bytes;
        x86.virtualAddress = address;
        x86.readLimit = limit;
        const std::int32_t result = DecodeInstruction(x86);
        // Copies the whole array, whatever the text's length; the static_assert below keeps source
        // and target equally large.
        if (result > 0) std::memcpy(text, x86.instructionText, sizeof text);
        return result;
    }
    // Bytes to go on by where no instruction is found: one, or an A64 word.
    std::size_t Step() const { return a64 ? a64::kInstructionLength : 1; }
};
// WriteText and the memcpy both fill `text` without passing a size, so a change to either
// decoder's capacity has to stop the build here.
static_assert(sizeof(Decoder{}.text) == a64::kTextCapacity &&
              sizeof(Decoder{}.text) == sizeof(DecoderRecord{}.instructionText));

// Numbers stay as typed: an empty string stands for an option not given, and RunDisasm and
// ReadRange parse the rest so that they can word their own errors.
struct DisasmOptions {
    std::string arch;
    std::string address;
    std::string hex;
    std::string file;
    std::string offset;
    std::string length;
    bool each = false;
    bool normal = false;    // the Normal and Hard modes' instruction set
    bool hexGiven = false;  // --hex "" is an empty listing, not a missing option
};

// The value 0 to 15, or -1 for any other character. ParseNumber uses it for decimal too and
// refuses a to f by its own check against the base.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of hexadecimal digits; blanks may stand between bytes, not inside one.
std::optional<std::vector<std::uint8_t>> ParseHexBytes(std::string_view text) {
    // Stays empty for empty or blank text, which is a valid result and distinct from nullopt.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        const int high = HexDigit(text[i]);
        // A digit without a partner gets -1 here, so "8B 4" is refused as a whole, and so is "8
        // B", where a blank takes the second digit's place.
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(high << 4 | low));
        i += 2;
    }
    return bytes;
}

// A number in `base` digits (16 also takes a 0x prefix), without sign or overflow.
std::optional<std::uint64_t> ParseNumber(std::string_view text, unsigned base) {
    // Needs a character after the prefix: a bare "0x" is left whole and then fails at the x.
    if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
    }
    // The largest 64-bit value has 20 decimal digits. Leading zeros count towards the limit as
    // well.
    if (text.empty() || text.size() > 20) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
        // Tested before multiplying, since the product could already have wrapped. In base 10 with
        // value 1844674407370955161, digit 5 passes (the quotient is the same number) and gives
        // the maximum, while digit 6 lowers the quotient to 1844674407370955160 and is refused.
        if (value >
            (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(digit)) / base) {
            return std::nullopt;
        }
        value = value * base + static_cast<unsigned>(digit);
    }
    return value;
}

// Offsets and lengths: decimal, or hexadecimal with a 0x prefix.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    // So "10" is ten and "0x10" sixteen, while "1F" without a prefix is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    return ParseNumber(text, hex ? 16 : 10);
}

void AppendLine(std::string& out, std::uint64_t address, const char* text) {
    AppendHex(out, address, 8);
    out += ' ';
    out += text;
    out += '\n';
}

// The listing as the comparison shows it: one line per instruction, "???" and one byte (A64:
// one word) of progress where the decoder finds no instruction or the bytes end inside one.
std::string Listing(const std::vector<std::uint8_t>& bytes, std::uint64_t address,
                    Decoder& decoder) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        // The limit is what remains of the buffer, so an instruction cut off by the end cannot be
        // completed from memory behind it. ReadRange keeps file ranges small enough for the 32-bit
        // cast.
        const std::int32_t result = decoder.Decode(
            bytes.data() + at, static_cast<std::uint32_t>(bytes.size() - at), address + at);
        AppendLine(out, address + at, result > 0 ? decoder.text : "???");
        // With 8B 45 FC 90 at 00401000 in 32-bit code, the first instruction takes three bytes and
        // the next line is at 00401003. An A64 step may pass the end when fewer than four bytes
        // remain, which is why the loop tests with < and not for equality.
        at += result > 0 ? static_cast<std::size_t>(result) : decoder.Step();
    }
    return out;
}

// Returns the chosen bytes, or nullopt with `error` filled in. The offset is checked first,
// because the length's default and its bound are both taken from what follows the offset.
std::optional<std::vector<std::uint8_t>> ReadRange(const DisasmOptions& options,
                                                   std::string& error) {
    // A pipe would block and a device reads as empty or without end: files only.
    std::error_code status;
    // The overload with an error code turns a failed query into false instead of an exception, so
    // it ends in one of the messages below.
    if (!std::filesystem::is_regular_file(PathFromUtf8(options.file), status)) {
        error =
            ForConsole(options.file) + (std::filesystem::exists(PathFromUtf8(options.file), status)
                                            ? ": not a regular file"
                                            : ": cannot open");
        return std::nullopt;
    }
    std::ifstream file(PathFromUtf8(options.file), std::ios::binary);
    if (!file) {
        error = ForConsole(options.file) + ": cannot open";
        return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    const auto size = static_cast<std::uint64_t>(file.tellg());
    const auto offset =
        options.offset.empty() ? std::optional<std::uint64_t>(0) : ParseCount(options.offset);
    // An offset equal to the size is allowed and gives an empty range, hence an empty listing.
    if (!offset || *offset > size) {
        error =
            "--offset must be a number within the file (its size is " + std::to_string(size) + ")";
        return std::nullopt;
    }
    const auto length = options.length.empty() ? std::optional<std::uint64_t>(size - *offset)
                                               : ParseCount(options.length);
    // Compared with the remainder rather than by adding offset and length, which could overflow;
    // the check above keeps the subtraction from wrapping. For 100 bytes and offset 90, lengths 0
    // to 10 pass.
    if (!length || *length > size - *offset) {
        error = "--length must be a number that stays within the file (" +
                std::to_string(size - *offset) + " bytes from the offset on)";
        return std::nullopt;
    }
    // The decoder's limit is a 32-bit count, so the longest range is 4294967295 bytes.
    if (*length > std::numeric_limits<std::uint32_t>::max()) {
        error = "--length is limited to 4 GiB";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(*length));
    file.seekg(static_cast<std::streamoff>(*offset));
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A read that comes up short sets the fail state, so the zeros the vector started with are not
    // listed as file content.
    if (!file) {
        error = ForConsole(options.file) + ": cannot read";
        return std::nullopt;
    }
    return bytes;
}

// An image of another processor than the chosen decoder's, in words; none for other files.
std::optional<std::string> RefusedMachine(const std::string& file, bool a64) {
    // Both x86 kinds are accepted whether --arch is 32 or 64; the choice between the two is left
    // to the user.
    constexpr std::array kX86{CodeSet::X86, CodeSet::X64};
    constexpr std::array kA64{CodeSet::A64};
    const std::unique_ptr<LoadedFile> loaded = LoadFile(PathFromUtf8(file));
    return a64 ? MachineRefusal(*loaded, ForConsole(file), kA64)
               : MachineRefusal(*loaded, ForConsole(file), kX86);
}

// One DecodeInstruction call per input line, on exactly that line's bytes. Output is written
// in chunks, and whenever no more input is waiting, so that a caller may also converse with
// the command line by line.
int RunEach(std::uint64_t address, Decoder& decoder) {
    // Gives cin and cout their own buffering. It has to come before the first input or output on
    // them, and RunDisasm does none before calling here.
    std::ios::sync_with_stdio(false);
    std::string line;
    std::string out;
    std::vector<std::uint8_t> bytes;
    // Empties the string after writing, so that no result is sent twice.
    const auto flush = [&out] {
        std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
        std::cout.flush();
        out.clear();
    };
    for (std::uint64_t number = 1; std::getline(std::cin, line); ++number) {
        // Lines ending in CR LF can arrive with the CR still attached, and ParseHexBytes would
        // refuse it because it counts only spaces and tabs as blanks.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto parsed = ParseHexBytes(line);
        if (!parsed) {
            // Results of the earlier lines go out before the error. The lines after the bad one
            // are not processed.
            flush();
            std::cerr << "ferlo-cli disasm: line " << number << ": not a hex byte string\n";
            return 2;
        }
        // An allocation of exactly the line's bytes: nothing beyond readLimit exists.
        bytes.assign(parsed->begin(), parsed->end());
        bytes.shrink_to_fit();
        // An empty line is decoded too, with a limit of 0, so that output lines stay in step with
        // input lines.
        const std::int32_t result =
            decoder.Decode(bytes.data(), static_cast<std::uint32_t>(bytes.size()), address);
        out += std::to_string(result);
        out += '\t';
        // Only the first instruction counts: "8B 45 FC 90" gives 3, a tab and the text of the
        // three-byte instruction, and nothing for the 90.
        if (result > 0) out += decoder.text;
        out += '\n';
        // With nothing left in the input buffer the next getline may wait, and a caller that sends
        // its next line only after seeing this answer would then wait too.
        if (out.size() >= kOutputChunk || std::cin.rdbuf()->in_avail() <= 0) flush();
    }
    flush();
    return 0;
}

// Checks the options, gets the bytes from the one source given and prints their listing. Returns
// 0, or 2 after a message on standard error.
int RunDisasm(const DisasmOptions& options) {
    const auto fail = [](const std::string& message) {
        std::cerr << "ferlo-cli disasm: " << message << "\n";
        return 2;
    };
    // The parser admits only 32, 64 and arm64, so anything but "32" is a 64-bit set.
    const bool is64 = options.arch != "32";
    Decoder decoder;
    decoder.a64 = options.arch == "arm64";
    decoder.x86.architecture = is64 ? 64 : 0;
    decoder.x86.instructionSet = options.normal ? InstructionSet::Base : InstructionSet::Extended;
    if (decoder.a64 && options.normal) return fail("--normal is for x86 code");
    std::uint64_t address = is64 ? kDefaultAddress64 : kDefaultAddress32;
    if (!options.address.empty()) {
        const auto parsed = ParseNumber(options.address, 16);
        if (!parsed) return fail("--address must be a hexadecimal number");
        address = *parsed;
    }
    // Adds three truth values. --hex "" counts as a source through hexGiven, whereas --file ""
    // counts as not given.
    const int sources = options.hexGiven + !options.file.empty() + options.each;
    if (sources != 1) return fail("give exactly one of --hex, --file and --each");
    if ((!options.offset.empty() || !options.length.empty()) && options.file.empty()) {
        return fail("--offset and --length need --file");
    }
    if (options.each) return RunEach(address, decoder);

    std::optional<std::vector<std::uint8_t>> bytes;
    if (options.hexGiven) {
        bytes = ParseHexBytes(options.hex);
        if (!bytes) return fail("--hex must be hexadecimal byte pairs, such as \"8B 45 FC 90\"");
    } else {
        std::string error;
        bytes = ReadRange(options, error);
        if (!bytes) return fail(error);
        // Comes after ReadRange, so the file is loaded as an image only once it is known to be a
        // regular file. Bytes from --hex and --each carry no machine to compare.
        if (std::optional<std::string> refusal = RefusedMachine(options.file, decoder.a64))
            return fail(*refusal);
    }
    const std::string listing = Listing(*bytes, address, decoder);
    std::cout.write(listing.data(), static_cast<std::streamsize>(listing.size()));
    std::cout.flush();
    // After the flush the stream's state shows whether the output got out; a full disk, for
    // example, ends in 2.
    return std::cout ? 0 : 2;
}

}  // namespace

// The callback holds a copy of the shared pointer, so the options the parser writes into outlive
// this function. `exitStatus` is held by reference and must live until parsing is over.
void AddDisasmCommand(CLI::App& app, int& exitStatus) {
    auto options = std::make_shared<DisasmOptions>();
    CLI::App* command = app.add_subcommand(
        "disasm",
        "Disassemble x86 / x86-64 or A64 bytes as the aligned comparison reads them (--normal: "
        "as Normal and Hard mode list them): one line per instruction, \"%08X \" address and "
        "text, \"???\" for a byte (A64: a word) that starts no instruction.");
    command
        ->add_option("--arch", options->arch,
                     "32 for 32-bit code, 64 for x86-64 code, arm64 for A64 code")
        ->required()
        ->check(CLI::IsMember({"32", "64", "arm64"}));
    command->add_option("--address", options->address,
                        "hexadecimal address of the first byte (default 00401000 for --arch 32, "
                        "1000 for --arch 64 and arm64)");
    CLI::Option* hex =
        command->add_option("--hex", options->hex, "the bytes as hex pairs, e.g. \"8B 45 FC 90\"");
    command->add_option("--file", options->file, "disassemble a byte range of this file")
        ->type_name("FILE");
    command->add_option("--offset", options->offset,
                        "with --file: first byte of the range (decimal or 0x hex, default 0)");
    command->add_option("--length", options->length,
                        "with --file: bytes in the range (decimal or 0x hex, default: to the end)");
    command->add_flag("--each", options->each,
                      "read one hex byte string per line from standard input and print, per line, "
                      "RESULT<TAB>TEXT of one decode of exactly those bytes (TEXT empty unless "
                      "RESULT > 0); every line is decoded at --address");
    command->add_flag("--normal", options->normal,
                      "decode the instructions of Normal and Hard mode only, with their texts "
                      "(F3 0F BC is bsf, SHA bytes are no instruction); by default also the later "
                      "extensions the aligned mode reads (tzcnt, SHA, CET, ...)");
    command->callback([options, hex, &exitStatus] {
        // The string is empty both for --hex "" and for no --hex at all; only the option's count
        // tells them apart.
        options->hexGiven = hex->count() > 0;
        exitStatus = RunDisasm(*options);
    });
}

}  // namespace ferlo::cli
