#include "LogicCpp/AppLogic/AppManager/NetMsgRegister.h"

#include "LogicCpp/AppLogic/AppManager/AppManager.h"
#include "LogicCpp/AppLogic/AppManager/AppMsgTable.h"
#include "LogicCpp/AppLogic/AppManager/StructMsgTables.h"
#include "LogicCpp/AppLogic/MainScene/MsgKeyExchangeHandler.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/GameLogic/GameManager/GameManager.h"
#include "LogicCpp/Network/NetWorkLogic.h"

namespace LogicCpp
{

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
    size_t count = 0;
    const GameRecordRow* rows = GameRecordRows(count);
    for (size_t i = 0; i < count; ++i)
    {
        if (!network->HadRegNetMsgHandler(rows[i].id))
            network->RegisterOwnedHandler(rows[i].id, rows[i].make());
    }
}

void NetMsgRegister::OnAppConnected()
{
    MsgKeyExchangeHandler::Send();
}

} // namespace LogicCpp
