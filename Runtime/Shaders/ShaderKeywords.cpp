/*
 * Hands out numbers for keyword texts and converts between space-separated texts, name lists and
 * bit sets. One shared map from text to number backs it all; Create fills it and, like
 * GetKeywordName, builds it on first use. Parsing a text into a set goes through Create, so merely
 * reading an unknown word registers it. The way back looks up a name for each set bit, then sorts
 * and joins the names.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>

namespace
{
// Orders keys by their characters, not their addresses, so a lookup with a caller's temporary text
// finds the registry's own copy.
struct KeywordNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using KeywordMap =
    std::map<const char*, int, KeywordNameLess, stl_allocator<std::pair<const char* const, int>, kMemShader>>;

// Null until first use. The map owns its key texts as separate allocations, and entries are never
// removed singly, so the numbers in use run from 0 to size - 1 without gaps.
KeywordMap* s_KeywordMap = nullptr;

// Registered in this order, so with these numbers: shaders and materials rely on them.
const char* const kBuiltinShaderKeywords[] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_OFF",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_NATIVE",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_OFF",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_OFF",
    "DIRLIGHTMAP_COMBINED",
    "DIRLIGHTMAP_SEPARATE",
    "DYNAMICLIGHTMAP_OFF",
    "DYNAMICLIGHTMAP_ON",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "HDR_LIGHT_PREPASS_ON",
    "ENABLE_LOD_FADE",
    "ORVANE_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "ETC1_EXTERNAL_ALPHA",
};
static_assert(std::size(kBuiltinShaderKeywords) == 32, "the 32 built-in keywords");

enum
{
    kKeywordStackBufferLength = 1983
};

void ReportTooManyKeywords(const char* keyword)
{
    std::string message = Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou "
                                 "will have to delete some shaders or make them use less keywords.\nKeywords used "
                                 "in project now:",
                                 static_cast<int>(ShaderKeywordSet::kMaxShaderKeywords), keyword);
    for (const auto& entry : *s_KeywordMap)
    {
        message += ' ';
        message += entry.first;
    }
    // The repeat filter keeps it to one entry per text: the list no longer changes.
    LogRepeatingStringWithFlags(message, kLogModeError);
}

// Cuts the text in place, so it needs a writable buffer of length + 1 bytes: the loop runs on to i
// == length, where the last piece gets its terminator. For "A  B", i = 1 yields "A", i = 2 finds
// an empty piece (start is 2) and i = 4 yields "B".
void SetKeywordPieces(char* text, size_t length, ShaderKeywordSet& out)
{
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The bound is tested first because the byte at length has not been set by the callers.
        if (i < length && text[i] != ' ')
            continue;
        if (i > start)
        {
            text[i] = '\0';
            out.Enable(keywords::Create(text + start));
        }
        start = i + 1;
    }
}
} // namespace

namespace keywords
{
void Initialize()
{
    if (s_KeywordMap != nullptr)
        return;
    // The pointer must be set before the loop: Create calls Initialize while it is null, and the
    // two would recurse without end.
    s_KeywordMap = ORVANE_NEW(KeywordMap, kMemShader)();
    for (const char* keyword : kBuiltinShaderKeywords)
        Create(keyword);
}

void Cleanup()
{
    if (s_KeywordMap == nullptr)
        return;
    // The map knows its keys only as pointers and would not free the texts, so they go first,
    // while the entries can still be walked.
    for (const auto& entry : *s_KeywordMap)
        ORVANE_FREE(kMemShader, const_cast<char*>(entry.first));
    ORVANE_DELETE(s_KeywordMap, kMemShader);
}

int Create(const char* keyword)
{
    if (s_KeywordMap == nullptr)
        Initialize();
    auto found = s_KeywordMap->find(keyword);
    if (found != s_KeywordMap->end())
        return found->second;
    // The size before insertion is the new number: with just the 32 built-in keywords present, the
    // next text gets 32.
    const int count = static_cast<int>(s_KeywordMap->size());
    if (count >= ShaderKeywordSet::kMaxShaderKeywords)
    {
        ReportTooManyKeywords(keyword);
        return ShaderKeywordSet::kMaxShaderKeywords - 1;
    }
    const size_t length = std::strlen(keyword);
    // The key must outlive the caller's text, which may be a buffer that StringToKeywordSet is
    // about to drop.
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, keyword, length + 1);
    s_KeywordMap->emplace(copy, count);
    return count;
}

const char* GetKeywordName(int keyword)
{
    if (s_KeywordMap == nullptr)
        Initialize();
    // The map is ordered by text, so finding a number means walking the entries. The returned
    // pointer is the registry's own copy and dies with Cleanup.
    for (const auto& entry : *s_KeywordMap)
    {
        if (entry.second == keyword)
            return entry.first;
    }
    return "";
}

void StringToKeywordSet(const std::string& text, ShaderKeywordSet& out)
{
    out.Reset();
    const size_t length = text.size();
    if (length <= kKeywordStackBufferLength)
    {
        char buffer[kKeywordStackBufferLength + 1];
        std::memcpy(buffer, text.data(), length);
        SetKeywordPieces(buffer, length, out);
        return;
    }
    char* buffer = static_cast<char*>(ORVANE_MALLOC(kMemTempAlloc, length + 1));
    std::memcpy(buffer, text.data(), length);
    SetKeywordPieces(buffer, length, out);
    ORVANE_FREE(kMemTempAlloc, buffer);
}

void KeywordSetToKeywordNames(const ShaderKeywordSet& set, std::vector<std::string>& out)
{
    out.clear();
    out.reserve(static_cast<size_t>(set.CountEnabled()));
    for (int k = 0; k < ShaderKeywordSet::kMaxShaderKeywords; ++k)
    {
        if (set.IsEnabled(k))
            out.emplace_back(GetKeywordName(k));
    }
    // Bits come out in registration order, which depends on what was loaded first; sorting makes
    // equal sets of names give equal lists.
    std::sort(out.begin(), out.end());
}

void KeywordSetToString(const ShaderKeywordSet& set, std::string& out)
{
    std::vector<std::string> names;
    KeywordSetToKeywordNames(set, names);
    KeywordSetToStringDontSort(names, out);
}

void KeywordNamesToString(const std::vector<std::string>& names, std::string& out)
{
    std::vector<std::string> sorted(names);
    std::sort(sorted.begin(), sorted.end());
    KeywordSetToStringDontSort(sorted, out);
}

void KeywordSetToStringDontSort(const std::vector<std::string>& names, std::string& out)
{
    out.clear();
    size_t length = 0;
    // Counts one separator per name, one more than is written: "A" and "BC" reserve 5 for the 4
    // characters of "A BC".
    for (const std::string& name : names)
        length += name.size() + 1;
    out.reserve(length);
    for (size_t i = 0; i < names.size(); ++i)
    {
        if (i != 0)
            out += ' ';
        out += names[i];
    }
}
} // namespace keywords
