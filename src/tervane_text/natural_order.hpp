#pragma once
// The order people expect of names with numbers in them: letters without regard to case, runs
// of ASCII digits by their value ("1.9" before "1.20.1", "a2" before "a10").
//
//   std::ranges::sort(names, [](auto& a, auto& b) { return tervane_text::natural_compare(a, b) < 0; });

#include <compare>
#include <string_view>

namespace tervane_text {

// Walks both texts character by character: two digit runs compare by their unsigned 64-bit
// value (a run too large to fit counts as 0; equal values go on after both runs, so "a01" and
// "a1" do not differ there); other characters compare by their full Unicode lower case. A text
// that runs out first orders first. Invalid UTF-8 bytes compare as themselves.
std::weak_ordering natural_compare(std::string_view a, std::string_view b);

}  // namespace tervane_text
