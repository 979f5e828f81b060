#include "game/GameLogic/PlayerPreferenceData.h"

#include "GameMessages.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/TextEncoding.h"

#include <cstdint>
#include <exception>

namespace GameLogic
{
namespace
{
using SaveDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgKeyBytesPair>;
using ReadDelegate = Network::HandleMsgDelegate<CppMsg::CppMsgStrInfo>;
constexpr int16_t kSaveId = static_cast<int16_t>(CppInterface::CppMsgId::SavePreference);
constexpr int16_t kReadId = static_cast<int16_t>(CppInterface::CppMsgId::ReadPreference);

const OrvaneEngine::TextEncoding* Utf16()
{
    return OrvaneEngine::TextEncoding::GetEncoding("utf-16le");
}

// The native library keeps its key piece as decimal digits, often an odd count: UTF-16 alone
// would drop the last byte and, with it, the stored login. A lone last byte is kept as one
// private-use character (U+F700 + byte). An even-count value that itself ended in one of
// those 256 private-use characters would read back one byte short; the library's values
// (digits and text) never do.
constexpr uint32_t kLoneByteBase = 0xF700;

std::string LoneByteText(uint8_t byte)
{
    const uint32_t cp = kLoneByteBase + byte;
    return {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
            static_cast<char>(0x80 | (cp & 0x3F))};
}

// The lone byte a text ends with, when it does.
bool TakeLoneByte(std::string& text, uint8_t& byte)
{
    if (text.size() < 3)
        return false;
    const char* end = text.data() + text.size();
    const char* cursor = end - 3;
    const uint32_t cp = DecodeUTF8(cursor, end);
    if (cursor != end || cp < kLoneByteBase || cp > kLoneByteBase + 0xFF)
        return false;
    byte = static_cast<uint8_t>(cp - kLoneByteBase);
    text.resize(text.size() - 3);
    return true;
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
    const std::string bytes = pair->bytesValue.value_or(std::string());
    const size_t even = bytes.size() & ~size_t(1);
    std::string text = Utf16()->GetString(reinterpret_cast<const uint8_t*>(bytes.data()), even);
    if (even != bytes.size())
        text += LoneByteText(static_cast<uint8_t>(bytes.back()));
    try
    {
        OrvaneEngine::PlayerPrefs::SetString(*pair->strKey, text);
        OrvaneEngine::PlayerPrefs::Save();
    }
    catch (const std::exception& error)
    {
        LogModule::Error("PlayerPreferenceData: cannot keep {0}: {1}", *pair->strKey, error.what());
    }
}

void PlayerPreferenceData::GetInfo(std::shared_ptr<CppMsg::CppMsgStrInfo> info)
{
    if (!info || info->infos.empty())
        return;
    const std::string& key = info->infos[0];
    std::string text = OrvaneEngine::PlayerPrefs::GetString(key);
    uint8_t lone = 0;
    const bool hasLone = TakeLoneByte(text, lone);
    const std::vector<uint8_t> bytes = Utf16()->GetBytes(text);
    CppMsg::CppMsgKeyBytesPair answer;
    answer.strKey = key;
    answer.bytesValue = std::string(bytes.begin(), bytes.end());
    if (hasLone)
        answer.bytesValue->push_back(static_cast<char>(lone));
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&answer, CppInterface::CppMsgId::PushInfoToCpp2);
}
} // namespace GameLogic
