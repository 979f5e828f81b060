/*
 * Loads and saves small XML store files and does the time arithmetic for request throttles. Read
 * checks existence and size, then hands the text to Parse, which checks the root name; a file that
 * fails the size or root check goes to SetAside. Write turns a tree into text and replaces the
 * file atomically. For throttles, IntervalTicks and UtcTicksNow supply values in the same 100 ns
 * ticks, which LeaveSeconds turns into a remaining wait. The functions keep no state of their own
 * between calls.
 */
#include "game/AppLogic/AccountStoreFile.h"

#include "game/Base/DateTimeValue.h"
#include "game/Base/TimeStamp.h"
#include "game/GameContent/Config/CommonConfig.h"
#include "game/Global/FileUtils.h"
#include "game/Global/GameContents.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/XMLParse/XML.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sys/stat.h>

namespace AppLogic::AccountStoreFile
{
namespace
{
// Leaves value untouched unless the whole text is a number that fits T. "12 " fails because
// parsing stops before the space, and "40000" fails for int16_t as out of range.
template<class T>
bool ParseWhole(const std::string& text, T& value)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes no '+', the platform's integer parser does.
    if (begin != end && *begin == '+')
        ++begin;
    T parsed{};
    const auto result = std::from_chars(begin, end, parsed);
    if (result.ec != std::errc() || result.ptr != end || begin == end)
        return false;
    value = parsed;
    return true;
}

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool EqualsIgnoreCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

XMLParse::XMLTagPtr Parse(const std::string& text, const char* rootName, const char* store)
{
    XMLParse::XMLTagPtr root = XMLParse::XML::parseAsXML(text);
    if (!root || !EqualsIgnoreCase(root->name, rootName))
    {
        LogModule::Warn("{0}: the file's root is \"{1}\", not \"{2}\"; nothing is read", store,
                        root ? root->name : std::string(), rootName);
        return nullptr;
    }
    return root;
}

XMLParse::XMLTagPtr Read(const std::string& path, const char* rootName, const char* store)
{
    if (path.empty() || !FileUtils::IsFileExist(path))
        return nullptr;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A failed size query, as for a directory, is treated like an oversized file. Exactly
    // kMaxStoreFileBytes is still accepted.
    if (error || size > static_cast<uintmax_t>(kMaxStoreFileBytes))
    {
        LogModule::Warn("{0}: {1} is no store file ({2} bytes)", store, path, error ? 0 : size);
        SetAside(path, store);
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened stays where it is, since nothing is known about its contents.
    if (!file)
    {
        LogModule::Warn("{0}: {1} cannot be opened", store, path);
        return nullptr;
    }
    std::string text(static_cast<size_t>(size), '\0');
    file.read(text.data(), static_cast<std::streamsize>(size));
    // The file may have shrunk since its size was taken; this drops the zero bytes that were never
    // filled.
    text.resize(static_cast<size_t>(file.gcount()));
    file.close();
    XMLParse::XMLTagPtr root = Parse(text, rootName, store);
    if (!root)
        SetAside(path, store);
    return root;
}

bool Write(const std::string& path, const XMLParse::XMLTag& root, const char* store)
{
    if (path.empty())
        return false;
    const std::string text = root.ToString();
    if (!FileUtils::WriteFileAtomically(path, text.data(), text.size()))
    {
        LogModule::Error("{0}: {1} could not be written", store, path);
        return false;
    }
    return true;
}

std::string SetAside(const std::string& path, const char* store)
{
    // Tries "x.unreadable", then "x.unreadable-2" and so on up to 1000, so earlier set-aside files
    // survive.
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        std::string aside = path + ".unreadable";
        if (attempt > 1)
            aside += "-" + std::to_string(attempt);
        // rename would silently replace an existing file, so a taken name is skipped. lstat also
        // sees a symbolic link whose target is gone.
        struct stat existing;
        if (::lstat(aside.c_str(), &existing) == 0)
            continue;
        if (std::rename(path.c_str(), aside.c_str()) != 0)
            break;
        LogModule::Warn("{0}: {1} cannot be read; it is kept as {2}", store, path, aside);
        return aside;
    }
    LogModule::Error("{0}: {1} cannot be read and cannot be set aside", store, path);
    return std::string();
}

void AddChild(XMLParse::XMLTag& parent, const char* name, const std::string& text)
{
    parent.AddChild(name, text);
}

std::optional<std::string> ChildText(const XMLParse::XMLTagPtr& parent, const char* name)
{
    if (!parent)
        return std::nullopt;
    const XMLParse::XMLTagPtr child = parent->inside(name);
    if (!child)
        return std::nullopt;
    // A child that is present but empty gives an empty string, which differs from no value at all.
    return child->content;
}

bool ParseInt64(const std::string& text, int64_t& value)
{
    return ParseWhole(text, value);
}

bool ParseInt32(const std::string& text, int32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseInt16(const std::string& text, int16_t& value)
{
    return ParseWhole(text, value);
}

bool ParseUInt32(const std::string& text, uint32_t& value)
{
    return ParseWhole(text, value);
}

bool ParseBool(const std::string& text, bool& value)
{
    if (EqualsIgnoreCase(text, "true"))
        value = true;
    else if (EqualsIgnoreCase(text, "false"))
        value = false;
    else
        return false;
    return true;
}

int64_t UtcTicksNow()
{
    const auto since = Base::TimeStamp::Now().time_since_epoch();
    // Nanoseconds divided by 100 are ticks since the Unix epoch; the constant moves them to the
    // epoch the stored times use.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100 + Base::kUnixEpochTicks;
}

int64_t IntervalTicks(const char* key)
{
    GameContents* contents = Singleton<GameContents>::Get();
    if (contents == nullptr || !contents->common)
        return 0;
    // Widened before multiplying: 300 seconds is already 3,000,000,000 ticks, too many for 32
    // bits.
    return static_cast<int64_t>(contents->common->GetNValue(key)) * 1000 * 10000;
}

// With an interval of 100,000,000 ticks (10 s) and a request 3 s ago, the expiry lies 70,000,000
// ticks ahead and the result is 7.
float LeaveSeconds(int64_t last, int64_t interval, int64_t now)
{
    if (interval <= 0)
        return 0.0f;
    // A garbled stored time may lie anywhere in the 64-bit range, so nothing here subtracts two
    // stored values: a time at or before now expires once the interval has passed, however far
    // back it lies, and one after now (a clock set back) waits one whole interval at most.
    int64_t left = interval;
    if (last <= now)
    {
        int64_t expiry = 0;
        // If the sum overflows, the expiry lies beyond any possible now, and left keeps the whole
        // interval.
        if (!__builtin_add_overflow(last, interval, &expiry))
        {
            if (expiry <= now)
                return 0.0f;
            left = std::min(interval, expiry - now);
        }
    }
    return static_cast<float>(static_cast<double>(static_cast<float>(left)) / 1000.0 / 10000.0);
}
// Without this, LeaveSeconds would report the full interval on every call until now reaches last.
// A time equal to now is not moved.
bool Reanchor(int64_t& last, int64_t now)
{
    if (last <= now)
        return false;
    last = now;
    return true;
}
} // namespace AppLogic::AccountStoreFile
