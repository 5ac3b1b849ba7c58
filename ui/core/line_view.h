#pragma once
// A read-only view of a list of text lines, whatever container holds them: the window's
// display lists and the views' models read lines through it without copying them.

#include <cstddef>
#include <string_view>

namespace ferlo::core {

class LineView {
  public:
    LineView() = default;

    // `lines` must outlive the view and stay unchanged while it is used.
    template <typename Lines>
    static LineView Of(const Lines& lines) {
        return LineView(&lines, lines.size(), [](const void* owner, std::size_t index) {
            return std::string_view((*static_cast<const Lines*>(owner))[index]);
        });
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view operator[](std::size_t index) const { return m_at(m_owner, index); }

  private:
    using At = std::string_view (*)(const void*, std::size_t);
    LineView(const void* owner, std::size_t size, At at) : m_owner(owner), m_size(size), m_at(at) {}

    const void* m_owner = nullptr;
    std::size_t m_size = 0;
    At m_at = nullptr;
};

}  // namespace ferlo::core
