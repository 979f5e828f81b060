#include "game/AppLogic/MainScene/Novel/NovelPageLayout.h"

#include "Runtime/Utilities/UTF8.h"
#include "game/Global/LogModule.h"

#include <algorithm>

namespace AppLogic::MainScene::Novel
{
namespace
{
bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The chapter cut at its characters: for character k, where it starts in UTF-16 units and in the
// bytes of the chapter's UTF-8 form. Both tables hold one more entry, the end.
class CharacterTable
{
public:
    explicit CharacterTable(std::u16string_view text)
    {
        m_Units.reserve(text.size() + 1);
        m_Bytes.reserve(text.size() + 1);
        m_Utf8.reserve(text.size());
        size_t i = 0;
        while (i < text.size())
        {
            m_Units.push_back(static_cast<uint32_t>(i));
            m_Bytes.push_back(static_cast<uint32_t>(m_Utf8.size()));
            // A lone surrogate reads as U+FFFD.
            char32_t code = IsHighSurrogate(text[i]) || IsLowSurrogate(text[i]) ? 0xFFFD : text[i];
            size_t width = 1;
            if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            {
                code = 0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
                width = 2;
            }
            AppendUTF8(m_Utf8, code);
            i += width;
        }
        m_Units.push_back(static_cast<uint32_t>(text.size()));
        m_Bytes.push_back(static_cast<uint32_t>(m_Utf8.size()));
    }

    size_t Count() const { return m_Units.size() - 1; }
    int32_t UnitOf(size_t character) const { return static_cast<int32_t>(m_Units[character]); }
    // The character that holds a unit index (the pair's first character for its second unit).
    size_t CharacterAtUnit(uint32_t unit) const
    {
        const auto it = std::upper_bound(m_Units.begin(), m_Units.end(), unit);
        return static_cast<size_t>(it - m_Units.begin()) - 1;
    }
    std::string_view Slice(size_t begin, size_t end) const
    {
        return std::string_view(m_Utf8).substr(m_Bytes[begin], m_Bytes[end] - m_Bytes[begin]);
    }

private:
    std::vector<uint32_t> m_Units;
    std::vector<uint32_t> m_Bytes;
    std::string m_Utf8;
};

class Fitter
{
public:
    Fitter(const CharacterTable& table, const PageFits& fits, int64_t& measurements)
        : m_Table(table), m_Fits(fits), m_Measurements(measurements)
    {
    }

    // The end of the page that begins at character `begin`: the longest run that fits, at least
    // one character. A guess of the run's length (0 for none) is checked first and, when right,
    // costs two measurements.
    size_t PageEnd(size_t begin, size_t limit, size_t guess = 0) const
    {
        const size_t most = limit - begin;
        auto test = [&](size_t n) { return Fits(begin, begin + n); };
        size_t good = 0;
        size_t bad = most + 1;
        if (guess >= 1 && guess <= most)
        {
            if (!test(guess))
                bad = guess;
            else if (guess == most || !test(guess + 1))
                return begin + guess;
            else
                good = guess + 1;
        }
        return begin + std::max<size_t>(LongestFitting(good, bad, most, test), 1);
    }

    // The start of the page that ends before character `end`: the longest run that fits, at
    // least one character.
    size_t PageStart(size_t end) const
    {
        const size_t length = LongestFitting(0, end + 1, end, [&](size_t n) { return Fits(end - n, end); });
        return end - std::max<size_t>(length, 1);
    }

private:
    bool Fits(size_t begin, size_t end) const
    {
        ++m_Measurements;
        return m_Fits(m_Table.Slice(begin, end));
    }

    // The largest n in [0, most] with fitsLength(n) true, for a test that is true up to some
    // length and false beyond it, given a length known to fit (good, 0 for none) and one known
    // not to (bad, most + 1 for none); 0 when even one character does not fit. Without a known
    // bad length it gallops up from good first, so a page costs measurements logarithmic in its
    // own length, not the chapter's.
    template<class Test>
    static size_t LongestFitting(size_t good, size_t bad, size_t most, const Test& fitsLength)
    {
        if (most == 0)
            return 0;
        if (bad > most)
        {
            size_t step = 1;
            while (true)
            {
                const size_t probe = std::min(good + step, most);
                if (!fitsLength(probe))
                {
                    bad = probe;
                    break;
                }
                good = probe;
                if (good == most)
                    return good;
                step *= 2;
            }
        }
        while (bad - good > 1)
        {
            const size_t mid = good + (bad - good) / 2;
            if (fitsLength(mid))
                good = mid;
            else
                bad = mid;
        }
        return good;
    }

    const CharacterTable& m_Table;
    const PageFits& m_Fits;
    int64_t& m_Measurements;
};
constexpr size_t kFirstGuessWindow = 512;
// Characters a guess looks at beyond the last page's length.
constexpr size_t kGuessMargin = 64;

size_t FirstPageGuess(const CharacterTable& table, const PageEndGuess& guess, size_t count)
{
    const size_t windowEnd = std::min(count, kFirstGuessWindow * 2);
    const size_t units = guess(table.Slice(0, windowEnd));
    return std::min(windowEnd,
                    table.CharacterAtUnit(static_cast<uint32_t>(std::min<size_t>(units, table.UnitOf(count)))));
}
} // namespace

ChapterLayout LayoutChapterPages(std::u16string_view text, int64_t beginIndex, const PageFits& fits,
                                 const PageEndGuess& guess)
{
    ChapterLayout layout;
    if (text.empty())
        return layout;
    if (text.size() > kMaxChapterUnits)
    {
        LogModule::Warn("NovelPageLayout: a chapter of {0} units is refused", static_cast<int64_t>(text.size()));
        return layout;
    }
    layout.chapterLength = static_cast<int32_t>(text.size());
    if (beginIndex < 0 || beginIndex >= static_cast<int64_t>(text.size()))
        beginIndex = 0;

    const CharacterTable table(text);
    const Fitter fitter(table, fits, layout.measurements);
    const size_t count = table.Count();
    const size_t begin = table.CharacterAtUnit(static_cast<uint32_t>(beginIndex));
    layout.hasTextBefore = begin > 0;

    // Forward from the stored position to the end. A guess looks at a window a little longer
    // than the last page (pages of one chapter and font differ by a few lines); when the whole
    // window would fit, the page runs past it and the guess looks again at twice as much.
    size_t lastLength = 0;
    for (size_t start = begin; start < count;)
    {
        size_t guessed = 0;
        if (guess)
        {
            size_t window = start == begin ? 2 * kFirstGuessWindow : lastLength + lastLength / 8 + kGuessMargin;
            while (true)
            {
                const size_t windowEnd = std::min(count, start + window);
                const size_t units = guess(table.Slice(start, windowEnd));
                const size_t guessedEnd =
                    std::min(windowEnd, table.CharacterAtUnit(static_cast<uint32_t>(
                                            std::min<size_t>(table.UnitOf(start) + units, text.size()))));
                guessed = guessedEnd > start ? guessedEnd - start : 0;
                if (guessedEnd < windowEnd || windowEnd == count)
                    break;
                window *= 2;
            }
        }
        const size_t end = fitter.PageEnd(start, count, guessed);
        lastLength = end - start;
        layout.pages.push_back({std::string(table.Slice(start, end)), table.UnitOf(start)});
        start = end;
    }
    if (begin == 0)
        return layout;

    // Backward from the stored position; what is left at the chapter's start is replaced by a
    // full first page.
    std::vector<ChapterPageInfo> before;
    size_t end = begin;
    while (true)
    {
        const size_t start = fitter.PageStart(end);
        if (start == 0)
            break;
        before.push_back({std::string(table.Slice(start, end)), table.UnitOf(start)});
        end = start;
    }
    const size_t firstEnd = fitter.PageEnd(0, count, guess ? FirstPageGuess(table, guess, count) : 0);
    before.push_back({std::string(table.Slice(0, firstEnd)), 0});
    std::reverse(before.begin(), before.end());
    layout.currentPage = static_cast<int32_t>(before.size());
    layout.pages.insert(layout.pages.begin(), std::make_move_iterator(before.begin()),
                        std::make_move_iterator(before.end()));
    return layout;
}

ChapterLayout LayoutChapterPages(std::string_view utf8Text, int64_t beginIndex, const PageFits& fits,
                                 const PageEndGuess& guess)
{
    if (utf8Text.size() > kMaxChapterUnits * 3)
    {
        LogModule::Warn("NovelPageLayout: a chapter of {0} bytes is refused", static_cast<int64_t>(utf8Text.size()));
        return {};
    }
    return LayoutChapterPages(std::u16string_view(UTF8ToUTF16Units(utf8Text)), beginIndex, fits, guess);
}
} // namespace AppLogic::MainScene::Novel
