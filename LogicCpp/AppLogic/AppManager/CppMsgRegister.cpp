#include "LogicCpp/AppLogic/AppManager/CppMsgRegister.h"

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
    // The game-server struct-message request handlers register here, in their table's order.
}

} // namespace LogicCpp
