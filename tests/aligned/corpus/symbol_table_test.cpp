// The names the corpus's truth gives C++ symbols.

#include "tests/aligned/corpus/symbol_table.h"

#include <gtest/gtest.h>

namespace ferlo::test {
namespace {

TEST(ShortName, NamesACppSymbolWithoutTypesParametersAndTags) {
    const struct {
        const char* symbol;
        const char* name;
    } cases[] = {
        {"main", "main"},
        {"_ZNK6Circle4areaEv", "Circle::area"},
        {"_Z10token_kindc", "token_kind"},
        {"_Z7sum_allIiET_RKSt6vectorIS0_SaIS0_EE", "sum_all<int>"},  // return type dropped
        {"_ZNK5Shape8describeB5cxx11Ev", "Shape::describe"},         // ABI tag dropped
        {"_ZN5StackIiE3popEv", "Stack<int>::pop"},
        {"_ZN5ShapeD1Ev", "Shape::~Shape"},
        {"_ZN5ShapeD0Ev", "Shape::~Shape[deleting]"},
        {"_ZN12_GLOBAL__N_13fooEi", "(anonymousnamespace)::foo"},
        {"_ZN3FooclEi", "Foo::operator()"},
        {"_ZnwyPv", "operatornew"},
        {"_Z3fooi.cold", "foo[clone.cold]"},
        {"_ZNSt6vectorIiSaIiEE9push_backERKi", "std::vector<int,std::allocator<int>>::push_back"},
        {"_Znot_a_symbol", "_Znot_a_symbol"},  // kept when it does not demangle
    };
    for (const auto& c : cases) EXPECT_EQ(ShortName(c.symbol), c.name) << c.symbol;
}

}  // namespace
}  // namespace ferlo::test
