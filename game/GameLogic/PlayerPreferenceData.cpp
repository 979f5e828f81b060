#include "game/GameLogic/PlayerPreferenceData.h"

#include "GameMessages.h"
#include "game/CppInterface/CppMsgReceiver.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "scripting-api/PlayerPrefs.h"
#include "scripting-api/TextEncoding.h"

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
    const std::string text = Utf16()->GetString(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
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
    const std::vector<uint8_t> bytes = Utf16()->GetBytes(OrvaneEngine::PlayerPrefs::GetString(key));
    CppMsg::CppMsgKeyBytesPair answer;
    answer.strKey = key;
    answer.bytesValue = std::string(bytes.begin(), bytes.end());
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&answer, CppInterface::CppMsgId::PushInfoToCpp2);
}
} // namespace GameLogic
