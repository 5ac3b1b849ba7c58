#include "tests/decoder/diff/code_sections.h"

#include <algorithm>
#include <fstream>

namespace ferlo::diff {
namespace {

class FileReader {
  public:
    explicit FileReader(const std::string& path) : file_(path, std::ios::binary) {
        if (file_) {
            file_.seekg(0, std::ios::end);
            size_ = static_cast<std::uint64_t>(file_.tellg());
        }
    }

    bool Read(std::uint64_t offset, std::uint64_t count, std::uint8_t* out) {
        if (!file_ || offset > size_ || count > size_ - offset) return false;
        file_.seekg(static_cast<std::streamoff>(offset));
        file_.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
        return static_cast<bool>(file_);
    }

    template <typename T>
    std::optional<T> Get(std::uint64_t offset) {
        std::uint8_t raw[sizeof(T)];
        if (!Read(offset, sizeof raw, raw)) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = sizeof raw; i-- > 0;) value = value << 8 | raw[i];
        return static_cast<T>(value);
    }

    bool ReadSection(std::uint64_t offset, std::uint64_t size, std::size_t limit,
                     CodeSection& section) {
        section.bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, limit)));
        return Read(offset, section.bytes.size(), section.bytes.data());
    }

  private:
    std::ifstream file_;
    std::uint64_t size_ = 0;
};

constexpr std::uint16_t kElfMachineX86_64 = 62;
constexpr std::uint32_t kElfProgBits = 1;
constexpr std::uint64_t kElfExecutable = 4;

std::optional<CodeImage> ReadElf64(FileReader& file, std::size_t limit) {
    const auto machine = file.Get<std::uint16_t>(18);
    const auto headers = file.Get<std::uint64_t>(0x28);
    const auto entrySize = file.Get<std::uint16_t>(0x3A);
    const auto count = file.Get<std::uint16_t>(0x3C);
    const auto namesIndex = file.Get<std::uint16_t>(0x3E);
    if (!machine || *machine != kElfMachineX86_64 || !headers || !entrySize || *entrySize < 64 ||
        !count || !namesIndex || *namesIndex >= *count) {
        return std::nullopt;
    }
    const auto names =
        file.Get<std::uint64_t>(*headers + std::uint64_t{*namesIndex} * *entrySize + 24);
    if (!names) return std::nullopt;
    CodeImage image{true, {}};
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t header = *headers + i * *entrySize;
        const auto type = file.Get<std::uint32_t>(header + 4);
        const auto flags = file.Get<std::uint64_t>(header + 8);
        const auto address = file.Get<std::uint64_t>(header + 16);
        const auto offset = file.Get<std::uint64_t>(header + 24);
        const auto size = file.Get<std::uint64_t>(header + 32);
        const auto nameOffset = file.Get<std::uint32_t>(header);
        if (!type || !flags || !address || !offset || !size || !nameOffset) return std::nullopt;
        if (*type != kElfProgBits || !(*flags & kElfExecutable) || *size == 0) continue;
        CodeSection section;
        section.address = *address;
        for (std::uint64_t at = *names + *nameOffset; section.name.size() < 64; ++at) {
            const auto c = file.Get<std::uint8_t>(at);
            if (!c || *c == 0) break;
            section.name += static_cast<char>(*c);
        }
        if (!file.ReadSection(*offset, *size, limit, section)) return std::nullopt;
        image.sections.push_back(std::move(section));
    }
    return image;
}

constexpr std::uint16_t kPeMachineI386 = 0x14C;
constexpr std::uint16_t kPeMachineAmd64 = 0x8664;
constexpr std::uint32_t kPeCode = 0x20;
constexpr std::uint32_t kPeExecute = 0x20000000;

std::optional<CodeImage> ReadPe(FileReader& file, std::size_t limit) {
    const auto lfanew = file.Get<std::uint32_t>(0x3C);
    if (!lfanew) return std::nullopt;
    const std::uint64_t nt = *lfanew;
    const auto signature = file.Get<std::uint32_t>(nt);
    const auto machine = file.Get<std::uint16_t>(nt + 4);
    const auto count = file.Get<std::uint16_t>(nt + 6);
    const auto optionalSize = file.Get<std::uint16_t>(nt + 20);
    const auto magic = file.Get<std::uint16_t>(nt + 24);
    if (!signature || *signature != 0x4550 || !machine || !count || !optionalSize || !magic) {
        return std::nullopt;
    }
    const bool is64 = *magic == 0x20B;
    if ((is64 ? kPeMachineAmd64 : kPeMachineI386) != *machine) return std::nullopt;
    const std::optional<std::uint64_t> imageBase =
        is64 ? file.Get<std::uint64_t>(nt + 24 + 24)
             : std::optional<std::uint64_t>(file.Get<std::uint32_t>(nt + 24 + 28));
    if (!imageBase) return std::nullopt;
    CodeImage image{is64, {}};
    const std::uint64_t table = nt + 24 + *optionalSize;
    for (std::uint64_t i = 0; i < *count; ++i) {
        const std::uint64_t header = table + i * 40;
        CodeSection section;
        std::uint8_t name[8];
        const auto virtualSize = file.Get<std::uint32_t>(header + 8);
        const auto virtualAddress = file.Get<std::uint32_t>(header + 12);
        const auto rawSize = file.Get<std::uint32_t>(header + 16);
        const auto rawOffset = file.Get<std::uint32_t>(header + 20);
        const auto characteristics = file.Get<std::uint32_t>(header + 36);
        if (!file.Read(header, sizeof name, name) || !virtualSize || !virtualAddress || !rawSize ||
            !rawOffset || !characteristics) {
            return std::nullopt;
        }
        if (!(*characteristics & (kPeCode | kPeExecute))) continue;
        const auto nameLength = std::find(name, name + sizeof name, 0) - name;
        section.name.assign(reinterpret_cast<const char*>(name),
                            static_cast<std::size_t>(nameLength));
        section.address = *imageBase + *virtualAddress;
        const std::uint32_t size = *virtualSize ? std::min(*virtualSize, *rawSize) : *rawSize;
        if (!file.ReadSection(*rawOffset, size, limit, section)) return std::nullopt;
        image.sections.push_back(std::move(section));
    }
    return image;
}

}  // namespace

std::optional<CodeImage> ReadCodeImage(const std::string& path, std::size_t maxSectionBytes) {
    FileReader file(path);
    std::uint8_t magic[6];
    if (!file.Read(0, sizeof magic, magic)) return std::nullopt;
    if (magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') {
        // 64-bit little-endian only: that is what this machine runs.
        if (magic[4] != 2 || magic[5] != 1) return std::nullopt;
        return ReadElf64(file, maxSectionBytes);
    }
    if (magic[0] == 'M' && magic[1] == 'Z') return ReadPe(file, maxSectionBytes);
    return std::nullopt;
}

}  // namespace ferlo::diff
