#include "LogicCpp/Network/StructMsg/CMsgServerInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using ServerInfoMsg = CppMsgServerInfo;
const RecordFieldRow<ServerInfoMsg> kServerInfoFields[] = {
    Field(0, RecordKind::U16, &ServerInfoMsg::set_unactiontype),
    Field(4, RecordKind::S32, &ServerInfoMsg::set_dwserversystemtime),
    Field(8, RecordKind::S32, &ServerInfoMsg::set_dwservertimezone),
};
} // namespace

CMsgServerInfo::CMsgServerInfo()
{
    m_SendSize = kSize;
}

CMsgServerInfo::~CMsgServerInfo() = default;

void CMsgServerInfo::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgServerInfo>());
}

void CMsgServerInfo::Process(CMsgServerInfo* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    CppMsgServerInfo message;
    ReadRecordFields(record->m_Buf, kServerInfoFields, message);
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgServerInfo::Process(CppMsgServerInfo* message)
{
    if (message == nullptr)
        return;
    WriteRecordValue(m_Buf, 0, 2, message->unactiontype());
    WriteRecordValue(m_Buf, 2, 2, 0);
    WriteRecordValue(m_Buf, 4, 4, static_cast<uint32_t>(message->dwserversystemtime()));
    WriteRecordValue(m_Buf, 8, 4, static_cast<uint32_t>(message->dwservertimezone()));
    m_SendSize = kSize;
    SendGameRecord(kId, this);
}

} // namespace LogicCpp
