#pragma once
// A one-line progress bar on standard error, redrawn in place, for terminals only.

#include <string>
#include <string_view>

namespace ferlo::cli {

bool StderrIsTerminal();

class ProgressBar {
  public:
    ProgressBar() = default;
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;
    // Clears the line again if anything was drawn.
    ~ProgressBar() { Clear(); }

    // `fraction` in [0, 1]; `label` follows the percentage.
    void Draw(double fraction, std::string_view label = {});
    // Empties the line (before other output goes to the terminal); the next Draw shows it
    // again.
    void Clear();

  private:
    bool shown_ = false;
};

}  // namespace ferlo::cli
