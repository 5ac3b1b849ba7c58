#include "settings/page_lines.h"

#include "engine/foundation/utf8.h"

namespace ferlo {

bool PageLines::Take(std::string_view data) {
    const bool capped = data.size() >= m_bytesLeft;
    data = data.substr(0, m_bytesLeft);
    m_bytesLeft -= data.size();
    for (std::size_t newline; (newline = data.find('\n')) != std::string_view::npos;) {
        m_line.append(data.substr(0, newline));
        data.remove_prefix(newline + 1);
        if (!EndLine()) return Stop();
    }
    m_line.append(data);
    if (capped) {
        EndLine();
        return Stop();
    }
    return true;
}

void PageLines::Finish() {
    if (!m_line.empty()) EndLine();
}

bool PageLines::Stop() {
    m_stopped = true;
    return false;
}

// Adds the line as the platform's line reader would give it: up to its first zero byte,
// without its CR; false once more than lineLimit lines were read.
bool PageLines::EndLine() {
    std::string_view line(m_line);
    line = line.substr(0, line.find('\0'));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsWellFormedUtf8(line)) m_page.append(line);
    m_line.clear();
    ++m_lineCount;
    return m_lineLimit == 0 || m_lineCount <= m_lineLimit;
}

}  // namespace ferlo
