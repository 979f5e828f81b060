#pragma once
// What the application bundle says about itself in "<bundle>/Info.plist": its identifier and
// versions, the launch screen, and the settings the shell reads (status bar, orientations, the
// crash-report id, the push key). A scalar value is kept as its text, an array as the texts of its
// scalar items, a dictionary as facts of its own (the same reader serves any property-list
// dictionary, such as a provisioning profile's). A missing or unreadable file gives empty facts.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Keys of this system's own settings; empty or absent means the client is not started.
constexpr const char* kBundleCrashReportIdKey = "Orvane_CrashReportAppId";
constexpr const char* kBundlePushKeyKey = "Orvane_PushKey";
// Whether fatal signals leave a crash log in Caches/CrashReports (off unless set true).
constexpr const char* kBundleCrashCaptureKey = "Orvane_CaptureCrashes";

class BundleFacts
{
public:
    enum class Kind
    {
        String,
        Integer,
        Real,
        Boolean,
        Date,
        Data,
        Array,
        Dictionary
    };

    struct Value
    {
        Kind kind = Kind::String;
        // The element's text; "true"/"false" for booleans; empty for arrays and dictionaries.
        std::string text;
        // An array's scalar items, in order (nested arrays and dictionaries are skipped).
        std::vector<std::string> items;
        // A dictionary's values; null for every other kind.
        std::shared_ptr<const BundleFacts> dictionary;
    };

    // Largest Info.plist accepted; a bundle's is a few kilobytes.
    static constexpr size_t kMaxFileSize = 1 << 20;
    // Deepest nesting of dictionaries kept; a deeper document is refused.
    static constexpr int kMaxDepth = 16;

    // Replaces the facts with those of the document. On malformed input the facts are left
    // empty, false is returned and the reason is written to error (when given).
    bool Parse(std::string_view document, std::string* error = nullptr);
    // Parse of the file's contents; a missing file is an error too.
    bool Load(const std::string& path, std::string* error = nullptr);

    // The value under the key, or null.
    const Value* Find(const std::string& key) const;
    bool Has(const std::string& key) const { return Find(key) != nullptr; }
    // The value's text, or the fallback when the key is absent or holds an array or dictionary.
    std::string GetString(const std::string& key, const std::string& fallback = std::string()) const;
    // A boolean, or a text read as a boolean ("YES", "true", a non-zero number); else fallback.
    bool GetBool(const std::string& key, bool fallback) const;
    // An integer or real (truncated), or a text starting with a number; else fallback.
    int GetInt(const std::string& key, int fallback) const;
    // An array's items; a scalar gives a one-item list; absent gives an empty list.
    std::vector<std::string> GetStringList(const std::string& key) const;
    // The dictionary under the key, or null.
    const BundleFacts* GetDictionary(const std::string& key) const;

    std::string Identifier() const { return GetString("CFBundleIdentifier"); }
    std::string Version() const { return GetString("CFBundleVersion"); }
    std::string ShortVersion() const { return GetString("CFBundleShortVersionString"); }
    std::string LaunchScreenName() const { return GetString("UILaunchStoryboardName"); }
    std::string CrashReportId() const { return GetString(kBundleCrashReportIdKey); }
    std::string PushKey() const { return GetString(kBundlePushKeyKey); }

    const std::map<std::string, Value>& Values() const { return m_Values; }

private:
    friend struct BundleFactsReader;
    std::map<std::string, Value> m_Values;
};

// The facts of the main bundle (OrvaneApplicationDir()/Info.plist), read on first use; a read
// failure is logged once to standard error and gives empty facts.
const BundleFacts& GetMainBundleFacts();
// Forgets the main bundle's facts so the next call reads the file again (tests, reconfigured
// folders). References returned earlier are then dangling.
void ResetMainBundleFacts();
