#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/AppMsgTable.h"
#include "LogicCpp/AppLogic/MainScene/MsgKeyExchangeHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/NetWorkLogic.h"
#include "LogicCpp/Network/StructMsg/CMsgItem.h"
#include "LogicCpp/Network/StructMsg/CMsgItemInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgItemInfoEx.h"
#include "LogicCpp/Network/StructMsg/CMsgMessageList.h"
#include "LogicCpp/Network/StructMsg/CMsgName.h"
#include "LogicCpp/Network/StructMsg/CMsgOfficialTvr.h"
#include "LogicCpp/Network/StructMsg/CMsgPackage.h"
#include "LogicCpp/Network/StructMsg/CMsgPlayer.h"
#include "LogicCpp/Network/StructMsg/CMsgResumePlayer.h"
#include "LogicCpp/Network/StructMsg/CMsgServerInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgTalk.h"
#include "LogicCpp/Network/StructMsg/CMsgTvrPackage.h"
#include "LogicCpp/Network/StructMsg/CMsgUserInfo.h"
#include "LogicCpp/Network/StructMsg/MsgGameTick.h"

#include <memory>

namespace LogicCpp
{

namespace
{
template<typename Handler>
std::unique_ptr<IMsgHandlerBase> MakeGameRecordHandler()
{
    return std::make_unique<Handler>();
}

struct GameRecordRow
{
    short id;
    std::unique_ptr<IMsgHandlerBase> (*make)();
};

// The game-server record handlers, in their table's order.
const GameRecordRow kGameRecordRows[] = {
    {MsgGameTick::kId, MakeGameRecordHandler<MsgGameTickHandler>},
    {CMsgMessageList::kId, MakeGameRecordHandler<CMsgMessageListHandler>},
    {CMsgName::kId, MakeGameRecordHandler<CMsgNameHandler>},
    {CMsgTalk::kId, MakeGameRecordHandler<CMsgTalkHandler>},
    {CMsgUserInfo::kId, MakeGameRecordHandler<CMsgUserInfoHandler>},
    {CMsgItemInfo::kId, MakeGameRecordHandler<CMsgItemInfoHandler>},
    {CMsgItem::kId, MakeGameRecordHandler<CMsgItemHandler>},
    {CMsgResumePlayer::kId, MakeGameRecordHandler<CMsgResumePlayerHandler>},
    {CMsgPackage::kId, MakeGameRecordHandler<CMsgPackageHandler>},
    {CMsgServerInfo::kId, MakeGameRecordHandler<CMsgServerInfoHandler>},
    {CMsgTvrPackage::kId, MakeGameRecordHandler<CMsgTvrPackageHandler>},
    {CMsgPlayer::kId, MakeGameRecordHandler<CMsgPlayerHandler>},
    {CMsgItemInfoEx::kId, MakeGameRecordHandler<CMsgItemInfoExHandler>},
    {CMsgOfficialTvr::kId, MakeGameRecordHandler<CMsgOfficialTvrHandler>},
};
} // namespace

void NetMsgRegister::RegisterAppMsg()
{
    NetWorkLogic* network = Singleton<AppManager>::Instance()->AppNetwork();
    if (network == nullptr)
        return;
    size_t count = 0;
    const AppMsgRow* rows = AppMsgRows(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (rows[i].registerFn != nullptr)
            rows[i].registerFn();
    }
}

void NetMsgRegister::RegisterGameMsg()
{
    NetWorkLogic* network = Singleton<GameManager>::Instance()->GameNetwork();
    if (network == nullptr)
        return;
    // The index may be pushed again for the same connection: an id that has its handler keeps
    // it, so a record is never converted (or a tick answered) twice.
    for (const GameRecordRow& row : kGameRecordRows)
    {
        if (!network->HadRegNetMsgHandler(row.id))
            network->RegisterOwnedHandler(row.id, row.make());
    }
}

void NetMsgRegister::OnAppConnected()
{
    MsgKeyExchangeHandler::Send();
}

} // namespace LogicCpp
