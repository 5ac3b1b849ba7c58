// Instructions per second of our A64 decoder (decode + text) beside Capstone's (decode +
// text, with and without operand details), walking the same real ARM64 code word by word:
// the first code section of the PE file FERLO_A64_BENCH_CODE names (bench/decoder/
// a64_sweep.py --fetch DIR fetches releases; esbuild.exe of @esbuild/win32-arm64 is the one
// the figures in the README come from). Our Decode alone (structured operands, no text) too.

#include <benchmark/benchmark.h>
#include <capstone/capstone.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/decoder/a64/a64_decoder.h"

namespace {

// Either bytes and address are set, or error is non-empty and says why there is no code; Walk
// checks error before it touches the bytes. The address is the virtual address of the first byte.
struct Code {
    std::vector<std::uint8_t> bytes;
    std::uint64_t address = 0;
    std::string error;
};

// Reads a little-endian word: the bytes 50 45 00 00 give 0x4550. Past the end of the data the
// result is 0, so a truncated header reads as zeros and the callers need no check of their own for
// each field.
std::uint32_t Read32(const std::vector<std::uint8_t>& data, std::size_t at) {
    if (at + 4 > data.size()) return 0;
    return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
           std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
}

// The first executable section of a PE32+ image.
Code LoadCode() {
    Code code;
    const char* path = std::getenv("FERLO_A64_BENCH_CODE");
    if (path == nullptr) {
        code.error = "set FERLO_A64_BENCH_CODE to an ARM64 PE file";
        return code;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    const std::uint32_t pe = Read32(data, 0x3C);
    // A file that cannot be opened leaves data empty and ends here too, as does one without the
    // "PE" signature at the offset stored at 0x3C.
    if (data.size() < 0x40 || Read32(data, pe) != 0x4550) {
        code.error = std::string(path) + ": no PE image";
        return code;
    }
    // The section count and the optional header's size are 16-bit fields, so the upper half of
    // each word read belongs to the next field and is masked off.
    const std::uint32_t sections = Read32(data, pe + 6) & 0xFFFFu;
    const std::uint32_t optionalSize = Read32(data, pe + 20) & 0xFFFFu;
    // In a PE32+ optional header the image base is a 64-bit value at offset 24, read here as two
    // halves.
    const std::uint64_t imageBase =
        Read32(data, pe + 24 + 24) | std::uint64_t{Read32(data, pe + 24 + 28)} << 32;
    for (std::uint32_t i = 0; i < sections; ++i) {
        // The section headers, 40 bytes each, follow the optional header. With pe 0x80 and an
        // optional header of 0xF0 bytes the first is at 0x188 and the second at 0x1B0.
        const std::size_t at = pe + 24 + optionalSize + 40 * i;
        const std::uint32_t rva = Read32(data, at + 12);
        const std::uint32_t rawSize = Read32(data, at + 16);
        const std::uint32_t rawOffset = Read32(data, at + 20);
        if ((Read32(data, at + 36) & 0x20000000u) == 0 || rawOffset + rawSize > data.size()) {
            continue;
        }
        // The size is rounded down to whole instruction words: 0x1002 bytes become 0x1000.
        code.bytes.assign(data.begin() + rawOffset, data.begin() + rawOffset + (rawSize & ~3u));
        code.address = imageBase + rva;
        // Goes to stderr so that it does not mix with results written to stdout.
        std::fprintf(stderr, "A64 code: %zu bytes of %s\n", code.bytes.size(), path);
        return code;
    }
    code.error = std::string(path) + ": no code section";
    return code;
}

// The file is read on the first call and the result, an error included, is kept for all later
// benchmarks.
const Code& TheCode() {
    static const Code code = LoadCode();
    return code;
}

// Steps 4 bytes whether or not decode succeeded and ignores its result, so each decoder is given
// exactly the same words, and undecodable ones count as items too.
template <typename Decode>
void Walk(benchmark::State& state, Decode&& decode) {
    const Code& code = TheCode();
    if (!code.error.empty()) {
        state.SkipWithError(code.error.c_str());
        return;
    }
    std::int64_t words = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at + 4 <= code.bytes.size(); at += 4, ++words) {
            decode(code.bytes.data() + at, code.address + at);
        }
    }
    state.SetItemsProcessed(words);
}

// The instruction and the text buffer are reused from word to word; text is written only for words
// that decode.
void OursDecodeText(benchmark::State& state) {
    ferlo::a64::Instruction instruction;
    char text[ferlo::a64::kTextCapacity];
    Walk(state, [&](const std::uint8_t* bytes, std::uint64_t address) {
        if (ferlo::a64::Decode(bytes, 4, address, instruction) > 0) {
            ferlo::a64::WriteText(instruction, text);
            benchmark::DoNotOptimize(text[0]);
        }
    });
}

// Keeping an operand value alive as well as the length stops the compiler from dropping the work
// of filling in the operands.
void OursDecode(benchmark::State& state) {
    ferlo::a64::Instruction instruction;
    Walk(state, [&](const std::uint8_t* bytes, std::uint64_t address) {
        benchmark::DoNotOptimize(ferlo::a64::Decode(bytes, 4, address, instruction));
        benchmark::DoNotOptimize(instruction.operands[0].value);
    });
}

// The benchmark's argument chooses the operand details: 0 without, 1 with.
void CapstoneDecodeText(benchmark::State& state) {
    csh handle;
    if (cs_open(CS_ARCH_ARM64, CS_MODE_ARM, &handle) != CS_ERR_OK) {
        state.SkipWithError("cs_open failed");
        return;
    }
    // Has to come before cs_malloc, which allocates room for the details only if the option is
    // already on.
    cs_option(handle, CS_OPT_DETAIL, state.range(0) != 0 ? CS_OPT_ON : CS_OPT_OFF);
    cs_insn* instruction = cs_malloc(handle);
    Walk(state, [&](const std::uint8_t* bytes, std::uint64_t address) {
        // cs_disasm_iter advances the pointer, the size and the address it is given, so each call
        // needs fresh ones; a size of 4 confines it to this one word.
        const std::uint8_t* at = bytes;
        std::size_t size = 4;
        if (cs_disasm_iter(handle, &at, &size, &address, instruction)) {
            benchmark::DoNotOptimize(instruction->op_str[0]);
        }
    });
    // Reached also when Walk gave up for lack of code, so the instruction and the handle are
    // released either way.
    cs_free(instruction, 1);
    cs_close(&handle);
}

}  // namespace

BENCHMARK(OursDecodeText);
BENCHMARK(OursDecode);
BENCHMARK(CapstoneDecodeText)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
