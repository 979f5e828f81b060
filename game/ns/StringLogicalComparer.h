// Natural order of texts: digit runs compare by their value ("x2" before "x10"), letters
// without case, digits before other characters, texts starting with neither first.
#pragma once

#include <any>
#include <cstddef>
#include <string>
#include <string_view>

namespace ns
{
class StringLogicalComparer
{
public:
    // −1, 0 or 1; a null text (nullptr) sorts first.
    static int Compare(const std::string* s1, const std::string* s2);
    static int Compare(const std::string& s1, const std::string& s2) { return Compare(&s1, &s2); }
    // The digit runs starting at i1 and i2; both positions end on their run's last digit.
    static int CompareNum(std::u16string_view s1, size_t& i1, std::u16string_view s2, size_t& i2);
    // Where the run starting at start ends, and where its significant digits begin.
    static void ScanNumEnd(std::u16string_view s, size_t start, size_t& end, size_t& significantStart);
};

// The comparer of objects: two texts in natural order, anything else −1.
class NumericComparer
{
public:
    int Compare(const std::any& x, const std::any& y) const;
};
} // namespace ns
