/*
 * Joins, splits and compares paths purely as text: nothing here asks the file system or resolves
 * "." and ".." components. FindExtensionDot and DeleteLastComponent hold the rules that the public
 * functions around them share. The examples below write the separator as "/".
 */
#include "Runtime/Utilities/PathNameUtility.h"

#include "Runtime/Utilities/Word.h"

#include <cstring>

// Leaves one separator at the joint: "a" with "b", "a/" with "b" and "a/" with "/b" all give
// "a/b". If either side is empty, the other comes back unchanged, with no separator added.
std::string AppendPathName(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == kPathNameSeparator;
    const bool bSlash = b.front() == kPathNameSeparator;
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    result += a;
    if (aSlash && bSlash)
        result.append(b, 1, std::string::npos);
    else
    {
        if (!aSlash && !bSlash)
            result += kPathNameSeparator;
        result += b;
    }
    return result;
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    std::string result;
    result.reserve(path.size() + extension.size() + 1);
    result += path;
    // The dot is added here, so the extension is passed without one.
    result += '.';
    result += extension;
    return result;
}

namespace
{
// Position of the extension dot, or npos when the last component has none.
size_t FindExtensionDot(const std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return std::string::npos;
    // A separator behind the last dot means the dot belongs to a directory: "v1.2/readme" has no
    // extension.
    size_t slash = path.find(kPathNameSeparator, dot);
    return slash == std::string::npos ? dot : std::string::npos;
}
} // namespace

std::string GetPathNameExtension(const std::string& path)
{
    size_t dot = FindExtensionDot(path);
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string DeletePathNameExtension(const std::string& path)
{
    size_t dot = FindExtensionDot(path);
    return dot == std::string::npos ? path : path.substr(0, dot);
}

std::string GetLastPathNameComponent(const std::string& path)
{
    // The inner call returns a pointer into path, so the characters are copied into a string of
    // their own.
    return std::string(GetLastPathNameComponent(path.c_str(), path.size()));
}

// Scans backwards and returns a pointer into text, valid only as long as text is. After a trailing
// separator it points at text + length, an empty component.
const char* GetLastPathNameComponent(const char* text, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (text[i - 1] == kPathNameSeparator)
            return text + i;
    }
    return text;
}

std::string DeleteFirstPathNameComponent(const std::string& path)
{
    size_t slash = path.find(kPathNameSeparator);
    // Without a separator the whole path is the first component, so nothing remains.
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

namespace
{
std::string DeleteLastComponent(const std::string& path, const char* separators)
{
    // Trailing separators are ignored, then the component and the separators before it are cut:
    // for "a//b/" last is 3, separator 2 and keep 0, which leaves "a".
    size_t last = path.find_last_not_of(separators);
    if (last == std::string::npos)
        return std::string();
    size_t separator = path.find_last_of(separators, last);
    if (separator == std::string::npos)
        return std::string();
    size_t keep = path.find_last_not_of(separators, separator);
    // Only separators stand before the component, as in "/a", so the root is returned instead of
    // an empty string.
    if (keep == std::string::npos)
        return std::string(1, kPathNameSeparator);
    return path.substr(0, keep + 1);
}
} // namespace

std::string DeleteLastPathNameComponent(const std::string& path)
{
    const char separators[] = {kPathNameSeparator, '\0'};
    return DeleteLastComponent(path, separators);
}

std::string DeleteLastPathNameComponentWithAnySlash(const std::string& path)
{
    const char separators[] = {kPathNameSeparator, kPlatformPathNameSeparator, '\0'};
    return DeleteLastComponent(path, separators);
}

std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator)
{
    std::vector<std::string> components;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The end counts as a separator, so the last component is stored too, and it is tested
        // first so that text[length] is not read. Empty components are skipped: "a//b" gives "a"
        // and "b".
        if (i == length || text[i] == separator)
        {
            if (i > start)
                components.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return components;
}

std::string StandardizePathName(const std::string& path)
{
    // Drops a single leading separator, so "/a/b" becomes "a/b"; a path that starts with two, or
    // is just one, stays as it is.
    if (path.size() > 1 && path[0] == kPathNameSeparator && path[1] != kPathNameSeparator)
        return path.substr(1);
    return path;
}

void ConvertSeparatorsToOrvane(char* text)
{
    if (text == nullptr)
        return;
    for (; *text != '\0'; ++text)
    {
        if (*text == '\\')
            *text = kPathNameSeparator;
    }
}

void ConvertSeparatorsToOrvane(std::string& text)
{
    for (char& c : text)
    {
        if (c == '\\')
            c = kPathNameSeparator;
    }
}

void ConvertSeparatorsToPlatform(std::string&)
{
    // The platform separator is the engine's.
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool onlyAtStart)
{
    // A prefix shorter than the length it is given with ends at its terminator; skipping
    // prefixLength characters regardless would run past the end of a short path.
    const size_t length = strnlen(prefix, prefixLength);
    const char* at = path;
    if (onlyAtStart)
    {
        // strnlen confirms that path has enough characters for memcmp without walking a long path
        // to its end.
        if (strnlen(path, length) == length && std::memcmp(path, prefix, length) == 0)
            at = path + length;
    }
    else
    {
        // strstr needs a terminated needle, and prefix may go on beyond prefixLength. Whatever
        // stands before the first match is skipped along with it.
        const std::string needle(prefix, length);
        const char* found = std::strstr(path, needle.c_str());
        if (found != nullptr)
            at = found + length;
    }
    // Also runs when the prefix was not found, so leading separators are skipped in either case.
    while (*at == kPathNameSeparator)
        ++at;
    return at;
}

bool StartsWithPath(const std::string& path, const std::string& prefix)
{
    const size_t n = prefix.size();
    if (n == 0)
        return true;
    if (path.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        if (ToLower(path[i]) != ToLower(prefix[i]))
            return false;
    }
    // The match must end at a component boundary: "Data/Tex" accepts "data/tex/a" but not
    // "Data/Texture". A prefix that ends in a separator brings the boundary with it.
    return path.size() == n || path[n] == kPathNameSeparator || prefix[n - 1] == kPathNameSeparator;
}
