#pragma once
// The multi-stream file (MSF 7.00) a PDB is kept in: a superblock, fixed-size blocks, and a
// stream directory that lists each stream's size and blocks. Every number in it may lie:
// blocks past the file or the block count end a stream there, a directory that runs out
// ends the stream list, and streams that share blocks are read only until the bytes read
// add up to the file's size, so a hostile file costs linear work at most. Streams are views
// of the file's bytes, valid as long as those are.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/byte_reader.h"
#include "engine/image/pdb/pdb_warnings.h"

namespace ferlo::image::pdb {

// One stream's bytes, read in place: the runs of its blocks that follow each other in the
// file, each a view of it. A stream is never copied as a whole; a piece that spans two runs
// is copied into the caller's scratch buffer.
class StreamView {
  public:
    std::uint64_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

    // The bytes [offset, offset + count) of the stream, cut at its end: a view of the file
    // when they lie in one run, else a copy in `scratch`. `run` is a hint, the run the piece
    // read before began in (0 at first), updated: pieces read in order are found at once.
    ByteSpan Bytes(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& scratch,
                   std::size_t& run) const {
        if (run < runs_.size() && offset >= starts_[run] &&
            offset - starts_[run] + count <= runs_[run].size()) {
            return runs_[run].subspan(static_cast<std::size_t>(offset - starts_[run]),
                                      static_cast<std::size_t>(count));
        }
        return Gather(offset, count, scratch, run);
    }
    ByteSpan Bytes(std::uint64_t offset, std::uint64_t count,
                   std::vector<std::uint8_t>& scratch) const {
        std::size_t run = 0;
        return Bytes(offset, count, scratch, run);
    }
    // The stream from `offset` on, as another view.
    StreamView Part(std::uint64_t offset, std::uint64_t count) const;

  private:
    friend class MsfFile;
    void Append(ByteSpan run);
    ByteSpan Gather(std::uint64_t offset, std::uint64_t count, std::vector<std::uint8_t>& scratch,
                    std::size_t& run) const;

    std::vector<ByteSpan> runs_;
    std::vector<std::uint64_t> starts_;  // each run's offset in the stream
    std::uint64_t size_ = 0;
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
    StreamView Read(std::uint32_t index, const char* what, Warnings& warnings);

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
