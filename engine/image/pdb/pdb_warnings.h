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

    void Add(std::string text) {
        if (list_.size() < kMax) {
            list_.push_back("pdb: " + std::move(text));
        } else if (list_.size() == kMax) {
            list_.push_back("pdb: further warnings left out");
        }
    }
    std::vector<std::string> Take() { return std::move(list_); }

  private:
    std::vector<std::string> list_;
};

}  // namespace ferlo::image::pdb
