// The orders a result lists its functions in, and its hunks following them: most changed
// first (class, then lines changed, then similarity), by name, by address.

#include "engine/aligned/result/function_order.h"

#include <gtest/gtest.h>

#include <string>

namespace ferlo::aligned {
namespace {

FunctionChange Function(std::string name, FunctionStatus status, std::uint64_t va,
                        std::optional<ChangeClass> change, std::uint32_t linesChanged,
                        std::uint32_t lines = 20) {
    FunctionChange f;
    f.name = std::move(name);
    f.status = status;
    (status == FunctionStatus::Added ? f.va2 : f.va1) = va;
    f.score = {status == FunctionStatus::Added ? 0 : lines,
               status == FunctionStatus::Removed ? 0 : lines,
               linesChanged,
               linesChanged,
               linesChanged,
               change};
    return f;
}

AlignedHunk Hunk(std::string where, std::optional<std::uint32_t> function) {
    AlignedHunk h;
    h.where = std::move(where);
    h.function = function;
    return h;
}

// Functions by index: 0 renamed registers in 10 lines, 1 one line of logic, 2 added (three
// lines), 3 moved, 4 a constant, 5 one line of logic in a smaller function; a data hunk
// between.
AlignedResult Sample() {
    AlignedResult r;
    r.functions = {
        Function("alpha", FunctionStatus::Changed, 0x401000, ChangeClass::RegistersAndOffsets, 10),
        Function("delta", FunctionStatus::Changed, 0x401100, ChangeClass::Logic, 1),
        Function("beta", FunctionStatus::Added, 0x401050, ChangeClass::Logic, 3),
        Function("gamma", FunctionStatus::Moved, 0x401300, std::nullopt, 0),
        Function("epsilon", FunctionStatus::Changed, 0x401400, ChangeClass::Constants, 1),
        Function("zeta", FunctionStatus::Changed, 0x401500, ChangeClass::Logic, 1, 4),
    };
    r.hunks = {Hunk("alpha+2", 0u),   Hunk(".data+8", std::nullopt),
               Hunk("alpha+9", 0u),   Hunk("delta+4", 1u),
               Hunk("beta", 2u),      Hunk("gamma", 3u),
               Hunk("epsilon+1", 4u), Hunk("zeta", 5u)};
    return r;
}

struct OrderCase {
    FunctionOrder order;
    const char* functions;
    const char* hunks;
};

TEST(FunctionOrder, FunctionsAndTheirHunksFollowTheOrder) {
    const OrderCase cases[] = {
        {FunctionOrder::Change, "beta zeta delta epsilon alpha gamma",
         "beta zeta delta+4 epsilon+1 alpha+2 alpha+9 gamma .data+8"},
        {FunctionOrder::Name, "alpha beta delta epsilon gamma zeta",
         "alpha+2 alpha+9 beta delta+4 epsilon+1 gamma zeta .data+8"},
        {FunctionOrder::Address, "alpha beta delta gamma epsilon zeta",
         "alpha+2 alpha+9 beta delta+4 gamma epsilon+1 zeta .data+8"},
    };
    for (const OrderCase& c : cases) {
        AlignedResult r = Sample();
        OrderFunctions(r, c.order);
        std::string functions, hunks;
        for (const FunctionChange& f : r.functions)
            functions += (functions.empty() ? "" : " ") + f.name;
        for (const AlignedHunk& h : r.hunks) {
            hunks += (hunks.empty() ? "" : " ") + h.where;
            // Each hunk still names its own function.
            if (h.function) {
                EXPECT_EQ(h.where.rfind(r.functions[*h.function].name, 0), 0u) << h.where;
            }
        }
        EXPECT_EQ(functions, c.functions);
        EXPECT_EQ(hunks, c.hunks);
    }
}

TEST(FunctionOrder, NamedAsTheCommandLineNamesThem) {
    EXPECT_EQ(FunctionOrderNamed("size"), FunctionOrder::Change);
    EXPECT_EQ(FunctionOrderNamed("name"), FunctionOrder::Name);
    EXPECT_EQ(FunctionOrderNamed("address"), FunctionOrder::Address);
    EXPECT_EQ(FunctionOrderNamed("lines"), std::nullopt);
}

}  // namespace
}  // namespace ferlo::aligned
