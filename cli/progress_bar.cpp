/*
 * Draws the bar by returning to the start of the line with a carriage return and overwriting it;
 * shown_ links Draw and Clear, so Clear writes nothing unless something was drawn since the last
 * one.
 */
#include "cli/progress_bar.h"

#include <algorithm>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ferlo::cli {

bool StderrIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void ProgressBar::Draw(double fraction, std::string_view label) {
    constexpr int kWidth = 40;
    fraction = std::clamp(fraction, 0.0, 1.0);
    // Truncates: 0.5 gives 20 of 40 marks, 0.99 gives 39.
    const int filled = static_cast<int>(fraction * kWidth);
    std::string bar = "\r[" + std::string(static_cast<std::size_t>(filled), '#') +
                      std::string(static_cast<std::size_t>(kWidth - filled), ' ') + "] ";
    bar += std::to_string(static_cast<int>(fraction * 100.0)) + "%  ";
    bar += label;
    std::fputs(bar.c_str(), stderr);
    std::fflush(stderr);
    shown_ = true;
}

void ProgressBar::Clear() {
    if (!shown_) return;
    std::fputs(("\r" + std::string(60, ' ') + "\r").c_str(), stderr);
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace ferlo::cli
