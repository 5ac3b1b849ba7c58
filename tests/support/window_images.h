#pragma once
// What the window tests of both areas (the Qt view and the window core) compare: option.ini
// texts and two small PE images.

#include <cstdint>
#include <vector>

namespace ferlo::test {

// option.ini texts: the compare range (all sections or one) with the automatic check off.
extern const char* const kAllSections;
extern const char* const kSingleSection;

// A PE32 image with two code sections, ".text" and ".data"; a variant other than 0 changes
// one instruction's immediate in that section.
std::vector<std::uint8_t> TwoSectionImage(std::uint8_t textVariant, std::uint8_t dataVariant);
// TwoSectionImage(textVariant, 0) with ".data" one page further: its VA differs.
std::vector<std::uint8_t> MovedDataImage(std::uint8_t textVariant);
// The same layout as a PE32+ image.
std::vector<std::uint8_t> TwoSectionImage64();

}  // namespace ferlo::test
