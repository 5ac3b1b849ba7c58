// The superblock: the 32-byte magic, BlockSize, FreeBlockMapBlock, NumBlocks,
// NumDirectoryBytes, an unused word and BlockMapAddr, the block that lists the directory's
// blocks. The directory: NumStreams, each stream's size (0xFFFFFFFF for a nil stream), then
// each stream's block numbers in stream order.

#include "engine/image/pdb/msf_file.h"

#include <algorithm>
#include <cstring>

namespace ferlo::image::pdb {

namespace {

// Turns a file of blocks into streams that are read in place. Open checks the superblock, reads
// the directory with the same Read that serves the streams, then fills sizes_, firsts_ and blocks_
// from it. Read follows a stream's block numbers and appends each block to a StreamView, which
// joins neighbours into runs; Gather copies only pieces that cross runs. Open holds each stream's
// size to the block numbers listed for it, and Read relies on that when it indexes blocks_ without
// a check.
constexpr char kMagic[] =
    "Microsoft C/C++ MSF 7.00\r\n\x1a"
    "DS\0\0";
// The literal has 31 characters, and its implicit terminator is the 32nd byte compared. It is
// split after \x1a because the D that follows would otherwise be taken as one more hex digit.
constexpr std::size_t kMagicSize = 32;
constexpr std::uint64_t kSuperBlockSize = 56;
constexpr std::uint32_t kNilStream = 0xFFFFFFFFu;

// Powers of two from 512 to 32768. Open tests this before its first division by the block size, so
// a size of 0 never gets that far.
bool ValidBlockSize(std::uint32_t size) {
    return size >= 512 && size <= 32768 && (size & (size - 1)) == 0;
}

// Rounds up: with 4096-byte blocks, 4096 bytes take 1 block, 4097 take 2 and 0 take none.
std::uint64_t BlocksFor(std::uint64_t bytes, std::uint32_t blockSize) {
    return (bytes + blockSize - 1) / blockSize;
}

}  // namespace

std::optional<MsfFile> MsfFile::Open(ByteSpan bytes, Warnings& warnings) {
    if (bytes.size() < kSuperBlockSize || std::memcmp(bytes.data(), kMagic, kMagicSize) != 0) {
        warnings.Add("no MSF 7.00 superblock");
        return std::nullopt;
    }
    MsfFile msf;
    msf.bytes_ = bytes;
    msf.blockSize_ = *ReadU32(bytes, 32);
    if (!ValidBlockSize(msf.blockSize_)) {
        warnings.Add("block size " + std::to_string(msf.blockSize_) + " is none of MSF's");
        return std::nullopt;
    }
    const std::uint32_t declaredBlocks = *ReadU32(bytes, 40);
    // Rounding up lets a partial last block count: a 10000-byte file of 4096-byte blocks has 3,
    // the last holding 1808 bytes.
    msf.blockCount_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(declaredBlocks, BlocksFor(bytes.size(), msf.blockSize_)));
    if (msf.blockCount_ < declaredBlocks) {
        warnings.Add(std::to_string(declaredBlocks) + " blocks declared, " +
                     std::to_string(msf.blockCount_) + " lie in the file");
    }
    const std::uint32_t directoryBytes = *ReadU32(bytes, 44);
    const std::uint32_t mapBlock = *ReadU32(bytes, 52);
    msf.budget_ = bytes.size();

    // The directory's blocks are listed in one block.
    std::uint64_t directoryBlocks = BlocksFor(directoryBytes, msf.blockSize_);
    // A block number takes four bytes, so a 4096-byte map block lists at most 1024 directory
    // blocks, or 4 MiB of directory.
    if (directoryBlocks > msf.blockSize_ / 4) {
        warnings.Add("the stream directory's " + std::to_string(directoryBlocks) +
                     " blocks do not fit its block map; cut");
        directoryBlocks = msf.blockSize_ / 4;
    }
    if (mapBlock >= msf.blockCount_) {
        warnings.Add("the stream directory's block map lies outside the file");
        return std::nullopt;
    }
    const ByteSpan map =
        ClampedSubspan(bytes, std::uint64_t{mapBlock} * msf.blockSize_, directoryBlocks * 4);
    // The directory as stream 0 of a list of its own, of the blocks the map holds.
    for (std::uint64_t at = 0; at + 4 <= map.size(); at += 4)
        msf.blocks_.push_back(*ReadU32(map, at));
    // The map may be shorter than asked for at the file's end, so the size is also held to the
    // blocks actually listed; otherwise Read would index past blocks_.
    msf.sizes_ = {static_cast<std::uint32_t>(std::min<std::uint64_t>(
        directoryBytes, std::uint64_t{msf.blocks_.size()} * msf.blockSize_))};
    msf.firsts_ = {0};
    std::vector<std::uint8_t> scratch;
    const StreamView directory = msf.Read(0, "stream directory", warnings);
    const ByteSpan dir = directory.Bytes(0, directory.Size(), scratch);
    // `dir` views the file or `scratch`, not these tables, so they can be emptied and refilled
    // while it is parsed. The budget starts anew so that the directory's bytes are not charged to
    // the streams.
    msf.sizes_.clear();
    msf.firsts_.clear();
    msf.blocks_.clear();
    msf.budget_ = bytes.size();
    const std::optional<std::uint32_t> declaredStreams = ReadU32(dir, 0);
    if (!declaredStreams) {
        warnings.Add("the stream directory is empty");
        return std::nullopt;
    }
    // The count was read, so at least four bytes are there and the subtraction cannot wrap. The
    // cap also keeps `at` below within `dir`, which the next subtraction needs.
    const std::uint64_t streams = std::min<std::uint64_t>(*declaredStreams, (dir.size() - 4) / 4);
    if (streams < *declaredStreams) {
        warnings.Add(std::to_string(*declaredStreams) + " streams declared, the directory holds " +
                     std::to_string(streams) + " sizes");
    }
    std::uint64_t at = 4 + 4 * streams;
    const std::uint64_t listed = (dir.size() - at) / 4;
    msf.sizes_.reserve(static_cast<std::size_t>(streams));
    msf.firsts_.reserve(static_cast<std::size_t>(streams));
    msf.blocks_.reserve(static_cast<std::size_t>(std::min(listed, msf.budget_ / msf.blockSize_)));
    bool cut = false;
    for (std::uint64_t s = 0; s < streams; ++s) {
        std::uint32_t size = *ReadU32(dir, 4 + 4 * s);
        if (size == kNilStream) size = 0;
        const std::uint64_t left = (dir.size() - at) / 4;
        std::uint64_t count = BlocksFor(size, msf.blockSize_);
        // A stream keeps the blocks still listed: 10000 bytes need 3 blocks of 4096, and with 2
        // left the size becomes 8192. Later streams end up with size 0 but keep their entries, so
        // stream indices do not shift.
        if (count > left) {
            cut = true;
            count = left;
            size = static_cast<std::uint32_t>(count * msf.blockSize_);
        }
        msf.sizes_.push_back(size);
        msf.firsts_.push_back(static_cast<std::uint32_t>(msf.blocks_.size()));
        for (std::uint64_t b = 0; b < count; ++b, at += 4) msf.blocks_.push_back(*ReadU32(dir, at));
    }
    if (cut) warnings.Add("the stream directory runs out of block numbers; streams cut");
    return msf;
}

std::uint32_t MsfFile::StreamSize(std::uint32_t index) const {
    return index < sizes_.size() ? sizes_[index] : 0;
}

// Blocks that touch in the file become one run, so pieces crossing their border need no copy.
// starts_ grows only with runs_, and empty runs are refused, which keeps the starts strictly
// rising for Gather's binary search.
void StreamView::Append(ByteSpan run) {
    if (run.empty()) return;
    if (!runs_.empty() && runs_.back().data() + runs_.back().size() == run.data()) {
        runs_.back() = ByteSpan(runs_.back().data(), runs_.back().size() + run.size());
    } else {
        runs_.push_back(run);
        starts_.push_back(size_);
    }
    size_ += run.size();
}

// Finds the last run starting at or before `offset`; the first run starts at 0, so there is one.
// With runs at 0 and 4096, 200 bytes from 4000 on are copied as 96 from the first and 104 from the
// second. `hint` stays at the run the piece began in.
ByteSpan StreamView::Gather(std::uint64_t offset, std::uint64_t count,
                            std::vector<std::uint8_t>& scratch, std::size_t& hint) const {
    if (offset >= size_) return {};
    count = std::min(count, size_ - offset);
    std::size_t run = static_cast<std::size_t>(
        std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1);
    hint = run;
    std::uint64_t within = offset - starts_[run];
    if (within + count <= runs_[run].size()) return ClampedSubspan(runs_[run], within, count);
    // This ends any earlier piece that was returned as a view of the same buffer.
    scratch.clear();
    while (scratch.size() < count) {
        const ByteSpan piece = ClampedSubspan(runs_[run], within, count - scratch.size());
        scratch.insert(scratch.end(), piece.begin(), piece.end());
        ++run;
        within = 0;
    }
    return scratch;
}

// Intersects [offset, end) with each run and copies no bytes, so the part views the file itself
// and does not depend on this StreamView. An offset at or past the end gives an empty part.
StreamView StreamView::Part(std::uint64_t offset, std::uint64_t count) const {
    StreamView part;
    if (offset >= size_) return part;
    const std::uint64_t end = offset + std::min(count, size_ - offset);
    for (std::size_t run = 0; run < runs_.size(); ++run) {
        const std::uint64_t first = std::max(offset, starts_[run]);
        const std::uint64_t last = std::min<std::uint64_t>(end, starts_[run] + runs_[run].size());
        if (first < last)
            part.Append(ClampedSubspan(runs_[run], first - starts_[run], last - first));
    }
    return part;
}

// Each call charges the bytes it returns to budget_, a second read of the same stream included.
// Streams that share no blocks and are read once cannot add up to more than the file.
StreamView MsfFile::Read(std::uint32_t index, const char* what, Warnings& warnings) {
    StreamView out;
    const std::uint64_t size = StreamSize(index);
    if (size == 0) return out;
    const std::uint64_t wanted = std::min(size, budget_);
    if (wanted < size) {
        warnings.Add(std::string(what) + ": streams share blocks; read cut after the file's size");
    }
    const std::uint32_t* blocks = blocks_.data() + firsts_[index];
    const std::uint64_t count = BlocksFor(wanted, blockSize_);
    // Each block whole but perhaps the file's last; a block outside the file ends the stream.
    for (std::uint64_t b = 0; b < count && out.Size() < wanted; ++b) {
        if (blocks[b] >= blockCount_) break;
        const ByteSpan block =
            ClampedSubspan(bytes_, std::uint64_t{blocks[b]} * blockSize_,
                           std::min<std::uint64_t>(blockSize_, wanted - out.Size()));
        out.Append(block);
        // Only the file's last block can be short. Going on after it would put the following
        // blocks at wrong stream offsets, so the stream ends here unless it is already complete.
        if (block.size() < blockSize_ && out.Size() < wanted) break;
    }
    if (out.Size() < wanted) {
        warnings.Add(std::string(what) + ": a block lies outside the file; " +
                     std::to_string(out.Size()) + " of " + std::to_string(size) + " bytes read");
    }
    // out.Size() is at most `wanted`, itself at most the budget, so this cannot wrap.
    budget_ -= out.Size();
    return out;
}

}  // namespace ferlo::image::pdb
