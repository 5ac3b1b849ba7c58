#pragma once
// The fetched body cut into lines as it arrives, the way the update check reads a page: each
// line that is valid UTF-8 is kept without its line end, up to one line more than the limit
// and at most a byte cap of the body. Both HTTP clients feed it.

#include <cstddef>
#include <string>
#include <string_view>

namespace ferlo {

class PageLines {
  public:
    // Appends to page; lineLimit 0 means no line limit.
    PageLines(std::string& page, unsigned lineLimit, std::size_t maxBytes)
        : m_page(page), m_lineLimit(lineLimit), m_bytesLeft(maxBytes) {}

    // False once the line limit or the byte cap is reached: the transfer is to stop there.
    bool Take(std::string_view data);

    // The last line, when the body does not end with a line end.
    void Finish();

    bool Stopped() const { return m_stopped; }

  private:
    bool Stop();
    bool EndLine();

    std::string& m_page;
    const unsigned m_lineLimit;
    std::size_t m_bytesLeft;
    std::string m_line;
    unsigned m_lineCount = 0;
    bool m_stopped = false;
};

}  // namespace ferlo
