#include "LogicCpp/Network/StructMsg/CMsgQueryBuiFriend.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"

#include <cstring>

namespace LogicCpp
{

CMsgQueryBuiFriend::CMsgQueryBuiFriend()
{
    m_SendSize = kSize;
}

CMsgQueryBuiFriend::~CMsgQueryBuiFriend() = default;

void CMsgQueryBuiFriend::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgQueryBuiFriend>());
}

void CMsgQueryBuiFriend::Process(CppMsgQueryBuiFriend* message)
{
    if (message == nullptr)
        return;
    memset(m_Buf, 0, kSize);
    WriteRecordValue(m_Buf, 0, 2, message->usaction());
    WriteRecordValue(m_Buf, 4, 4, message->idtarget());
    WriteRecordValue(m_Buf, 8, 4, message->idsubuser());
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
