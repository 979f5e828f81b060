#include "LogicCpp/Network/StructMsg/CMsgRoleSelect.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"

namespace LogicCpp
{

CMsgRoleSelect::CMsgRoleSelect()
{
    m_SendSize = kSize;
}

CMsgRoleSelect::~CMsgRoleSelect() = default;

void CMsgRoleSelect::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgRoleSelect>());
}

void CMsgRoleSelect::Process(CppMsgRoleSelect* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 4, message->idaccount());
    WriteRecordValue(m_Buf, 4, 4, message->idauthoaccount());
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
