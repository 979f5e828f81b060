/*
 * Settings go straight to PlayerPrefs, while the native library's values travel as one serialized
 * map in a single keychain item. Register puts the two request handlers into the bridge's table; a
 * save request loads the whole map, changes one entry and writes the whole map back, and a read
 * request loads it and pushes one value to the library. No copy is held between requests, so each
 * one works on what the keychain has at that moment.
 */
#include "game/GameLogic/PlayerPreferenceData.h"

#include "GameMessages.h"
#include "Platform/Keychain/Keychain.h"
#include "game/Base/TimeStamp.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "scripting-api/PlayerPrefs.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace GameLogic
{
namespace
{
using SaveDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgKeyBytesPair>;
using ReadDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
constexpr int16_t kSaveId = static_cast<int16_t>(CppInterface::CppMsgId::SavePreference);
constexpr int16_t kReadId = static_cast<int16_t>(CppInterface::CppMsgId::ReadPreference);

// The library's values as the keychain item holds them; an item that does not read is
// logged and taken as no values (the next save replaces it).
PlayerPreferenceData::NativeValues LoadNativeValues()
{
    std::string bytes;
    PlayerPreferenceData::NativeValues values;
    const int status = KeychainCopyGenericPassword(PlayerPreferenceData::kNativeValuesService,
                                                   PlayerPreferenceData::kNativeValuesAccount, &bytes);
    // A missing item is the normal state before the first save, so it gives an empty map without a
    // log entry.
    if (status == kKeychainItemNotFound)
        return values;
    // Bytes are parsed only after a successful read. A logged status equal to kKeychainSuccess
    // therefore means the item was read but its content did not parse.
    if (status != kKeychainSuccess || !PlayerPreferenceData::ParseNativeValues(bytes, values))
    {
        LogModule::Error("PlayerPreferenceData: the kept values cannot be read (status {0})", status);
        values.clear();
    }
    return values;
}

bool StoreNativeValues(const PlayerPreferenceData::NativeValues& values)
{
    const std::string bytes = PlayerPreferenceData::SerializeNativeValues(values);
    // Replaced in one step: a store that fails, or a process that ends half-way, keeps the old
    // values (the login key among them) rather than none.
    int status = KeychainUpdateGenericPassword(PlayerPreferenceData::kNativeValuesService,
                                               PlayerPreferenceData::kNativeValuesAccount, bytes.data(), bytes.size());
    // Update cannot create the item, so the first save lands here and adds it. Any other failure
    // skips the add and is logged below.
    if (status == kKeychainItemNotFound)
        status = KeychainAddGenericPassword(PlayerPreferenceData::kNativeValuesService,
                                            PlayerPreferenceData::kNativeValuesAccount, bytes.data(), bytes.size());
    if (status != kKeychainSuccess)
        LogModule::Error("PlayerPreferenceData: the kept values cannot be stored (status {0})", status);
    return status == kKeychainSuccess;
}

// Writes the lowest byte first, whatever the byte order of the machine: 300 (0x12C) becomes 2C 01
// 00 00. TakePiece reads lengths in the same order, so the two must change together.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A length-prefixed piece at at; false when the length runs past the end.
bool TakePiece(const std::string& bytes, size_t& at, std::string& piece)
{
    // Callers keep at no greater than the size, so this unsigned subtraction cannot wrap. Fewer
    // than four bytes left means there is no whole length to read.
    if (bytes.size() - at < 4)
        return false;
    uint32_t length = 0;
    // The cast through uint8_t stops sign extension: where char is signed, a byte 0xFF would
    // otherwise widen to 0xFFFFFFFF and spoil the higher bytes of the length.
    for (int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    at += 4;
    // Compares with the bytes that remain instead of adding length to at, so a huge length in
    // damaged data cannot overflow the sum. With 12 bytes and at 4, a length of 8 passes and 9 is
    // refused.
    if (length > bytes.size() - at)
        return false;
    piece.assign(bytes, at, length);
    at += length;
    return true;
}

// Preference writes that the store refuses are logged; the setting stays as it was.
template<class Setter>
void SetAndSave(const char* key, Setter set)
{
    // An exception from set skips Save, and one from either ends here as a log line. The setters
    // return nothing, so their callers do not learn of a refused write.
    try
    {
        set();
        OrvaneEngine::PlayerPrefs::Save();
    }
    catch (const std::exception& error)
    {
        LogModule::Error("PlayerPreferenceData: cannot keep {0}: {1}", key, error.what());
    }
}

Network::MessageHandlerMgr& Table()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}
} // namespace

void PlayerPreferenceData::Register()
{
    Table().RegisterDelegate<CppMsg::CppMsgKeyBytesPair>(kSaveId,
                                                         SaveDelegate::Bind<&PlayerPreferenceData::RecvSaveReq>());
    Table().RegisterDelegate<CppMsg::CppMsgStrInfo>(kReadId, ReadDelegate::Bind<&PlayerPreferenceData::GetInfo>());
}

// Binds the same two functions under the same ids as Register, so that the removal names the
// entries added there.
void PlayerPreferenceData::Unregister()
{
    Table().RemoveDelegate<CppMsg::CppMsgKeyBytesPair>(kSaveId,
                                                       SaveDelegate::Bind<&PlayerPreferenceData::RecvSaveReq>());
    Table().RemoveDelegate<CppMsg::CppMsgStrInfo>(kReadId, ReadDelegate::Bind<&PlayerPreferenceData::GetInfo>());
}

void PlayerPreferenceData::RecvSaveReq(std::shared_ptr<CppMsg::CppMsgKeyBytesPair> pair)
{
    if (!pair || !pair->strKey)
        return;
    // All values share one keychain item, so the others must be loaded first; storing only the new
    // pair would erase them.
    NativeValues values = LoadNativeValues();
    // An existing key is overwritten. A request without bytes keeps the key with an empty value;
    // it does not remove it.
    values[*pair->strKey] = pair->bytesValue.value_or(std::string());
    StoreNativeValues(values);
}

void PlayerPreferenceData::GetInfo(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    if (!info || info->infos.empty())
        return;
    // Only the first entry is used as the key; further entries get no answer.
    const std::string& key = info->infos[0];
    const NativeValues values = LoadNativeValues();
    const auto found = values.find(key);
    CppMsg::CppMsgKeyBytesPair answer;
    answer.strKey = key;
    // An unknown key is still answered, with empty bytes, so the receiver cannot tell it from a
    // value stored empty.
    answer.bytesValue = found == values.end() ? std::string() : found->second;
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&answer, CppInterface::CppMsgId::PushInfoToCpp2);
}

// The length prefixes let keys and values hold any bytes, zero included. One pair "a" and "xyz"
// takes 4 + 1 + 4 + 3 = 12 bytes, and an empty map gives an empty string, which ParseNativeValues
// accepts as no values.
std::string PlayerPreferenceData::SerializeNativeValues(const NativeValues& values)
{
    std::string out;
    for (const auto& [key, value] : values)
    {
        PutU32(out, static_cast<uint32_t>(key.size()));
        out += key;
        PutU32(out, static_cast<uint32_t>(value.size()));
        out += value;
    }
    return out;
}

bool PlayerPreferenceData::ParseNativeValues(const std::string& bytes, NativeValues& values)
{
    // Filled apart from the output, so a refusal half-way leaves the caller's map untouched.
    // Should a key occur twice, the later value wins.
    NativeValues parsed;
    size_t at = 0;
    while (at < bytes.size())
    {
        std::string key, value;
        if (!TakePiece(bytes, at, key) || !TakePiece(bytes, at, value))
            return false;
        parsed[std::move(key)] = std::move(value);
    }
    values = std::move(parsed);
    return true;
}

// ---- Settings ----

std::optional<std::string> PlayerPreferenceData::LastAccount()
{
    // Asking HasKey first keeps an account that was never set apart from one stored as empty text.
    if (!OrvaneEngine::PlayerPrefs::HasKey(kLastAccountKey))
        return std::nullopt;
    return OrvaneEngine::PlayerPrefs::GetString(kLastAccountKey);
}

void PlayerPreferenceData::SetLastAccount(const std::string& account)
{
    SetAndSave(kLastAccountKey, [&] { OrvaneEngine::PlayerPrefs::SetString(kLastAccountKey, account); });
}

bool PlayerPreferenceData::IsAppFirstRun()
{
    // The default of 1 makes a missing key count as a first run; it stays so until
    // SetIsAppFirstRun(false) stores 0.
    return OrvaneEngine::PlayerPrefs::GetInt(kIsAppFirstRunKey, 1) > 0;
}

void PlayerPreferenceData::SetIsAppFirstRun(bool firstRun)
{
    SetAndSave(kIsAppFirstRunKey, [&] { OrvaneEngine::PlayerPrefs::SetInt(kIsAppFirstRunKey, firstRun ? 1 : 0); });
}

int PlayerPreferenceData::SystemShowOtherPlayerCount()
{
    return OrvaneEngine::PlayerPrefs::GetInt(kShowOtherPlayerCountKey, 30);
}

void PlayerPreferenceData::SetSystemShowOtherPlayerCount(int count)
{
    SetAndSave(kShowOtherPlayerCountKey, [&] { OrvaneEngine::PlayerPrefs::SetInt(kShowOtherPlayerCountKey, count); });
}

std::string PlayerPreferenceData::ConnectionLogLastUpdateDate()
{
    // The default is worked out on each call and not saved, so until a date is set the answer
    // moves on with the calendar.
    return OrvaneEngine::PlayerPrefs::GetString(kConnectionLogDateKey,
                                                Base::TimeStamp::LocalNow().ToString(kDateFormat));
}

void PlayerPreferenceData::SetConnectionLogLastUpdateDate(const std::string& date)
{
    SetAndSave(kConnectionLogDateKey, [&] { OrvaneEngine::PlayerPrefs::SetString(kConnectionLogDateKey, date); });
}

std::string PlayerPreferenceData::LastPassportSafetyCheckTimestamp()
{
    return OrvaneEngine::PlayerPrefs::GetString(kSafetyCheckStampKey);
}

void PlayerPreferenceData::SetLastPassportSafetyCheckTimestamp(const std::string& stamp)
{
    SetAndSave(kSafetyCheckStampKey, [&] { OrvaneEngine::PlayerPrefs::SetString(kSafetyCheckStampKey, stamp); });
}

std::string PlayerPreferenceData::LastServerListFetchTimestamp()
{
    return OrvaneEngine::PlayerPrefs::GetString(kServerListStampKey);
}

void PlayerPreferenceData::SetLastServerListFetchTimestamp(const std::string& stamp)
{
    SetAndSave(kServerListStampKey, [&] { OrvaneEngine::PlayerPrefs::SetString(kServerListStampKey, stamp); });
}

int PlayerPreferenceData::HaveShownLoginLockInstruction()
{
    return OrvaneEngine::PlayerPrefs::GetInt(kLoginLockInstructionKey, 0);
}

void PlayerPreferenceData::SetHaveShownLoginLockInstruction(int shown)
{
    SetAndSave(kLoginLockInstructionKey, [&] { OrvaneEngine::PlayerPrefs::SetInt(kLoginLockInstructionKey, shown); });
}

void PlayerPreferenceData::Reset()
{
    // The first argument is only the name shown in the log, not a key. SetAndSave catches a
    // std::exception from the preferences, so the keychain item is still deleted afterwards.
    SetAndSave("every preference", [] { OrvaneEngine::PlayerPrefs::DeleteAll(); });
    const int status = KeychainDeleteGenericPassword(kNativeValuesService, kNativeValuesAccount);
    // Having no item to delete is the wanted end state, so it is not logged as an error.
    if (status != kKeychainSuccess && status != kKeychainItemNotFound)
        LogModule::Error("PlayerPreferenceData: the kept values cannot be deleted (status {0})", status);
}
} // namespace GameLogic
