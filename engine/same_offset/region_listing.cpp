#include "engine/same_offset/region_listing.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <vector>

#include "engine/same_offset/listing.h"

namespace ferlo {

namespace {

// Pieces listed before their lines are paired and their listings given back; bounds the
// memory that listings take beside the result.
constexpr std::size_t kPiecesPerBatch = 32;

// One file's listing of one piece: listed from the piece's first offset, it is part of the
// true listing from the first instruction both decodings share. `lead` holds the true lines
// before that one, listed while joining.
struct PieceListing {
    ListingLines lines;
    std::vector<std::uint32_t> starts;
    std::uint32_t end = 0;
    std::size_t skip = 0;
    ListingLines lead;
    std::vector<std::uint32_t> leadStarts;

    std::size_t size() const { return lead.size() + lines.size() - skip; }
    std::string_view Line(std::size_t k) const {
        return k < lead.size() ? lead[k] : lines[skip + k - lead.size()];
    }
    std::uint32_t Start(std::size_t k) const {
        return k < leadStarts.size() ? leadStarts[k] : starts[skip + k - leadStarts.size()];
    }
};

// A piece's unmatched lines of one file, by their instructions' offsets, and whether each
// holds zero fill.
struct Unmatched {
    std::vector<std::uint32_t> offsets;
    std::vector<bool> zeroFill;

    void Add(std::string_view line, std::uint32_t offset) {
        zeroFill.push_back(HasZeroFill(line));
        offsets.push_back(offset);
    }
};

struct Piece {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::array<PieceListing, 2> listing;
    std::array<Unmatched, 2> unmatched;
};

struct FileInput {
    std::span<const std::uint8_t> bytes;
    DecoderRecord record;
};

// The true listing reaches the piece at `reached`: keeps the piece's lines from there on, or
// lists the true lines one by one until they meet the piece's own. Returns where the true
// listing leaves the piece.
std::uint32_t JoinPiece(PieceListing& listing, std::uint32_t reached, std::uint32_t to,
                        std::uint32_t addressBase, FileInput& input) {
    std::size_t k = 0;
    std::uint32_t pos = reached;
    for (;;) {
        while (k < listing.starts.size() && listing.starts[k] < pos) ++k;
        if (k < listing.starts.size() && listing.starts[k] == pos) {
            listing.skip = k;
            return listing.end;
        }
        if (pos >= to) break;
        const std::uint32_t next = ListRegion(input.bytes, pos, pos + 1, addressBase, input.record,
                                              listing.lead, &listing.leadStarts);
        if (next == pos) break;  // the end of the file
        pos = next;
    }
    listing.skip = listing.starts.size();
    return pos;
}

// Matches a piece's two true listings by offset and keeps what is left of each.
void MatchPiece(Piece& piece) {
    const PieceListing& one = piece.listing[0];
    const PieceListing& two = piece.listing[1];
    constexpr std::uint64_t kPast = std::numeric_limits<std::uint64_t>::max();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < one.size() || j < two.size()) {
        const std::uint64_t at1 = i < one.size() ? one.Start(i) : kPast;
        const std::uint64_t at2 = j < two.size() ? two.Start(j) : kPast;
        if (at1 == at2 && one.Line(i) == two.Line(j)) {
            ++i;
            ++j;
            continue;
        }
        if (at1 <= at2) {
            piece.unmatched[0].Add(one.Line(i), one.Start(i));
            ++i;
        }
        if (at2 <= at1) {
            piece.unmatched[1].Add(two.Line(j), two.Start(j));
            ++j;
        }
    }
    piece.listing = {};
}

// Pairs the k-th unmatched line of File 1 with the k-th of File 2 into the result lists;
// the lines of the longer side wait for the next batch, or are evened out with fillers at
// the end of the region.
class RowJoiner {
  public:
    explicit RowJoiner(CompareJob& job) : job_(job) {}

    void Join(std::vector<Piece>& pieces, bool last) {
        for (Piece& piece : pieces) {
            for (std::size_t side = 0; side < 2; ++side) {
                if (!piece.unmatched[side].offsets.empty()) {
                    waiting_[side].push_back(std::move(piece.unmatched[side]));
                }
            }
        }
        while (!waiting_[0].empty() && !waiting_[1].empty()) {
            Emit(Front(0), FrontZeroFill(0), Front(1), FrontZeroFill(1));
            Next(0);
            Next(1);
        }
        if (!last) return;
        for (std::size_t side = 0; side < 2; ++side) {
            // The other side is evened out with fillers, which are never zero fill.
            for (; !waiting_[side].empty(); Next(side)) {
                const std::uint32_t filler = ResultLines::kFiller;
                Emit(side == 0 ? Front(0) : filler, false, side == 1 ? Front(1) : filler, false);
            }
        }
        job_.lines1.AppendArrow();
        job_.lines2.AppendArrow();
    }

  private:
    std::uint32_t Front(std::size_t side) const {
        return waiting_[side].front().offsets[next_[side]];
    }
    bool FrontZeroFill(std::size_t side) const {
        return waiting_[side].front().zeroFill[next_[side]];
    }
    void Next(std::size_t side) {
        if (++next_[side] == waiting_[side].front().offsets.size()) {
            waiting_[side].pop_front();
            next_[side] = 0;
        }
    }
    void Emit(std::uint32_t offset1, bool zeroFill1, std::uint32_t offset2, bool zeroFill2) {
        if (zeroFill1 && zeroFill2) return;
        job_.lines1.Append(offset1);
        job_.lines2.Append(offset2);
    }

    CompareJob& job_;
    // Each side's unmatched lines not yet in a row, by piece; the first from next_ on.
    std::array<std::deque<Unmatched>, 2> waiting_;
    std::array<std::size_t, 2> next_{0, 0};
};

}  // namespace

RegionStops ListAndPairRegion(CompareJob& job, std::span<const std::uint8_t> bytes1,
                              std::span<const std::uint8_t> bytes2, std::uint32_t start,
                              std::uint32_t stop, std::uint32_t addressBase,
                              std::uint32_t architecture, ThreadBudget* budget,
                              std::uint32_t pieceBytes) {
    DecoderRecord record{};
    record.architecture = architecture;
    std::array<FileInput, 2> inputs{FileInput{bytes1, record}, FileInput{bytes2, record}};
    // Where the true listing of each file has got to; the first piece starts on it.
    std::array<std::uint32_t, 2> reached{start, start};
    // A region of one piece is over before a thread would have started.
    if (stop - start <= pieceBytes) budget = nullptr;
    job.lines1.ListFrom(job.file1, bytes1, addressBase, architecture);
    job.lines2.ListFrom(job.file2, bytes2, addressBase, architecture);
    RowJoiner joiner(job);
    std::vector<Piece> pieces;
    std::uint64_t from = start;
    do {
        pieces.clear();
        while (pieces.size() < kPiecesPerBatch && from < stop) {
            Piece& piece = pieces.emplace_back();
            piece.from = static_cast<std::uint32_t>(from);
            from = std::min<std::uint64_t>(stop, from + pieceBytes);
            piece.to = static_cast<std::uint32_t>(from);
        }
        ParallelFor(budget, 2 * pieces.size(), [&](std::size_t task) {
            Piece& piece = pieces[task / 2];
            PieceListing& listing = piece.listing[task % 2];
            DecoderRecord own = record;
            listing.end = ListRegion(inputs[task % 2].bytes, piece.from, piece.to, addressBase, own,
                                     listing.lines, &listing.starts);
        });
        for (Piece& piece : pieces) {
            for (std::size_t side = 0; side < 2; ++side) {
                reached[side] = JoinPiece(piece.listing[side], reached[side], piece.to, addressBase,
                                          inputs[side]);
            }
        }
        ParallelFor(budget, pieces.size(), [&](std::size_t index) { MatchPiece(pieces[index]); });
        joiner.Join(pieces, from >= stop);
    } while (from < stop);
    return {reached[0], reached[1]};
}

}  // namespace ferlo
