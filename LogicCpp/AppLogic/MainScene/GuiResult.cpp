#include "LogicCpp/AppLogic/MainScene/GuiResult.h"

#include "ErrorMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"
#include "MsgCommon.pb.h"
#include "MsgGuiEvent.pb.h"

namespace LogicCpp
{

void SendStrInfo(short bridgeId, std::initializer_list<std::string> strings)
{
    CppMsgStrInfo info;
    for (const std::string& text : strings)
        info.add_infos(text);
    Singleton<CSharpMsgSender>::Instance()->Send(bridgeId, &info);
}

void SendResult(short bridgeId, const ErrorMsg& result, std::initializer_list<std::string> onSuccess)
{
    if (result.errcode() != 0)
    {
        SendStrInfo(bridgeId, {std::to_string(result.errcode()), result.desc()});
        return;
    }
    CppMsgStrInfo info;
    info.add_infos("success");
    for (const std::string& text : onSuccess)
        info.add_infos(text);
    Singleton<CSharpMsgSender>::Instance()->Send(bridgeId, &info);
}

short CtrlId(const CppMsgGuiEvent& event)
{
    return static_cast<short>(event.nctrlid());
}

bool IsCommand(const CppMsgGuiEvent& event, const char* keyword)
{
    return event.neventtype() == 7 && event.infos_size() >= 1 && event.infos(0) == keyword;
}

} // namespace LogicCpp
