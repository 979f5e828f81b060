#include "LogicCpp/Network/MsgHandlerTemplate.h"

#include "LogicCpp/Base/LogModule.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/MsgHandlerMgr.h"

namespace LogicCpp
{

bool IMsgHandlerBase::OwnerDropsMalformed() const
{
    return m_Mgr != nullptr && m_Mgr->DropsMalformed();
}

void LogUnreadablePayload(short id, short length, const char* kind)
{
    Singleton<LogModule>::Instance()->Error("Unreadable %s dropped, Id:%d, Length:%d", kind, id, length);
}

} // namespace LogicCpp
