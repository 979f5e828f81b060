/*
 * Reads a typed key/value store from a line-based text file on construction, serves it from a map
 * in memory and writes the whole map back on request. Loading goes through Parse and saving
 * through Serialize, so the two must change together: a file that Parse refuses is moved aside and
 * its values vanish from the store. Setters and deletions only change the map and mark it dirty
 * under m_Lock. Synchronize takes a text snapshot under that lock and then does the disk work
 * holding m_WriteLock alone, so readers and setters do not wait for the disk.
 */
#include "Platform/UserDefaults/UserDefaults.h"
#include "Platform/StateFolder/StateFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Compared byte for byte, line feed included. Any change here makes existing files unreadable to
// Parse.
const char kHeader[] = "orvane-preferences 1\n";

// Files larger than this are not preferences: refused rather than read into memory.
constexpr size_t kMaxFileSize = 64u * 1024u * 1024u;

// Keeps raw tabs and line feeds out of keys and texts, which lets Parse find the separators before
// it unescapes anything. Other bytes pass through unchanged.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text)
    {
        switch (c)
        {
        // Without this case a text holding a backslash followed by the letter n would come back as
        // a line feed.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
            break;
        }
    }
}

bool Unescape(const char* begin, const char* end, std::string& out)
{
    out.clear();
    for (const char* p = begin; p < end; ++p)
    {
        if (*p != '\\')
        {
            out += *p;
            continue;
        }
        // A backslash in last place has no escape letter. Reading on would take the separator
        // after the range for one.
        if (++p == end)
            return false;
        switch (*p)
        {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return false;
        }
    }
    return true;
}

bool ParseInt(const std::string& text, int32_t& value)
{
    // The longest 32-bit value, -2147483648, has 11 characters.
    if (text.empty() || text.size() > 11)
        return false;
    char* end = nullptr;
    // strtoll sets errno only on failure, so an older error left in it would refuse a good number.
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // The end test refuses trailing characters, and the range test catches what fits 11 characters
    // but not 32 bits, such as 99999999999.
    if (errno != 0 || end != text.c_str() + text.size() || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

// errno is not consulted: strtof may report a range error for a subnormal number, and a float that
// Serialize wrote would then make the whole file unreadable.
bool ParseFloat(const std::string& text, float& value)
{
    if (text.empty() || text.size() > 64)
        return false;
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

bool WriteAll(int fd, const std::string& data)
{
    size_t written = 0;
    while (written < data.size())
    {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero counts as failure too, since retrying without progress could loop
        // forever.
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// For /a/b/preferences this makes /a and then /a/b; the search starts at 1 to skip the root slash.
// Results are ignored because a folder that already exists also reports an error, and a real
// failure shows when the temporary file cannot be opened.
void CreateParentFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0700);
}

// The pointer has no protection of its own: callers hold gStandardLock while they use it.
std::unique_ptr<UserDefaults>& StandardInstance()
{
    static std::unique_ptr<UserDefaults> s_Standard;
    return s_Standard;
}
std::mutex gStandardLock;
} // namespace

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path))
{
    FILE* file = std::fopen(m_Path.c_str(), "rb");
    if (file == nullptr)
    {
        // Only a file that is not there is an empty store. One that exists but cannot be opened
        // (no permission, a link loop) still holds someone's values: it is unreadable, not new.
        if (errno == ENOENT || m_Path.empty())
            return;
        m_LoadedCleanly = false;
        SetUnreadableFileAside();
        return;
    }
    std::string data;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        data.append(buffer, n);
        if (data.size() > kMaxFileSize)
            break;
    }
    // A read that stopped on an error saw only part of the file, and a part cut at a line end
    // parses: taking it would drop the rest at the next write.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    Store parsed;
    if (!readError && data.size() <= kMaxFileSize && Parse(data.data(), data.size(), parsed))
    {
        // Parse fills a local store, so the entries read before a bad line never reach m_Store.
        // The dirty flag stays false, and a Synchronize without changes writes nothing.
        m_Store.swap(parsed);
        return;
    }
    m_LoadedCleanly = false;
    SetUnreadableFileAside();
}

void UserDefaults::SetUnreadableFileAside()
{
    // The bad file may still hold what a person wants back: it is renamed, under a name no
    // earlier bad file holds, before the store starts empty and a later write replaces it.
    m_KeepFile = true;
    for (int attempt = 1; attempt <= 1000; ++attempt)
    {
        std::string aside = m_Path + ".unreadable";
        if (attempt > 1)
            aside += "-" + std::to_string(attempt);
        struct stat existing;
        // lstat also sees a link whose target is missing or loops. stat would fail on it, and the
        // rename below would then replace it.
        if (::lstat(aside.c_str(), &existing) == 0)
            continue;
        if (::rename(m_Path.c_str(), aside.c_str()) != 0)
            break;
        m_SetAsidePath = aside;
        // The path is free again, so Synchronize may write there.
        m_KeepFile = false;
        std::fprintf(stderr, "Preferences: %s cannot be read; it is kept as %s and the preferences start empty\n",
                     m_Path.c_str(), aside.c_str());
        return;
    }
    std::fprintf(stderr,
                 "Preferences: %s cannot be read and cannot be set aside; it is left as it is and the "
                 "preferences of this run are not written\n",
                 m_Path.c_str());
}

// The map is ordered by key, so equal stores give equal bytes. An integer -7 under "count" becomes
// i, tab, count, tab, -7, line feed.
std::string UserDefaults::Serialize(const Store& store)
{
    std::string out = kHeader;
    char number[64];
    for (const auto& entry : store)
    {
        const Value& value = entry.second;
        out += value.type == Type::kInt ? 'i' : value.type == Type::kFloat ? 'f' : 's';
        out += '\t';
        AppendEscaped(out, entry.first);
        out += '\t';
        if (value.type == Type::kInt)
        {
            std::snprintf(number, sizeof(number), "%d", value.intValue);
            out += number;
        }
        else if (value.type == Type::kFloat)
        {
            // Nine significant digits bring every finite float back exactly; the six that %g uses
            // by default would not.
            std::snprintf(number, sizeof(number), "%.9g", static_cast<double>(value.floatValue));
            out += number;
        }
        else
        {
            AppendEscaped(out, value.text);
        }
        out += '\n';
    }
    return out;
}

// On failure the output may hold the entries read so far, so callers must discard it.
bool UserDefaults::Parse(const char* data, size_t size, Store& out)
{
    out.clear();
    const size_t headerLength = sizeof(kHeader) - 1;
    if (size < headerLength || std::memcmp(data, kHeader, headerLength) != 0)
        return false;
    const char* p = data + headerLength;
    const char* end = data + size;
    std::string key;
    std::string text;
    while (p < end)
    {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr)
            return false; // a truncated last line
        // The shortest line is a type and two tabs, an empty text under an empty key. The length
        // is tested first so that p[1] lies within the line.
        if (lineEnd - p < 3 || p[1] != '\t')
            return false;
        const char type = p[0];
        const char* keyBegin = p + 2;
        const char* keyEnd =
            static_cast<const char*>(std::memchr(keyBegin, '\t', static_cast<size_t>(lineEnd - keyBegin)));
        if (keyEnd == nullptr || !Unescape(keyBegin, keyEnd, key) || !Unescape(keyEnd + 1, lineEnd, text))
            return false;
        Value value;
        switch (type)
        {
        case 'i':
            value.type = Type::kInt;
            if (!ParseInt(text, value.intValue))
                return false;
            break;
        case 'f':
            value.type = Type::kFloat;
            if (!ParseFloat(text, value.floatValue))
                return false;
            break;
        case 's':
            value.type = Type::kString;
            value.text = text;
            break;
        default:
            return false;
        }
        // When a key is repeated, the later line wins.
        out[key] = std::move(value);
        p = lineEnd + 1;
    }
    return true;
}

void UserDefaults::SetInt(const std::string& key, int32_t value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Value& v = m_Store[key];
    // Clears what an earlier value of another type left, such as the text of a string now replaced
    // by a number.
    v = Value();
    v.type = Type::kInt;
    v.intValue = value;
    m_Dirty = true;
}

void UserDefaults::SetFloat(const std::string& key, float value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Value& v = m_Store[key];
    v = Value();
    v.type = Type::kFloat;
    v.floatValue = value;
    m_Dirty = true;
}

void UserDefaults::SetString(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    Value& v = m_Store[key];
    v = Value();
    v.type = Type::kString;
    v.text = value;
    m_Dirty = true;
}

bool UserDefaults::Get(const std::string& key, Value& out) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto found = m_Store.find(key);
    if (found == m_Store.end())
        return false;
    out = found->second;
    return true;
}

bool UserDefaults::HasKey(const std::string& key) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Store.count(key) != 0;
}

void UserDefaults::DeleteKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // The erase stands first because || would skip it when the store is already dirty, and the key
    // would stay.
    m_Dirty = m_Store.erase(key) != 0 || m_Dirty;
}

void UserDefaults::DeleteAll()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Dirty = m_Dirty || !m_Store.empty();
    m_Store.clear();
}

bool UserDefaults::Synchronize()
{
    // One write at a time: two would share the temporary file and could rename a mix of both
    // into place. A later write also takes its snapshot after the earlier one finished, so
    // the file never goes back to older values.
    std::lock_guard<std::mutex> writing(m_WriteLock);
    std::string contents;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // An unchanged store succeeds here even without a path.
        if (!m_Dirty)
            return true;
        if (m_Path.empty())
            return false; // no state folder: nowhere to keep the values
        if (m_KeepFile)
            return false; // the unreadable file could not be moved aside: it is never replaced
        contents = Serialize(m_Store);
        // Cleared under the same lock as the snapshot: a value set during the disk work marks the
        // store dirty again and goes out with the next call. Clearing it after the write would
        // lose that change.
        m_Dirty = false;
    }
    CreateParentFolders(m_Path);
    const std::string temporary = m_Path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The flush comes before the rename, or a crash could leave the new name on a file whose
    // contents never reached the disk.
    bool ok = fd >= 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after a failed step, and its own
    // error still counts.
    if (fd >= 0)
        ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), m_Path.c_str()) == 0;
    if (!ok)
    {
        ::unlink(temporary.c_str());
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Dirty = true; // try again at the next synchronisation
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const size_t slash = m_Path.rfind('/');
    // "preferences" gives ".", "/preferences" gives "/", and "/a/b/preferences" gives "/a/b".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_Path.substr(0, slash));
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string UserDefaults::DefaultPath()
{
    const std::string state = OrvaneStateFolder();
    // An empty folder stays empty; adding the name would point at the root folder.
    return state.empty() ? state : state + "/preferences";
}

UserDefaults& UserDefaults::Standard()
{
    std::lock_guard<std::mutex> lock(gStandardLock);
    std::unique_ptr<UserDefaults>& standard = StandardInstance();
    if (standard == nullptr)
        standard = std::make_unique<UserDefaults>(DefaultPath());
    return *standard;
}

void UserDefaults::SetStandardPathForTests(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gStandardLock);
    // Destroys the previous store along with its unsaved values, so references obtained earlier
    // from Standard must not be used afterwards.
    StandardInstance() = std::make_unique<UserDefaults>(path);
}
