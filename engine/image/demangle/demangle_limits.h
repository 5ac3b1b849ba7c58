#pragma once
// The bounds both demanglers keep, whatever a name holds: parsing and printing recurse no
// deeper than kMaxDepth, print no more than kMaxOutput bytes (a longer text is cut and ends
// in kCutMark) and visit no more than kMaxVisits parts of the name while printing, so that
// back-references that repeat each other cost linear work, never exponential.

#include <cstddef>
#include <string>
#include <string_view>

namespace ferlo::image {

inline constexpr int kMaxDemangleDepth = 256;
inline constexpr std::size_t kMaxDemangledBytes = 4096;
inline constexpr std::size_t kMaxDemangleVisits = 1 << 16;
inline constexpr std::string_view kDemangleCutMark = "\xE2\x80\xA6";  // U+2026 HORIZONTAL ELLIPSIS

// One level of a parser's recursion while it lives: past kMaxDemangleDepth levels the parse
// has failed.
class DemangleLevel {
  public:
    DemangleLevel(int& depth, bool& failed) : depth_(depth) {
        if (++depth_ > kMaxDemangleDepth) failed = true;
    }
    ~DemangleLevel() { --depth_; }
    DemangleLevel(const DemangleLevel&) = delete;
    DemangleLevel& operator=(const DemangleLevel&) = delete;

  private:
    int& depth_;
};

// The text a printer builds: it takes bytes up to kMaxDemangledBytes and then only notes that
// it was cut; Finish() gives the text with the cut mark where it was cut.
class DemangledText {
  public:
    DemangledText() { text_.reserve(256); }

    void Add(std::string_view text) {
        if (cut_) return;
        if (text_.size() + text.size() > kMaxDemangledBytes) {
            // Cut at the start of a UTF-8 sequence, so that the mark follows whole characters.
            std::size_t keep = kMaxDemangledBytes - text_.size();
            while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
            text_.append(text.substr(0, keep));
            cut_ = true;
            return;
        }
        text_.append(text);
    }
    void Add(char c) { Add(std::string_view(&c, 1)); }
    // Ends the text here, as if it had reached its size.
    void Cut() { cut_ = true; }
    bool Full() const { return cut_; }
    std::size_t Size() const { return text_.size(); }
    // Back to an earlier size; nothing once the text is cut.
    void Truncate(std::size_t size) {
        if (!cut_) text_.resize(size);
    }
    char Last() const { return text_.empty() ? '\0' : text_.back(); }

    std::string Finish() {
        if (cut_) text_.append(kDemangleCutMark);
        return std::move(text_);
    }

  private:
    std::string text_;
    bool cut_ = false;
};

}  // namespace ferlo::image
