// How often the player may ask the server to undo a protection of a passport: after a game
// unlock or a logon-lock clearing succeeded, the next one of that kind for that passport waits
// for the common table's interval. The times are kept per companion-application login, one
// file per kind, in the login's folder. Reached through Singleton<SecureLockOperIntervalMgr>.
#pragma once

#include "game/XMLParse/XMLTag.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace AppLogic
{
enum class SecureLockType : int
{
    GameLock = 0,
    LogonLock = 1,
};

class SecureLockOperIntervalMgr
{
public:
    using TimeMap = std::map<std::string, int64_t>;

    // Reads both intervals and both files of the login current now.
    SecureLockOperIntervalMgr();

    // Seconds left before the next request of that kind for the passport; 0 when none or when
    // none was recorded. A time recorded in the future (the clock was set back) is moved to
    // now and written.
    float GetLeaveTime(const std::string& passportName, SecureLockType kind);
    // True when a request may go now; otherwise shows the kind's waiting message.
    bool CanReqCheck(const std::string& passportName, SecureLockType kind);
    // Records a successful request as made now and writes that kind's file.
    void SaveLastReqTime(const std::string& passportName, SecureLockType kind);
    void LoadFromFile(SecureLockType kind);
    void SaveToFile(SecureLockType kind) const;

    int64_t Interval(SecureLockType kind) const { return m_Kinds[Index(kind)].interval; }
    const TimeMap& Times(SecureLockType kind) const { return m_Kinds[Index(kind)].times; }
    // The kind's file for the current login; empty without a login or persistent path.
    static std::string FilePath(SecureLockType kind);
    // A file's entries into times (the fuzz target's entry).
    static void ReadDocument(const XMLParse::XMLTagPtr& root, TimeMap& times);

    static constexpr const char* kFilePattern = "SecureLockInterval";
    static constexpr const char* kRootName = "SecureLockInterval";
    static constexpr const char* kEntryName = "Entry";
    static constexpr const char* kNameName = "Name";
    static constexpr const char* kTimeName = "Time";
    static constexpr int kGameLockTextId = 10327;
    static constexpr int kLogonLockTextId = 10328;

private:
    struct Kind
    {
        TimeMap times;
        int64_t interval = 0;
        int textId = 0;
    };
    static size_t Index(SecureLockType kind) { return kind == SecureLockType::LogonLock ? 1 : 0; }

    std::array<Kind, 2> m_Kinds;
};
} // namespace AppLogic
