#include "LogicCpp/Network/StructMsg/CMsgQueryInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"

namespace LogicCpp
{

CMsgQueryInfo::CMsgQueryInfo()
{
    m_Strings.SetBuf(m_Buf + kStringsOffset, kStringsCapacity);
}

CMsgQueryInfo::~CMsgQueryInfo() = default;

void CMsgQueryInfo::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgQueryInfo>());
}

void CMsgQueryInfo::Process(CppMsgQueryInfo* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 4, message->idtarget());
    WriteRecordValue(m_Buf, 4, 4, message->dwdata());
    WriteRecordValue(m_Buf, 8, 1, message->ucaction());
    m_Buf[9] = 0;
    WriteRecordValue(m_Buf, 10, 2, message->usquerytype());
    m_SendSize = WriteRecordStrings(m_Buf, m_Strings, kStringsOffset, message->szbuf(), 3);
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
