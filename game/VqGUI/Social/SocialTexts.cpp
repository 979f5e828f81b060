/*
 * Expands the numbered placeholders of a format in one pass from left to right, copying through
 * whatever is not a complete placeholder with an argument to fill it.
 */
#include "game/VqGUI/Social/SocialTexts.h"

#include <cstdint>

namespace VqGUI::Social
{
std::string FillFormat(const std::string& format, const std::vector<std::string>& args)
{
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size())
    {
        const char c = format[i];
        if (c == '{')
        {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            // The limit of j - i < 4 takes at most three digits, so index cannot pass 999.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 4)
            {
                index = index * 10 + static_cast<size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            bool pad = false;
            // j is at most format.size() here, a position compare accepts, so a format ending in
            // digits does not throw.
            if (digits && format.compare(j, 3, ":D2") == 0)
            {
                pad = true;
                j += 3;
            }
            if (digits && j < format.size() && format[j] == '}' && index < args.size())
            {
                const std::string& value = args[index];
                // With "{0:D2}" the value "7" becomes "07", while "123" stays whole.
                if (pad && value.size() < 2)
                    out.append(2 - value.size(), '0');
                out.append(value);
                i = j + 1;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}
} // namespace VqGUI::Social
