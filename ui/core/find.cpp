/*
 * Searches the rows of a result for a text, one side of one row at a time, until the walk comes
 * back to where it began. FindText turns a row and side into a single number, so stepping and
 * wrapping are plain modulo arithmetic. Each visited line goes through the folded search, and the
 * first hit ends the walk.
 */
#include "ui/core/find.h"

#include <algorithm>

namespace ferlo::core {

namespace {

char Folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<std::size_t> FindFolded(std::string_view line, std::string_view text) {
    const auto found = std::search(line.begin(), line.end(), text.begin(), text.end(),
                                   [](char a, char b) { return Folded(a) == Folded(b); });
    // An empty line also ends up here. An empty text would match at column 0, which FindText rules
    // out beforehand.
    if (found == line.end()) return std::nullopt;
    return static_cast<std::size_t>(found - line.begin());
}

bool Searchable(LineKind kind) {
    return kind != LineKind::Filler && kind != LineKind::HunkEnd;
}

}  // namespace

std::optional<FindHit> FindText(const ResultModel& model, std::string_view text, Place from,
                                Direction direction) {
    const std::size_t rows = model.RowCount();
    if (text.empty() || rows == 0) return std::nullopt;
    // Places are numbered row * 2 + side; the walk visits every other place once, then
    // `from` itself.
    const std::size_t places = rows * 2;
    // A row past the end is clamped to the last one: with 3 rows, row 9 on the right starts at 2 *
    // 2 + 1 = 5.
    const std::size_t start = std::min(from.row, rows - 1) * 2 + (from.side == Side::Right ? 1 : 0);
    for (std::size_t step = 1; step <= places; ++step) {
        // Backward adds places before subtracting so that the unsigned value can't drop below
        // zero: with 6 places and start 1, the steps give 0, 5, 4, 3, 2 and then 1.
        const std::size_t place = direction == Direction::Forward
                                      ? (start + step) % places
                                      : (start + places - step % places) % places;
        const Place at{place / 2, place % 2 == 0 ? Side::Left : Side::Right};
        if (!Searchable(model.SideKind(at.row, at.side))) continue;
        if (const std::optional<std::size_t> column =
                FindFolded(model.Text(at.row, at.side), text)) {
            // Equality counts as wrapped, since `from` itself is reached on the last step, after a
            // full round.
            const bool wrapped = direction == Direction::Forward ? place <= start : place >= start;
            return FindHit{at, *column, wrapped};
        }
    }
    return std::nullopt;
}

}  // namespace ferlo::core
