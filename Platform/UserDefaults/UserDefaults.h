#pragma once
// The platform preferences: a typed key/value store (integers, floats, texts) kept in a file
// of the state folder. Writes stay in memory until Synchronize, which replaces the file
// atomically: the new contents go to a temporary file that is flushed to disk and then
// renamed over the old one, so a crash leaves either the old or the new file, never a mix.
// All operations are thread-safe.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class UserDefaults
{
public:
    enum class Type
    {
        kInt,
        kFloat,
        kString,
    };
    struct Value
    {
        Type type = Type::kString;
        int32_t intValue = 0;
        float floatValue = 0.0f;
        std::string text;
    };
    using Store = std::map<std::string, Value>;

    // Reads the file when it exists; a missing file is an empty store. A file that cannot be
    // opened, read or parsed is moved aside and the store starts empty; when it cannot be moved,
    // Synchronize never replaces it and the values of this run stay in memory.
    explicit UserDefaults(std::string path);

    void SetInt(const std::string& key, int32_t value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);
    // False when the key holds no value (the copy is left untouched).
    bool Get(const std::string& key, Value& out) const;
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Writes the store when it changed since the last write. False when the file could
    // not be written (the old file then stays as it was).
    bool Synchronize();

    const std::string& GetPath() const { return m_Path; }
    bool LoadedCleanly() const { return m_LoadedCleanly; }
    // Where an unreadable file was moved at load ("<path>.unreadable", numbered when taken);
    // empty when the file was read or there was none.
    const std::string& GetSetAsidePath() const { return m_SetAsidePath; }

    // The file form: a header line, then one "type TAB key TAB value" line per entry with
    // backslash escapes for backslash, tab, line feed and carriage return.
    static std::string Serialize(const Store& store);
    static bool Parse(const char* data, size_t size, Store& out);

    // The process-wide store at DefaultPath(); tests point it elsewhere.
    static UserDefaults& Standard();
    static void SetStandardPathForTests(const std::string& path);
    // "preferences" in the state folder (OrvaneStateFolder); empty when there is no state
    // folder, and a store without a path keeps its values in memory only.
    static std::string DefaultPath();

private:
    void SetUnreadableFileAside();

    std::string m_Path;
    std::string m_SetAsidePath;
    Store m_Store;
    bool m_Dirty = false;
    bool m_LoadedCleanly = true;
    bool m_KeepFile = false; // an unreadable file still at m_Path: writes would destroy it
    mutable std::mutex m_Lock;
    std::mutex m_WriteLock; // held through a whole Synchronize, taken before m_Lock
};
