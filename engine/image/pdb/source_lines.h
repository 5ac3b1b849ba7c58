#pragma once
// A PDB's line numbers, looked up by RVA: where the code at an address came from. They are
// read at the first lookup (most loads of a PDB never ask for one), all modules at once, out
// of the PDB's bytes, which the table keeps; lookups may come from any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/pdb/pdb_file.h"

namespace ferlo::image {

struct SourceLine {
    std::string file;
    std::uint32_t line = 0;
    bool operator==(const SourceLine&) const = default;
};

class SourceLines {
  public:
    // The PDB's bytes (`owner` keeps them) and the RVA of each of the image's sections, in
    // section-table order.
    SourceLines(std::shared_ptr<const void> owner, ByteSpan pdb,
                std::vector<std::uint32_t> sectionRvas);

    // The file and line of the code at `rva`; none where the PDB has no line for it.
    std::optional<SourceLine> At(std::uint32_t rva) const;

  private:
    struct Row {
        std::uint32_t rva;
        std::uint32_t end;  // exclusive
        std::uint32_t line;
        std::uint32_t file;  // index into lines_.files
    };
    void Read() const;

    std::shared_ptr<const void> owner_;
    ByteSpan pdb_;
    std::vector<std::uint32_t> sectionRvas_;
    mutable std::once_flag read_;
    mutable pdb::PdbFile lines_;     // the files' names
    mutable std::vector<Row> rows_;  // by rva
};

}  // namespace ferlo::image
