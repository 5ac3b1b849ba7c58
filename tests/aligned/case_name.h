#pragma once
// Test names from a case table's `name` column: anything but letters and digits becomes '_'.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace ferlo::aligned {

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    std::string name = param.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

}  // namespace ferlo::aligned
