#include "game/Network/StructMsg/StructMsgBase.h"

#include "game/Base/RemoteLog/GameLoginLog.h"
#include "game/CppInterface/CppMsgSender.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/MessageHelper.h"
#include "game/Network/StringEncodingConvert.h"
#include "game/VqGUI/Monster/NoticeInfo.h"

namespace Network::StructMsg
{
Network::MessageHandlerMgr& NativeMsgHandlers()
{
    return VqSingleton<CppInterface::CppMsgReceiver>::GetInstance()->m_MsgHandlerMgr;
}

void SendStructMsg(const IExtensible& msg, int16_t id)
{
    VqSingleton<CppInterface::CppMsgSender>::GetInstance()->Send(&msg, static_cast<CppInterface::CppMsgId>(id));
}

std::string DecodeGbText(const std::string& bytes)
{
    if (bytes.empty())
        return std::string();
    return StringEncodingConvert::GetUniStr(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::string EncodeGbText(const std::string& text)
{
    const std::vector<uint8_t> gb = StringEncodingConvert::ConvertToGb(text);
    return std::string(gb.begin(), gb.end());
}

std::string TextAt(const std::vector<std::string>& texts, size_t index)
{
    return index < texts.size() ? DecodeGbText(texts[index]) : std::string();
}

GameLogic::GameManager& Game()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}

GameLogic::HeroData& Hero()
{
    return Game().GetHeroData();
}

bool IsForHero(uint32_t userId)
{
    return Hero().IsHero(userId);
}

void AddLoginLogLine(const char* message, uint32_t number)
{
    if (!Game().IsDoingLoginGame())
        return;
    Singleton<Base::RemoteLog::GameLoginLog>::Instance()->AddLogInfo(std::string("received ") + message + " " +
                                                                     std::to_string(number) + " during game login");
}

void RaiseMergeNotice(int32_t kind, int32_t value)
{
    MessageHelper::Broadcast<MonsterMergeDlg::NoticeInfo>(MessageName::PetMergeChanged, {kind, value});
}

void RaisePackageNotice(int32_t kind, int32_t value)
{
    MessageHelper::Broadcast<GameMonsterPackageMain::NoticeInfo>(MessageName::PetPackageChanged, {kind, value});
}

void RaiseItemPackage(int value)
{
    MessageHelper::Broadcast<int>(MessageName::ItemPackageReceived, value);
}

void RaisePlayerWindow(int value)
{
    MessageHelper::Broadcast<int>(MessageName::PlayerWindowChanged, value);
}

void RaisePackageTypeEvents(int packageType)
{
    switch (packageType)
    {
    case 0:
        RaiseItemPackage(0);
        break;
    case 1:
        RaiseMergeNotice(0, 0);
        RaisePackageNotice(0, 0);
        break;
    case 2:
        RaisePackageNotice(2, 0);
        break;
    default:
        break;
    }
}
} // namespace Network::StructMsg
