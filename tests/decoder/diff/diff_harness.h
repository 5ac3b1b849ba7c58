#pragma once
// Compares our decoder with Zydis, instruction by instruction (length, validity, mnemonic, then
// every shown operand), and keeps the figures per family and the mismatches grouped by kind,
// for the test's verdict and for people to read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/decoder/decoder.h"
#include "tests/decoder/diff/deviations.h"
#include "tests/decoder/diff/isa_families.h"
#include "tests/decoder/diff/zydis_reference.h"

namespace ferlo::diff {

struct FamilyTally {
    std::uint64_t compared = 0;
    std::uint64_t lengthAgrees = 0;
    std::uint64_t validityAgrees = 0;
    std::uint64_t mnemonicAgrees = 0;
    std::uint64_t explained = 0;         // mismatches a deviation accounts for
    std::uint64_t unexplained = 0;       // mismatches nothing accounts for
    std::uint64_t oursAccepts = 0;       // out of scope only: how many of them ours decodes
    std::uint64_t operandsCompared = 0;  // shown operands of instructions that agree so far
    std::uint64_t operandsAgree = 0;
};

class DiffHarness {
  public:
    DiffHarness(bool is64, InstructionSet set, std::string source);

    // Compares the instruction at `bytes` (at most `size` bytes may be read). `modrmOffset`
    // is where the ModRM byte stands when the caller knows it (generated samples), else -1.
    // Returns Zydis's length, or 0 when Zydis rejects the bytes.
    std::size_t Check(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                      int modrmOffset = -1);

    // Mismatches in families the decoder claims; these fail the test.
    std::uint64_t ClaimedFailures() const;
    std::string ClaimedFailureExamples(std::size_t limit) const;

    // The agreement figures per family and per deviation, as a table.
    std::string FiguresTable() const;
    // Every group of mismatches with a count and one example, for the findings file.
    std::string Findings() const;

  private:
    struct Ours {
        std::int32_t result;
        std::string_view mnemonic;
    };
    struct Group {
        std::uint64_t count = 0;
        std::string example;
    };

    Ours DecodeOurs(const std::uint8_t* bytes, std::size_t size, std::uint64_t address);
    bool CutOffHolds(const std::uint8_t* bytes, std::int32_t length, std::uint64_t address);
    // `referenceBytes` are the bytes Zydis decoded: `bytes` or a related encoding of them.
    void Compare(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                 const std::uint8_t* referenceBytes, const ReferenceResult& decoded,
                 std::size_t deviationUsed);
    // Our text's operands against Zydis's, through our conventions; counts into `tally`.
    OperandDifference CompareOperands(const ReferenceResult& decoded, std::uint64_t address,
                                      FamilyTally& tally);
    void CheckRejected(const std::uint8_t* bytes, std::size_t size, std::uint64_t address,
                       ZyanStatus status, int modrmOffset);
    bool RegisterFormStandsAlone(const std::uint8_t* bytes, std::size_t size) const;
    std::string_view VectorEncodingOf(const std::uint8_t* bytes, std::size_t size) const;
    void Record(std::map<std::string, Group>& groups, std::string key, const std::uint8_t* bytes,
                const std::uint8_t* referenceBytes, std::size_t length, std::uint64_t address,
                std::int32_t ours);

    bool is64_;
    InstructionSet set_;
    std::string source_;
    ZydisReference reference_;
    DecoderRecord record_{};
    char oursText_[sizeof record_.instructionText] = {};  // text of the last positive result
    std::array<FamilyTally, kFamilyCount> families_{};
    std::vector<std::uint64_t> deviationUses_ = std::vector<std::uint64_t>(Deviations().size());
    std::uint64_t lenientSeen_ = 0, lenientAccepted_ = 0, lenientAgrees_ = 0;
    std::uint64_t rejectedByReference_ = 0, acceptedOnlyByOurs_ = 0;
    std::map<std::string, Group> claimedMismatches_;
    std::map<std::string, Group> otherMismatches_;
    std::map<std::string, Group> acceptedOnlyByOursGroups_;
    std::map<std::string, Group> outOfScopeGroups_;
};

}  // namespace ferlo::diff
