#pragma once
// The PDB reader's warnings: what it cut and why, in words, a bounded number of them (a
// million broken records give the first few and one line for the rest).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ferlo::image::pdb {

class Warnings {
  public:
    static constexpr std::size_t kMax = 32;

    void Add(std::string text) { Keep("pdb: " + std::move(text)); }
    // Another reader's warnings after these, under the same bound.
    void Join(Warnings&& other) {
        for (std::string& w : other.list_) Keep(std::move(w));
        cut_ = cut_ || other.cut_;
    }
    std::vector<std::string> Take() {
        if (cut_) list_.push_back("pdb: further warnings left out");
        cut_ = false;
        return std::move(list_);
    }

  private:
    void Keep(std::string line) {
        if (list_.size() < kMax) {
            list_.push_back(std::move(line));
        } else {
            cut_ = true;
        }
    }

    std::vector<std::string> list_;
    bool cut_ = false;
};

}  // namespace ferlo::image::pdb
