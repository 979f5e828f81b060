// The application's settings in the platform preferences, and the values the native logic
// library asks the behaviours to keep for it: a save request (bridge id 119) stores one, a read
// request (120) answers with it (bridge id 8). The library's values (its login key piece among
// them) are kept byte for byte in the keychain, never in the clear preferences file.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace CppMsg
{
inline namespace Behaviours
{
class CppMsgKeyBytesPair;
class CppMsgStrInfo;
} // namespace Behaviours
} // namespace CppMsg

namespace GameLogic
{
class PlayerPreferenceData
{
public:
    // ---- Settings (every setter saves at once) ----
    // Null when never set.
    static std::optional<std::string> LastAccount();
    static void SetLastAccount(const std::string& account);
    // True on a fresh installation.
    static bool IsAppFirstRun();
    static void SetIsAppFirstRun(bool firstRun);
    // 30 when never set.
    static int SystemShowOtherPlayerCount();
    static void SetSystemShowOtherPlayerCount(int count);
    // Today's local date ("yyyy-MM-dd") when never set.
    static std::string ConnectionLogLastUpdateDate();
    static void SetConnectionLogLastUpdateDate(const std::string& date);
    static std::string LastPassportSafetyCheckTimestamp();
    static void SetLastPassportSafetyCheckTimestamp(const std::string& stamp);
    static std::string LastServerListFetchTimestamp();
    static void SetLastServerListFetchTimestamp(const std::string& stamp);
    static int HaveShownLoginLockInstruction();
    static void SetHaveShownLoginLockInstruction(int shown);
    // Deletes every preference and the native library's kept values.
    static void Reset();

    // Joins the bridge's handler table; a second call adds nothing.
    static void Register();
    static void Unregister();
    static void RecvSaveReq(std::shared_ptr<CppMsg::CppMsgKeyBytesPair> pair);
    // An empty list is ignored.
    static void GetInfo(std::shared_ptr<CppMsg::CppMsgStrInfo> info);

    // ---- The native library's kept values ----
    using NativeValues = std::map<std::string, std::string>;
    // The keychain item's bytes: per value a 32-bit little-endian key length, the key, a
    // 32-bit value length and the value. Parse refuses (false) anything that does not end
    // exactly after a whole value.
    static std::string SerializeNativeValues(const NativeValues& values);
    static bool ParseNativeValues(const std::string& bytes, NativeValues& values);

    static constexpr const char* kLastAccountKey = "LastAccount";
    static constexpr const char* kIsAppFirstRunKey = "IsAppFirstRun";
    static constexpr const char* kShowOtherPlayerCountKey = "SystemShowOtherPlayerCount";
    static constexpr const char* kConnectionLogDateKey = "ConnectionLogLastUpdateDate";
    static constexpr const char* kSafetyCheckStampKey = "LastPassportSafetyCheckTimestamp";
    static constexpr const char* kServerListStampKey = "LastServerListFetchTimestamp";
    static constexpr const char* kLoginLockInstructionKey = "HaveShownLoginLockInstruction";
    static constexpr const char* kDateFormat = "yyyy-MM-dd";
    static constexpr const char* kNativeValuesService = "Orvane.NativeValues";
    static constexpr const char* kNativeValuesAccount = "values";
};
} // namespace GameLogic
