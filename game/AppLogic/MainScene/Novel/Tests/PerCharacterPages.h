// The plain pagination the reader's pages must equal, whatever search finds them.
#pragma once

#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"

#include <string>
#include <vector>

namespace NovelPagesTesting
{
using AppLogic::MainScene::Novel::ChapterPageInfo;
using AppLogic::MainScene::Novel::PageFits;

// The reference: one character appended (or prepended) and measured at a time. Characters are
// code points, so a pair is never split.
inline std::vector<ChapterPageInfo> PerCharacterPages(const std::u16string& text, int64_t begin, const PageFits& fits,
                                                      int32_t& currentPage)
{
    std::vector<std::u16string> chars;
    std::vector<int32_t> at;
    for (size_t i = 0; i < text.size();)
    {
        const size_t w = (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] <= 0xDFFF)
                             ? 2
                             : 1;
        chars.push_back(text.substr(i, w));
        at.push_back(static_cast<int32_t>(i));
        i += w;
    }
    if (begin < 0 || begin >= static_cast<int64_t>(text.size()))
        begin = 0;
    size_t b = 0;
    while (b < at.size() && at[b] < begin)
        ++b;
    if (b < at.size() && at[b] > begin)
        --b;
    std::vector<ChapterPageInfo> pages;
    std::u16string buffer;
    int32_t pageBegin = at.empty() ? 0 : at[b];
    for (size_t k = b; k < chars.size(); ++k)
    {
        if (!fits(UTF16UnitsToUTF8(buffer + chars[k])))
        {
            pages.push_back({UTF16UnitsToUTF8(buffer), pageBegin});
            pageBegin = at[k];
            buffer = chars[k];
            continue;
        }
        buffer += chars[k];
    }
    pages.push_back({UTF16UnitsToUTF8(buffer), pageBegin});
    currentPage = 0;
    if (b == 0)
        return pages;
    buffer.clear();
    for (size_t j = b; j-- > 0;)
    {
        if (!fits(UTF16UnitsToUTF8(chars[j] + buffer)))
        {
            pages.insert(pages.begin(), {UTF16UnitsToUTF8(buffer), at[j + 1]});
            ++currentPage;
            buffer = chars[j];
            continue;
        }
        buffer = chars[j] + buffer;
    }
    ++currentPage;
    std::u16string first;
    for (const auto& c : chars)
    {
        if (!fits(UTF16UnitsToUTF8(first + c)))
            break;
        first += c;
    }
    pages.insert(pages.begin(), {UTF16UnitsToUTF8(first), 0});
    return pages;
}
} // namespace NovelPagesTesting
