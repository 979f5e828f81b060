/*
 * Turns the result codes of lock and unlock requests into text for the player. Each public method
 * brings its own small table and lock kind, and Translate does the common work of lookup, minutes
 * and fallback.
 */
#include "game/AppLogic/MainScene/SecretTool/SecretToolErrorCodeTranslate.h"

#include "game/AppLogic/SecureLockOperIntervalMgr.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/VqGUI/CommonDlg/ZQ.h"

namespace AppLogic::MainScene::SecretTool
{
namespace
{
struct Entry
{
    int code;
    int textId;
    bool withMinutes; // formatted with the interval of the table's lock kind
};

// The first entry with the code wins. The parameter what only names the request in the warning and
// never reaches the player.
std::string Translate(const char* what, int code, std::initializer_list<Entry> table, SecureLockType kind)
{
    for (const Entry& entry : table)
    {
        if (entry.code != code)
            continue;
        if (!entry.withMinutes)
            return ZQ::GET_STR(entry.textId);
        // The three divisions turn units of 100 nanoseconds into whole minutes: 6,000,000,000
        // becomes 6,000,000, then 600 seconds, then 10 minutes. Part minutes are dropped, so 90
        // seconds read as 1.
        const int64_t minutes = Singleton<SecureLockOperIntervalMgr>::Get()->Interval(kind) / 1000 / 10000 / 60;
        return ZQ::Format(ZQ::GET_STR(entry.textId), {OrvaneEngine::FormatArgument(minutes)});
    }
    LogModule::Warn("{0}: no text for code {1}", what, code);
    // The number is appended directly, so a code of 6 ends the general text with "6".
    return ZQ::GET_STR(SecretToolErrorCodeTranslate::kUnknownCodeTextId) + std::to_string(code);
}
} // namespace

std::string SecretToolErrorCodeTranslate::TranslateLockGameErrorCode(int code)
{
    return Translate("game lock", code,
                     {{1, 10141, false}, {2, 10142, true}, {3, 10143, false}, {4, 10144, false}, {5, 10145, false}},
                     SecureLockType::GameLock);
}

std::string SecretToolErrorCodeTranslate::TranslateUnLockGameErrorCode(int code)
{
    // 4, the wrong safe code, is handled by the dialog before it comes here.
    return Translate("game unlock", code,
                     {{1, 10151, false}, {2, 10152, false}, {3, 10153, false}, {5, 10139, false}, {6, 10327, true}},
                     SecureLockType::GameLock);
}

std::string SecretToolErrorCodeTranslate::TranslateLockLogonLockErrorcode(int code)
{
    return Translate("logon lock", code,
                     {{11, 10206, false}, {12, 10202, false}, {13, 10207, false}, {14, 10201, true}},
                     SecureLockType::LogonLock);
}

std::string SecretToolErrorCodeTranslate::TranslateUnLockLogonLockErrorcode(int code)
{
    // The lock and unlock tables cannot be merged: 13 is a plain text when locking but the waiting
    // interval when unlocking, where locking uses 14 for it.
    return Translate("logon unlock", code, {{11, 10206, false}, {12, 10202, false}, {13, 10328, true}},
                     SecureLockType::LogonLock);
}
} // namespace AppLogic::MainScene::SecretTool
