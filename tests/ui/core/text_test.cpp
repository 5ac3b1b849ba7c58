// Finding text over both panes and the differing operands of a changed pair.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/same_offset/listing.h"
#include "ui/core/find.h"
#include "ui/core/operand_diff.h"

namespace ferlo::core {
namespace {

using Lines = std::vector<std::string>;

// A hit depends on the start place, the direction and the row order (left pane, then right). The
// place searched from is tried last, so repeated searches move on instead of finding the same hit
// again.
TEST(FindText, WalksBothSidesRowByRowInEitherDirectionAndWrapsAround) {
    // The empty string stands for a filler line, and both panes hold an arrow line in row 3.
    // "PUSH" in capitals is there because the search ignores case.
    const Lines left{"00401000 PUSH ebp", std::string(), "00401004 call 00402000h",
                     std::string(kArrowLine1)};
    const Lines right{"00401000 push esi", "00401002 push ebp", "00401004 call 00403000h",
                      std::string(kArrowLine2)};
    const ResultModel model = RegionModel(LineView::Of(left), LineView::Of(right), {}, {});
    struct Case {
        const char* text;
        Place from;
        Direction direction;
        std::size_t row;
        Side side;
        std::size_t column;
        bool wrapped;
    };
    const Case cases[] = {
        {"push", {0, Side::Left}, Direction::Forward, 0, Side::Right, 9, false},
        {"push", {0, Side::Right}, Direction::Forward, 1, Side::Right, 9, false},
        {"push", {1, Side::Right}, Direction::Forward, 0, Side::Left, 9, true},
        {"push", {0, Side::Left}, Direction::Backward, 1, Side::Right, 9, true},
        {"push", {0, Side::Right}, Direction::Backward, 0, Side::Left, 9, false},
        {"00403000", {0, Side::Left}, Direction::Forward, 2, Side::Right, 14, false},
        // The only hit is where the search starts: found last, after a full round.
        {"esi", {0, Side::Right}, Direction::Forward, 0, Side::Right, 14, true},
        // The filler on the left of row 1 is skipped.
        {" ", {0, Side::Right}, Direction::Forward, 1, Side::Right, 8, false},
    };
    for (const Case& c : cases) {
        const std::optional<FindHit> hit = FindText(model, c.text, c.from, c.direction);
        ASSERT_TRUE(hit) << c.text;
        EXPECT_EQ(hit->place.row, c.row) << c.text << " from row " << c.from.row;
        EXPECT_EQ(hit->place.side, c.side) << c.text << " from row " << c.from.row;
        // Columns count from zero over the whole line: the address and its space take 0 to 8, so
        // the mnemonic is at 9, and an operand after "push " or "call " is at 14.
        EXPECT_EQ(hit->column, c.column) << c.text;
        EXPECT_EQ(hit->wrapped, c.wrapped) << c.text << " from row " << c.from.row;
    }
    // Arrow rows never match; an empty text finds nothing.
    EXPECT_FALSE(FindText(model, "---", {0, Side::Left}, Direction::Forward));
    EXPECT_FALSE(FindText(model, "", {0, Side::Left}, Direction::Forward));
    // A text that occurs nowhere must end after one round with no hit.
    EXPECT_FALSE(FindText(model, "jmp", {0, Side::Left}, Direction::Backward));
}

// A span is a start column and a length. In "mov eax, 1" the last operand is at 18, one character
// long. A memory operand counts as one unit: "dword ptr [esp+04h]" is marked whole, 19 characters
// from column 13, although one digit differs. An operand without a partner is marked on its own
// side, and differing addresses are not marked.
TEST(DiffOperands, MarksTheUnitsThatDifferAtTheSamePlace) {
    struct Case {
        const char* left;
        const char* right;
        std::vector<TextSpan> leftSpans;
        std::vector<TextSpan> rightSpans;
    };
    const Case cases[] = {
        {"00401000 mov eax, 1", "00401000 mov eax, 2", {{18, 1}}, {{18, 1}}},
        {"00401000 mov eax, 1", "00401000 add eax, 1", {{9, 3}}, {{9, 3}}},
        {"00401000 mov dword ptr [esp+04h], ecx",
         "00401000 mov dword ptr [esp+08h], ecx",
         {{13, 19}},
         {{13, 19}}},
        {"00401000 ret", "00401000 ret 0004h", {}, {{13, 5}}},
        {"00401000 push 1", "00401000 push 1", {}, {}},
        {"00401000 nop", "00401004 nop", {}, {}},
    };
    for (const Case& c : cases) {
        const DifferingSpans spans = DiffOperands(c.left, c.right);
        EXPECT_EQ(spans.left, c.leftSpans) << c.left << " | " << c.right;
        EXPECT_EQ(spans.right, c.rightSpans) << c.left << " | " << c.right;
    }
}

}  // namespace
}  // namespace ferlo::core
