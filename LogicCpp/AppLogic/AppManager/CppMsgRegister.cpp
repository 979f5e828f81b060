#include "LogicCpp/AppLogic/AppManager/CppMsgRegister.h"

#include "LogicCpp/AppLogic/MainScene/GuiEventDeliver.h"
#include "LogicCpp/Network/StructMsg/CMsgConnect.h"
#include "LogicCpp/Network/StructMsg/CMsgItem.h"
#include "LogicCpp/Network/StructMsg/CMsgItemInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgName.h"
#include "LogicCpp/Network/StructMsg/CMsgOfficialTvr.h"
#include "LogicCpp/Network/StructMsg/CMsgPackage.h"
#include "LogicCpp/Network/StructMsg/CMsgQueryInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgRoleSelect.h"
#include "LogicCpp/Network/StructMsg/CMsgServerInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgTalk.h"
#include "LogicCpp/Network/StructMsg/CMsgTvrPackage.h"
#include "LogicCpp/OrvaneInterface/MsgPushInfoToCppHandler.h"
#include "LogicCpp/OrvaneInterface/MsgPushInfoToCppHandler2.h"

namespace LogicCpp
{

void CppMsgRegister::Register()
{
    GuiEventDeliver::Instance()->Register();
    MsgPushInfoToCppHandler::Register();
    MsgPushInfoToCppHandler2::Register();
    // The game-server request objects, in their table's order.
    // clang-format off
    static void (*const kStructRequests[])() = {
        CMsgConnect::RegisterCSharpMsg,
        CMsgName::RegisterCSharpMsg,
        CMsgTalk::RegisterCSharpMsg,
        CMsgItemInfo::RegisterCSharpMsg,
        CMsgItem::RegisterCSharpMsg,
        CMsgPackage::RegisterCSharpMsg,
        CMsgServerInfo::RegisterCSharpMsg,
        CMsgRoleSelect::RegisterCSharpMsg,
        CMsgQueryInfo::RegisterCSharpMsg,
        CMsgTvrPackage::RegisterCSharpMsg,
        CMsgOfficialTvr::RegisterCSharpMsg,
    };
    // clang-format on
    for (auto registerFn : kStructRequests)
        registerFn();
}

} // namespace LogicCpp
