/*
 * Passes names between the server and the behaviours. A received record becomes a CppMsgName; a
 * message from the behaviours is written into the registered object's own buffer and sent from
 * there, so that buffer is reused by later requests.
 */
#include "LogicCpp/Network/StructMsg/CMsgName.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgReceiver.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

#include <algorithm>
#include <string>

namespace LogicCpp
{

namespace
{
using NameMsg = CppMsgName;
// Bytes 0 to 3 are stored under each of their readings, as one 32-bit value twice and as two
// 16-bit positions; ustype does not decide which is filled.
const RecordFieldRow<NameMsg> kNameFields[] = {
    Field(0, RecordKind::U32, &NameMsg::set_dwdata), Field(0, RecordKind::U32, &NameMsg::set_idtarget),
    Field(0, RecordKind::U16, &NameMsg::set_usposx), Field(2, RecordKind::U16, &NameMsg::set_usposy),
    Field(4, RecordKind::U16, &NameMsg::set_ustype),
};
} // namespace

CMsgName::CMsgName()
{
    m_Strings.SetBuf(m_Buf + kStringsOffset, kStringsCapacity);
}

CMsgName::~CMsgName() = default;

void CMsgName::RegisterCSharpMsg()
{
    Singleton<CSharpMsgReceiver>::Instance()->RegisterOwnedHandler(kId, std::make_unique<CMsgName>());
}

void CMsgName::Process(CMsgName* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kStringsOffset);
    CppMsgName message;
    ReadRecordFields(record->m_Buf, kNameFields, message);
    ReadRecordStrings(record->m_Buf, record->GetSize_Receive(), kStringsOffset, kStringsCapacity, kId,
                      message.mutable_szbufs());
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

void CMsgName::Process(CppMsgName* message)
{
    if (message == nullptr)
        return;
    uint32_t slot = message->dwdata();
    // Presence is tested, not the value: a type 121 request with dwdata set to 0 still sends 0,
    // and one without it sends idtarget.
    if (!message->has_dwdata() && message->ustype() == kBattleLevelsType)
        slot = message->idtarget();
    WriteRecordValue(m_Buf, 0, 4, slot);
    WriteRecordValue(m_Buf, 4, 2, message->ustype());
    // The returned size includes the head and the list, so it has to be stored before the record
    // is sent.
    m_SendSize = WriteRecordStrings(m_Buf, m_Strings, kStringsOffset, message->szbufs(), 1);
    SendGameRecord(kId, this);
    // The warehouse password is on the wire now: no copy of it stays in the record area or in
    // the bridge message, as the behaviours' sender leaves none in its buffers.
    if (message->ustype() == kDepotPasswordType)
    {
        // Has to follow the send, which takes the text from this buffer; the six head bytes stay.
        std::fill(m_Buf + kStringsOffset, m_Buf + kBufSize, 0);
        // Overwrites the characters in place and keeps each length, since clearing a string alone
        // would leave them in its memory.
        for (std::string& text : *message->mutable_szbufs())
            std::fill(text.begin(), text.end(), '\0');
    }
}

} // namespace LogicCpp
