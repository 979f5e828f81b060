#include "LogicCpp/AppLogic/AppManager/CppMsgRegister.h"

#include "LogicCpp/AppLogic/AppManager/StructMsgTables.h"
#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/OrvaneInterface/MsgPushInfoToCppHandler.h"
#include "LogicCpp/OrvaneInterface/MsgPushInfoToCppHandler2.h"

namespace LogicCpp
{

void CppMsgRegister::Register()
{
    GuiEventDeliver::Instance()->Register();
    MsgPushInfoToCppHandler::Register();
    MsgPushInfoToCppHandler2::Register();
    size_t count = 0;
    const BridgeRequestRow* rows = BridgeRequestRows(count);
    for (size_t i = 0; i < count; ++i)
        rows[i].registerFn();
}

} // namespace LogicCpp
