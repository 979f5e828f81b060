/*
 * Turns a received page of messages into a CppMsgMessageList and sends it to the behaviours. The
 * head's count is bounded by the received length, then each whole entry is copied, its numbers by
 * table and its two texts by offset.
 */
#include "LogicCpp/Network/StructMsg/CMsgMessageList.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using MessageListMsg = CppMsgMessageList;
using MessageListEntry = CppMsgMessageList_Message_t;
const RecordFieldRow<MessageListMsg> kMessageListHead[] = {
    Field(0, RecordKind::S32, &MessageListMsg::set_npageno),
    Field(4, RecordKind::S16, &MessageListMsg::set_usindex),
    Field(6, RecordKind::S16, &MessageListMsg::set_usamount),
};
// The gaps hold text that Process reads itself: 12 to 27 the name, 32 to 183 the words, up to the
// end of the 184-byte entry.
const RecordFieldRow<MessageListEntry> kMessageListEntry[] = {
    Field(0, RecordKind::U32, &MessageListEntry::set_idmessage),
    Field(4, RecordKind::S32, &MessageListEntry::set_nindex),
    Field(8, RecordKind::U32, &MessageListEntry::set_iduser),
    Field(28, RecordKind::S32, &MessageListEntry::set_naddition),
};
} // namespace

CMsgMessageList::CMsgMessageList()
{
    m_SendSize = kHeadSize + kEntrySize;
}

CMsgMessageList::~CMsgMessageList() = default;

void CMsgMessageList::Process(CMsgMessageList* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    // One message serves every page; Clear keeps the entry objects for the next one.
    static CppMsgMessageList message;
    message.Clear();
    ReadRecordFields(record->m_Buf, kMessageListHead, message);
    const int amount = message.usamount();
    const int entries = BoundedEntryCount(kId, amount, received, kHeadSize, kEntrySize);
    // Keeps the count equal to the list: a head claiming 5 entries in a record with room for 2
    // goes out with 2.
    if (entries < amount)
        message.set_usamount(entries);
    for (int i = 0; i < entries; ++i)
    {
        // Entries lie back to back after the head, so entry 2 starts at 8 + 184 * 2 = 376.
        const unsigned char* entry = record->m_Buf + kHeadSize + kEntrySize * i;
        CppMsgMessageList_Message_t* out = message.add_tmessages();
        ReadRecordFields(entry, kMessageListEntry, *out);
        out->set_szname(RecordText(entry, 12, 16));
        out->set_szwords(RecordText(entry, 32, 152));
    }
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
