#pragma once
// The multi-stream file (MSF 7.00) a PDB is kept in: a superblock, fixed-size blocks, and a
// stream directory that lists each stream's size and blocks. Every number in it may lie:
// blocks past the file or the block count end a stream there, a directory that runs out
// ends the stream list, and streams that share blocks are read only until the bytes read
// add up to the file's size, so a hostile file costs linear work at most.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/pdb/pdb_warnings.h"

namespace ferlo::image::pdb {

// One stream's bytes: a view of the file when its blocks follow each other there, else a
// copy. Move-only: the view may point into `owned`.
struct StreamBytes {
    ByteSpan bytes;
    std::vector<std::uint8_t> owned;

    StreamBytes() = default;
    StreamBytes(StreamBytes&&) = default;
    StreamBytes& operator=(StreamBytes&&) = default;
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;
};

class MsfFile {
  public:
    // The container of `bytes`, or none (with a warning) when the superblock or the
    // directory cannot be read at all.
    static std::optional<MsfFile> Open(ByteSpan bytes, Warnings& warnings);

    std::uint32_t BlockSize() const { return blockSize_; }
    std::uint32_t BlockCount() const { return blockCount_; }
    std::uint32_t StreamCount() const { return static_cast<std::uint32_t>(sizes_.size()); }
    // The size the directory gives; 0 for a nil stream or an index past the list.
    std::uint32_t StreamSize(std::uint32_t index) const;

    // Stream `index`'s bytes, cut (with a warning naming `what`) where a block lies outside
    // the file or the read budget is spent; empty for a nil stream or an index past the list.
    StreamBytes Read(std::uint32_t index, const char* what, Warnings& warnings);

  private:
    MsfFile() = default;

    ByteSpan bytes_;
    std::uint32_t blockSize_ = 0;
    std::uint32_t blockCount_ = 0;       // the blocks that lie in the file, at most NumBlocks
    std::vector<std::uint32_t> sizes_;   // per stream, nil streams as 0
    std::vector<std::uint32_t> firsts_;  // per stream, index of its first block in blocks_
    std::vector<std::uint32_t> blocks_;  // every stream's blocks, in stream order
    std::uint64_t budget_ = 0;           // bytes the streams may still take
};

}  // namespace ferlo::image::pdb
