#include "engine/aligned/result/function_order.h"

#include <algorithm>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

namespace ferlo::aligned {
namespace {

struct OrderName {
    std::string_view name;
    FunctionOrder order;
};
constexpr OrderName kOrderNames[] = {
    {"size", FunctionOrder::Change},
    {"name", FunctionOrder::Name},
    {"address", FunctionOrder::Address},
};

// Similarity's scale for ordering: fine enough to tell one line in a million apart.
constexpr std::uint32_t kSimilarityScale = 1'000'000;

std::uint64_t Start(const FunctionChange& f) {
    return f.va1 ? *f.va1 : f.va2.value_or(0);
}

// Ascending in "how much changed" order: the most changed is the least.
auto ChangeKey(const FunctionChange& f) {
    const std::size_t tier =
        f.score.change ? static_cast<std::size_t>(*f.score.change) : std::size_t{99};
    return std::tuple(tier, ~f.score.linesChanged, f.score.Similarity(kSimilarityScale), Start(f));
}

bool Before(const FunctionChange& a, const FunctionChange& b, FunctionOrder order) {
    switch (order) {
        case FunctionOrder::Change:
            return ChangeKey(a) < ChangeKey(b);
        case FunctionOrder::Name:
            return std::pair(std::string_view(a.name), Start(a)) <
                   std::pair(std::string_view(b.name), Start(b));
        case FunctionOrder::Address:
            break;
    }
    return Start(a) < Start(b);
}

}  // namespace

std::optional<FunctionOrder> FunctionOrderNamed(std::string_view name) {
    for (const OrderName& o : kOrderNames)
        if (o.name == name) return o.order;
    return std::nullopt;
}

void OrderFunctions(AlignedResult& result, FunctionOrder order) {
    const std::size_t count = result.functions.size();
    std::vector<std::uint32_t> byOrder(count);  // the old index of each new place
    std::iota(byOrder.begin(), byOrder.end(), 0u);
    std::stable_sort(byOrder.begin(), byOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        return Before(result.functions[a], result.functions[b], order);
    });
    std::vector<std::uint32_t> place(count);  // the new place of each old index
    for (std::uint32_t k = 0; k < count; ++k) place[byOrder[k]] = k;

    // The hunks by their function's new place, those of none behind, each group as it came.
    std::vector<std::size_t> groupStart(count + 2, 0);
    for (const AlignedHunk& h : result.hunks)
        ++groupStart[(h.function ? place[*h.function] : count) + 1];
    std::partial_sum(groupStart.begin(), groupStart.end(), groupStart.begin());
    // Moved once each into their places: made empty first, a large result's hunks would be
    // built twice.
    std::vector<std::size_t> from(result.hunks.size());  // the old index of each new place
    for (std::size_t k = 0; k < result.hunks.size(); ++k) {
        AlignedHunk& h = result.hunks[k];
        const std::size_t group = h.function ? place[*h.function] : count;
        if (h.function) h.function = place[*h.function];
        from[groupStart[group]++] = k;
    }
    std::vector<AlignedHunk> hunks;
    hunks.reserve(from.size());
    for (const std::size_t k : from) hunks.push_back(std::move(result.hunks[k]));
    result.hunks = std::move(hunks);

    std::vector<FunctionChange> functions;
    functions.reserve(count);
    for (const std::uint32_t old : byOrder) functions.push_back(std::move(result.functions[old]));
    result.functions = std::move(functions);
}

}  // namespace ferlo::aligned
