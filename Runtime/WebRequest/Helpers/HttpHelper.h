#pragma once
// Header and status rules of HTTP as the web request applies them.
#include <map>
#include <string>

class HttpHelper
{
public:
    static constexpr int kFirstRedirectCode = 300;
    static constexpr int kLastRedirectCode = 307;
    static constexpr int kFirstDowngradeToGetRedirectCode = 302;
    static constexpr int kLastDowngradeToGetRedirectCode = 303;
    static constexpr int kFirstErrorCode = 400;

    // Printable ASCII except the separators; empty is valid here.
    static bool IsHeaderNameValid(const std::string& name);
    // Quotes, escapes, folded lines and (when allowed) bracketed comments.
    static bool IsHeaderValueValid(const std::string& value, bool allowComments);
    // The 20 request headers the system sets itself (exact, case-sensitive).
    static bool IsSystemSpecifiedHeader(const std::string& name);
};

// ASCII letters folded, bytes compared otherwise.
struct CaseInsensitiveLess
{
    bool operator()(const std::string& a, const std::string& b) const;
};

class HeaderHelper
{
public:
    using Map = std::map<std::string, std::string, CaseInsensitiveLess>;

    const std::string* Get(const std::string& name) const;
    // 0, or 32 (bad name), 33 (bad value), 34 (system-specified name).
    int Set(const std::string& name, const std::string& value);
    void SetUnvalidated(const std::string& name, const std::string& value);
    void Remove(const std::string& name) { m_Headers.erase(name); }
    std::string GetAllHeaders() const;
    // Parses a response-header text, one "name: value" a line; returns 0.
    int SetAllHeaders(const char* text);
    const Map& GetMap() const { return m_Headers; }
    void Clear() { m_Headers.clear(); }

private:
    Map m_Headers;
};

class StatusHelper
{
public:
    virtual ~StatusHelper() = default;
    virtual int GetStatusCode() const { return m_StatusCode; }
    virtual void SetStatusCode(int code) { m_StatusCode = code; }
    virtual bool IsError() const { return m_StatusCode >= HttpHelper::kFirstErrorCode; }
    virtual bool IsComplete() const { return !IsRedirect() && m_StatusCode != 100 && m_StatusCode != 101; }
    virtual bool IsRedirect() const { return IsRedirectCode(m_StatusCode); }
    static bool IsRedirectCode(int code);

private:
    int m_StatusCode = 0;
};

template<class Status, class Headers>
struct ResponseHelperProto
{
    Status status;
    Headers headers;
};
using ResponseHelper = ResponseHelperProto<StatusHelper, HeaderHelper>;

class RedirectHelper
{
public:
    static constexpr int kDefaultRedirectLimit = 32;
    // 29 when above 128 or below the redirects already followed; negative means unlimited.
    int SetRedirectLimit(int limit);
    // 18 once the followed redirects exceed the limit.
    int OnRedirect(int status);
    static bool RevertToGet(int status);
    int GetRedirectLimit() const { return m_Limit; }
    int GetRedirectCount() const { return m_Count; }

private:
    int m_Limit = kDefaultRedirectLimit;
    int m_Count = 0;
};
