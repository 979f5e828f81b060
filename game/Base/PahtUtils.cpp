/*
 * Finds the folders the game may write to and builds file paths below them from outside names.
 * Each of the two folders is probed on first use and the outcome kept under a lock for the rest of
 * the run. PersistentPathOf encodes each name, joins it to the persistent folder and checks the
 * result, while CreatePrivateFolders makes the levels below a base. Failure is reported as an
 * empty text or false.
 */
#include "game/Base/PahtUtils.h"

#include "Platform/AppFolders/AppFolders.h"
#include "game/Global/PlatFormFunc.h"

#include <filesystem>
#include <mutex>
#include <optional>

namespace Base
{
namespace
{
constexpr const char* kPersistentProbe = "WriteTest";
constexpr const char* kTemporaryProbe = "WriteTestTemp";
constexpr const char* kAlertTitle = "Storage";
constexpr const char* kNoPersistentText = "No writable folder for the game's files was found; nothing can be saved.";
constexpr const char* kNoTemporaryText = "No writable folder for the game's caches was found; nothing can be cached.";

// The managed log asks from whichever thread logs first.
std::mutex s_Lock;
// No value means not probed yet, while an empty text means probed and nothing writable found. The
// difference keeps a failed search, and its message box, from repeating on each call.
std::optional<std::string> s_Persistent;
std::optional<std::string> s_Temporary;

std::string FolderOrEmpty(const char* folder)
{
    // Building a std::string from a null pointer is undefined, so a null folder becomes the empty
    // text, which the callers skip as a candidate.
    return folder ? std::string(folder) : std::string();
}
} // namespace

std::string PahtUtils::EnginePersistentDataPath()
{
    return FolderOrEmpty(OrvaneDocumentsDir());
}

std::string PahtUtils::EngineTemporaryCachePath()
{
    return FolderOrEmpty(OrvaneCachesDir());
}

bool PahtUtils::CheckWriteable(const std::string& path, const std::string& probe)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(path) / probe;
    // This test has to come first: create_directories returns false when the folder already
    // exists, so a probe left by an earlier run would look like a failure.
    if (std::filesystem::is_directory(folder, error))
        return true;
    return std::filesystem::create_directories(folder, error) && !error;
}

std::string PahtUtils::PersistentDataPath()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Persistent)
        return *s_Persistent;
    const std::string candidate = EnginePersistentDataPath();
    if (!candidate.empty() && CheckWriteable(candidate, kPersistentProbe))
        return *(s_Persistent = candidate);
    PlatFormFunc::MessageBox(kAlertTitle, kNoPersistentText);
    return *(s_Persistent = std::string());
}

std::string PahtUtils::TemporaryCachePath()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Temporary)
        return *s_Temporary;
    // Caches fall back to the persistent folder when their own cannot be used. The engine getter
    // is called instead of PersistentDataPath, which would lock s_Lock a second time on this
    // thread, and std::mutex is not recursive.
    for (const std::string& candidate : {EngineTemporaryCachePath(), EnginePersistentDataPath()})
    {
        if (!candidate.empty() && CheckWriteable(candidate, kTemporaryProbe))
            return *(s_Temporary = candidate);
    }
    PlatFormFunc::MessageBox(kAlertTitle, kNoTemporaryText);
    return *(s_Temporary = std::string());
}

void PahtUtils::ResetForTests()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    s_Persistent.reset();
    s_Temporary.reset();
}
} // namespace Base

// ---- Outside names as path components ----

namespace Base
{
namespace
{
bool NeedsEncoding(unsigned char c)
{
    // '%' is encoded as well, so that different names stay different: "a/b" becomes "a%2Fb", while
    // a name that already reads "a%2Fb" becomes "a%252Fb". Bytes from 0x80 up pass through, which
    // leaves UTF-8 names readable.
    return c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%';
}

void AppendEscape(std::string& out, unsigned char c)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    // High four bits first, so '/' (0x2F) gives "%2F". The unsigned type keeps the index within 0
    // to 15 for bytes above 0x7F.
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// True when path lies at or below base, both taken lexically.
bool StaysBelow(const std::filesystem::path& base, const std::filesystem::path& path)
{
    // Normalising resolves ".." in the text before comparing: "/a/b/../c" is compared as "/a/c".
    const std::filesystem::path normalBase = base.lexically_normal();
    const std::filesystem::path normalPath = path.lexically_normal();
    auto b = normalBase.begin();
    auto p = normalPath.begin();
    for (; b != normalBase.end(); ++b, ++p)
    {
        // A trailing separator leaves an empty last element in the base.
        if (b->empty())
            continue;
        // Whole components are compared, not characters, so "/data/app2" does not count as below
        // "/data/app".
        if (p == normalPath.end() || *p != *b)
            return false;
    }
    return true;
}
} // namespace

std::string PahtUtils::EncodeComponent(const std::string& name)
{
    // These two names contain no character that NeedsEncoding picks out, yet they would move
    // through the folder tree; they become "%2E" and "%2E%2E".
    if (name == "." || name == "..")
    {
        std::string out;
        for (size_t i = 0; i < name.size(); ++i)
            AppendEscape(out, '.');
        return out;
    }
    std::string out;
    out.reserve(name.size());
    for (const char ch : name)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (NeedsEncoding(c))
            AppendEscape(out, c);
        else
            out += ch;
    }
    return out;
}

std::string PahtUtils::PersistentPathOf(const std::vector<std::string>& names)
{
    const std::string base = PersistentDataPath();
    if (base.empty())
        return std::string();
    std::string path = base;
    for (const std::string& name : names)
        path += "/" + EncodeComponent(name);
    // Checks the joined path as a whole after encoding. The empty text returned here looks the
    // same to the caller as having no writable folder.
    if (!StaysBelow(base, path))
        return std::string();
    return path;
}

bool PahtUtils::IsPlainComponent(const std::string& name)
{
    // Refuses a name where EncodeComponent would rewrite it. ".." is refused anywhere, so "a..b"
    // fails too.
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos && name != ".";
}

bool PahtUtils::CreatePrivateFolders(const std::string& base, const std::string& path)
{
    namespace fs = std::filesystem;
    if (base.empty() || !StaysBelow(base, path))
        return false;
    const fs::path normalBase = fs::path(base).lexically_normal();
    const fs::path normalPath = fs::path(path).lexically_normal();
    std::error_code error;
    fs::path level = normalBase;
    auto it = normalPath.begin();
    // Skips as many elements of the path as the base has. StaysBelow has already shown them equal,
    // so the walk continues exactly at level.
    for (auto b = normalBase.begin(); b != normalBase.end(); ++b)
        if (!b->empty())
            ++it;
    for (; it != normalPath.end(); ++it)
    {
        if (it->empty())
            continue;
        level /= *it;
        if (fs::is_directory(level, error))
            continue;
        // create_directory also returns false when something else made the folder since the test
        // above; the second look accepts that case.
        if (!fs::create_directory(level, error) && !fs::is_directory(level, error))
            return false;
        // Replaces the mode with access for the owner alone. Levels that were already there are
        // skipped above and keep their permissions.
        fs::permissions(level, fs::perms::owner_all, fs::perm_options::replace, error);
        if (error)
            return false;
    }
    return true;
}
} // namespace Base
