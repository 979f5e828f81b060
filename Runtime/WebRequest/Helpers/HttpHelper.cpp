/*
 * Checks and stores HTTP headers and decides how redirects are counted and followed. Headers set
 * by a caller pass the name, value and system-name checks of HeaderHelper::Set, while parsed
 * response text and the engine's own headers go in through SetUnvalidated. Both end up in a map
 * whose order ignores ASCII case, so a lookup finds a name in any spelling. The int results are
 * error codes, with 0 for success.
 */
#include "Runtime/WebRequest/Helpers/HttpHelper.h"

#include <cctype>
#include <cstring>

namespace
{
const char* const kSystemSpecifiedHeaders[] = {"Accept-Charset",
                                               "Accept-Encoding",
                                               "Access-Control-Request-Headers",
                                               "Access-Control-Request-Method",
                                               "Connection",
                                               "Content-Length",
                                               "Date",
                                               "DNT",
                                               "Expect",
                                               "Host",
                                               "Keep-Alive",
                                               "Origin",
                                               "Referer",
                                               "TE",
                                               "Trailer",
                                               "Transfer-Encoding",
                                               "Upgrade",
                                               "User-Agent",
                                               "Via",
                                               "X-Orvane-Version"};

// Folds A to Z only and does not depend on the locale, so the order of the header map cannot
// change at run time.
unsigned char Fold(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// Bytes of 0x80 and above count as controls: header values are ASCII.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c >= 0x7F;
}
} // namespace

bool HttpHelper::IsHeaderNameValid(const std::string& name)
{
    for (unsigned char c : name)
    {
        // Space and control bytes lie below 0x21, and DEL and non-ASCII bytes above 0x7E.
        if (c < 0x21 || c > 0x7E || std::strchr("()<>@,;:\\\"/[]?={}", c) != nullptr)
            return false;
    }
    return true;
}

// Walks the value once with two pieces of state, whether it is inside quotes and how deep it is in
// comments, and both must be closed at the end. With comments allowed, a(b)c passes and a(b fails;
// inside quotes brackets are plain text.
bool HttpHelper::IsHeaderValueValid(const std::string& value, bool allowComments)
{
    bool inQuotes = false;
    int depth = 0;
    const size_t size = value.size();
    for (size_t i = 0; i < size; ++i)
    {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '"')
        {
            inQuotes = !inQuotes;
            continue;
        }
        if (c == '\\')
        {
            if (!inQuotes)
                return false;
            // Skipping it keeps an escaped quote from closing the string. A backslash as the last
            // byte leaves the quotes open, so the value fails at the end.
            ++i; // the escaped byte
            continue;
        }
        if (c == '\r')
        {
            // A line break is accepted only as CR LF followed by a space or tab, which continues
            // the value; CR LF at the very end fails. Without this rule a value could begin a
            // header line of its own.
            if (i + 2 >= size || value[i + 1] != '\n' || (value[i + 2] != ' ' && value[i + 2] != '\t'))
                return false;
            i += 2;
            continue;
        }
        if (!inQuotes && c == '(')
        {
            if (!allowComments)
                return false;
            ++depth;
            inQuotes = false;
            continue;
        }
        if (!inQuotes && c == ')')
        {
            if (depth == 0)
                return false;
            --depth;
        }
        // A tab or LF that no step above has consumed is refused here.
        if (IsControl(c))
            return false;
    }
    return !inQuotes && depth == 0;
}

bool HttpHelper::IsSystemSpecifiedHeader(const std::string& name)
{
    for (const char* system : kSystemSpecifiedHeaders)
        if (name == system)
            return true;
    return false;
}

// Orders by folded bytes, and a name that is a prefix of another comes first: Content sorts before
// content-type. Names that differ only in case are equal, so they share one map entry.
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    size_t size = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < size; ++i)
    {
        unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

// The pointer leads into the map and holds until the entry is removed or the map is cleared.
const std::string* HeaderHelper::Get(const std::string& name) const
{
    auto found = m_Headers.find(name);
    return found == m_Headers.end() ? nullptr : &found->second;
}

int HeaderHelper::Set(const std::string& name, const std::string& value)
{
    // Empty is tested separately because IsHeaderNameValid accepts it.
    if (name.empty() || !HttpHelper::IsHeaderNameValid(name))
        return 32;
    if (!HttpHelper::IsHeaderValueValid(value, false))
        return 33;
    if (HttpHelper::IsSystemSpecifiedHeader(name))
        return 34;
    SetUnvalidated(name, value);
    return 0;
}

void HeaderHelper::SetUnvalidated(const std::string& name, const std::string& value)
{
    // When the name exists in another spelling, only the value is replaced and the first spelling
    // is kept.
    m_Headers[name] = value;
}

std::string HeaderHelper::GetAllHeaders() const
{
    std::string text;
    for (const auto& [name, value] : m_Headers)
        text += name + ": " + value + "\r\n";
    return text;
}

// Adds to what the map already holds, and a repeated name keeps its last value. Lines without a
// colon, such as a status line, are passed over.
int HeaderHelper::SetAllHeaders(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* cursor = text;
    while (*cursor != '\0')
    {
        // Lines end at LF or CR LF only: a bare CR inside a value must not start a header.
        const char* end = cursor + std::strcspn(cursor, "\n");
        // Taken before the CR is trimmed off, so the cursor still moves past the whole line
        // ending.
        const char* next = *end == '\n' ? end + 1 : end;
        if (end > cursor && end[-1] == '\r')
            --end;
        // The first colon splits the line, so a value may contain more of them, as a URL in
        // Location does.
        const char* colon = static_cast<const char*>(std::memchr(cursor, ':', static_cast<size_t>(end - cursor)));
        if (colon != nullptr)
        {
            const char* value = colon + 1;
            while (value < end && std::isspace(static_cast<unsigned char>(*value)))
                ++value;
            SetUnvalidated(std::string(cursor, colon), std::string(value, end));
        }
        cursor = next;
    }
    return 0;
}

// Accepts 300 to 307 without 304 and 306; 308 lies outside the range.
bool StatusHelper::IsRedirectCode(int code)
{
    return code >= HttpHelper::kFirstRedirectCode && code <= HttpHelper::kLastRedirectCode && code != 304 &&
           code != 306;
}

int RedirectHelper::SetRedirectLimit(int limit)
{
    // A negative limit becomes a huge unsigned number, so it passes the comparison with the count
    // and is stored as -1. After three redirects a limit of 2 gives 29, while 3 is accepted.
    if (limit > 128 || static_cast<unsigned>(m_Count) > static_cast<unsigned>(limit))
        return 29;
    m_Limit = limit < 0 ? -1 : limit;
    return 0;
}

int RedirectHelper::OnRedirect(int status)
{
    if (!StatusHelper::IsRedirectCode(status))
        return 0;
    // Counted before the comparison: with a limit of 2 the third redirect gives 18, and with a
    // limit of 0 the first does.
    ++m_Count;
    return m_Limit != -1 && m_Count > m_Limit ? 18 : 0;
}

// True for 302 and 303; 301 and 307 keep their method and body.
bool RedirectHelper::RevertToGet(int status)
{
    return status >= HttpHelper::kFirstDowngradeToGetRedirectCode &&
           status <= HttpHelper::kLastDowngradeToGetRedirectCode;
}
