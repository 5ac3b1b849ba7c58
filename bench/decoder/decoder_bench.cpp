// Instructions per second of our decoder (decode + text) beside Zydis (decode + Intel
// format; length-only decode) and Capstone (decode + text), each walking the same real code
// linearly by its own lengths. 64-bit code: the first executable section of a large library
// on this machine; 32-bit code: a statically linked program built with mingw-w64; vector code
// (range 512): the EVEX instructions of a library rich in AVX-512 (libcrypto), one after
// another. Our decoder runs in the base set (second range 0) or the extended set (1).

#include <Zydis/Zydis.h>
#include <benchmark/benchmark.h>
#include <capstone/capstone.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/decoder/decoder.h"
#include "tests/decoder/diff/code_sections.h"

namespace {

// Measures how many instructions per second different x86 decoders get through on the same bytes.
// CodeFor finds and keeps one code section per bitness, Walk steps through it by the lengths a
// callback returns, and each benchmark supplies a callback around one decoder that it has set up
// beforehand. The benchmark argument, 32 or 64, selects both the code and the decoder's mode, so
// the two must be derived from the same flag. Bytes that fail to decode still count as a step,
// which is why the rates should be read together with per_pass.
constexpr std::size_t kCodeBytes = 1u << 20;

struct Code {
    std::vector<std::uint8_t> bytes;
    std::uint64_t address = 0;
};

// Tries the paths in order and skips images that could not be read or have the other bitness. The
// first section that is large enough wins, and an empty Code tells Walk that nothing suited.
Code LoadFirst(const std::vector<std::string>& paths, bool is64) {
    for (const std::string& path : paths) {
        const auto image = ferlo::diff::ReadCodeImage(path, kCodeBytes);
        if (!image || image->is64 != is64) continue;
        for (const auto& section : image->sections) {
            // A quarter of kCodeBytes is 262144 bytes; smaller sections are passed over because
            // they would give too short a walk.
            if (section.bytes.size() >= kCodeBytes / 4) {
                // Goes to stderr to stay out of the results on stdout. The chosen file depends on
                // the machine, so rates mean little without it.
                std::fprintf(stderr, "%d-bit code: %zu bytes of %s in %s\n", is64 ? 64 : 32,
                             section.bytes.size(), section.name.c_str(), path.c_str());
                return {section.bytes, section.address};
            }
        }
    }
    return {};
}

// Whether the instruction at `bytes` is EVEX encoded (behind segment and address-size prefixes).
bool IsEvex(const std::uint8_t* bytes, std::int32_t length) {
    std::int32_t at = 0;
    while (at < length && (bytes[at] == 0x64 || bytes[at] == 0x65 || bytes[at] == 0x67)) ++at;
    return at < length && bytes[at] == 0x62;
}

// The EVEX instructions of the first library found, as our decoder's extended set walks it.
Code VectorDense(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        const auto image = ferlo::diff::ReadCodeImage(path, 16 * kCodeBytes);
        if (!image || !image->is64) continue;
        Code dense;
        ferlo::DecoderRecord record{};
        record.architecture = 64;
        record.instructionSet = ferlo::InstructionSet::Extended;
        for (const auto& section : image->sections) {
            for (std::size_t at = 0; at < section.bytes.size();) {
                record.instructionPointer = section.bytes.data() + at;
                record.readLimit = static_cast<std::uint32_t>(section.bytes.size() - at);
                const std::int32_t length = ferlo::DecodeInstruction(record);
                if (length > 0 && IsEvex(record.instructionPointer, length))
                    dense.bytes.insert(dense.bytes.end(), record.instructionPointer,
                                       record.instructionPointer + length);
                at += length > 0 ? static_cast<std::size_t>(length) : 1;
            }
        }
        if (dense.bytes.size() >= kCodeBytes / 256) {
            std::fprintf(stderr, "vector code: %zu bytes of EVEX instructions of %s\n",
                         dense.bytes.size(), path.c_str());
            return dense;
        }
    }
    return {};
}

// 32, 64: ordinary code of that mode; 512: 64-bit code of EVEX instructions only.
const Code& CodeFor(int kind) {
    static const Code code64 = LoadFirst(
        {"/usr/lib/x86_64-linux-gnu/libQt6Core.so.6", "/usr/lib/x86_64-linux-gnu/libstdc++.so.6",
         "/usr/lib/x86_64-linux-gnu/libc.so.6"},
        true);
    static const Code code32 = LoadFirst({FERLO_BENCH_CODE32}, false);
    static const Code vector = VectorDense({"/usr/lib/x86_64-linux-gnu/libcrypto.so.3"});
    return kind == 32 ? code32 : kind == 64 ? code64 : vector;
}

// Runs `decode(bytes, size, address) -> length or <= 0` over the code, counting instructions.
template <typename Decode>
void Walk(benchmark::State& state, int kind, Decode&& decode) {
    const Code& code = CodeFor(kind);
    if (code.bytes.empty()) {
        state.SkipWithError("no code of this kind on this machine");
        return;
    }
    std::int64_t instructions = 0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < code.bytes.size(); ++instructions) {
            const std::int64_t length =
                decode(code.bytes.data() + at, code.bytes.size() - at, code.address + at);
            at += length > 0 ? static_cast<std::size_t>(length) : 1;
        }
    }
    state.SetItemsProcessed(instructions);
    // Each decoder walks by its own lengths (-1 steps one byte), so show how many it found.
    state.counters["per_pass"] =
        static_cast<double>(instructions) / static_cast<double>(state.iterations());
}

void OursDecodeText(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    ferlo::DecoderRecord record{};  // cleared once, as the comparison does per section pair
    record.architecture = kind == 32 ? 0 : 64;
    record.instructionSet =
        state.range(1) != 0 ? ferlo::InstructionSet::Extended : ferlo::InstructionSet::Base;
    Walk(state, kind, [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t address) {
        record.instructionPointer = bytes;
        record.virtualAddress = address;
        record.readLimit = static_cast<std::uint32_t>(size);
        const std::int32_t length = ferlo::DecodeInstruction(record);
        benchmark::DoNotOptimize(record.instructionText[0]);
        return length;
    });
}

void InitZydis(ZydisDecoder& decoder, bool is64) {
    if (is64) {
        ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
    } else {
        ZydisDecoderInit(&decoder, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    }
}

void ZydisDecodeFormat(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool is64 = kind != 32;
    ZydisDecoder decoder;
    InitZydis(decoder, is64);
    ZydisFormatter formatter;
    ZydisFormatterInit(&formatter, ZYDIS_FORMATTER_STYLE_INTEL);
    ZydisDecodedInstruction instruction;
    ZydisDecodedOperand operands[ZYDIS_MAX_OPERAND_COUNT];
    char text[256];
    Walk(state, kind, [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t address) {
        if (!ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes, size, &instruction, operands))) {
            return std::int64_t{-1};
        }
        ZydisFormatterFormatInstruction(&formatter, &instruction, operands,
                                        instruction.operand_count_visible, text, sizeof text,
                                        address, nullptr);
        benchmark::DoNotOptimize(text[0]);
        return std::int64_t{instruction.length};
    });
}

void ZydisLengthOnly(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool is64 = kind != 32;
    ZydisDecoder decoder;
    InitZydis(decoder, is64);
    ZydisDecoderEnableMode(&decoder, ZYDIS_DECODER_MODE_MINIMAL, ZYAN_TRUE);
    ZydisDecoderContext context;
    ZydisDecodedInstruction instruction;
    Walk(state, kind, [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t) {
        if (!ZYAN_SUCCESS(
                ZydisDecoderDecodeInstruction(&decoder, &context, bytes, size, &instruction))) {
            return std::int64_t{-1};
        }
        return std::int64_t{instruction.length};
    });
}

void CapstoneDecodeText(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const bool is64 = kind != 32;
    csh handle;
    if (cs_open(CS_ARCH_X86, is64 ? CS_MODE_64 : CS_MODE_32, &handle) != CS_ERR_OK) {
        state.SkipWithError("cs_open failed");
        return;
    }
    cs_insn* instruction = cs_malloc(handle);
    Walk(state, kind, [&](const std::uint8_t* bytes, std::size_t size, std::uint64_t address) {
        const std::uint8_t* at = bytes;
        if (!cs_disasm_iter(handle, &at, &size, &address, instruction)) return std::int64_t{-1};
        benchmark::DoNotOptimize(instruction->op_str[0]);
        return std::int64_t{instruction->size};
    });
    cs_free(instruction, 1);
    cs_close(&handle);
}

}  // namespace

BENCHMARK(OursDecodeText)
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({512, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ZydisDecodeFormat)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(ZydisLengthOnly)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(CapstoneDecodeText)->Arg(32)->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
