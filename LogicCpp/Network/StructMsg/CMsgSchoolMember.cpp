#include "LogicCpp/Network/StructMsg/CMsgSchoolMember.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using SchoolMsg = CppMsgSchoolMember;
using SchoolEntry = CppMsgST_MEMBERINFO;
using SchoolKind = RecordKind;
const RecordFieldRow<SchoolMsg> kSchoolHead[] = {
    Field(0, SchoolKind::U8, &SchoolMsg::set_ucaction),
    Field(1, SchoolKind::U8, &SchoolMsg::set_ucamount),
};
const RecordFieldRow<SchoolEntry> kSchoolEntry[] = {
    Field(0, SchoolKind::U32, &SchoolEntry::set_idmember),
    Field(36, SchoolKind::U8, &SchoolEntry::set_uclevel),
    Field(37, SchoolKind::U8, &SchoolEntry::set_ucprofession),
    Field(38, SchoolKind::U8, &SchoolEntry::set_ucbetrayaldays),
    Field(40, SchoolKind::U16, &SchoolEntry::set_uspkvalue),
    Field(42, SchoolKind::U16, &SchoolEntry::set_usrank),
    Field(44, SchoolKind::U8, &SchoolEntry::set_ucnobilityrank),
    Field(45, SchoolKind::U8, &SchoolEntry::set_ucrelation),
    Field(46, SchoolKind::U8, &SchoolEntry::set_ucstatus),
    Field(47, SchoolKind::U8, &SchoolEntry::set_ucmembertitle),
    Field(48, SchoolKind::U32, &SchoolEntry::set_dwsynid_rank),
    Field(52, SchoolKind::U32, &SchoolEntry::set_dwlookface),
    Field(56, SchoolKind::U16, &SchoolEntry::set_usstatus),
    Field(58, SchoolKind::U16, &SchoolEntry::set_usbattlelev),
    Field(60, SchoolKind::S32, &SchoolEntry::set_njoindate),
    Field(64, SchoolKind::U16, &SchoolEntry::set_uschallengepos),
    Field(66, SchoolKind::U8, &SchoolEntry::set_bsell),
    Field(67, SchoolKind::U8, &SchoolEntry::set_bharl),
};
} // namespace

CMsgSchoolMember::CMsgSchoolMember()
{
    m_SendSize = kHeadSize + kEntrySize;
}

CMsgSchoolMember::~CMsgSchoolMember() = default;

void CMsgSchoolMember::Process(CMsgSchoolMember* record)
{
    if (record == nullptr)
        return;
    const int received = record->GetSize_Receive();
    NoteRecordLength(kId, received, kHeadSize);
    CppMsgSchoolMember message;
    ReadRecordFields(record->m_Buf, kSchoolHead, message);
    const int entries = BoundedEntryCount(kId, static_cast<int>(message.ucamount()), received, kHeadSize, kEntrySize);
    for (int i = 0; i < entries; ++i)
    {
        const unsigned char* entry = record->m_Buf + kHeadSize + kEntrySize * i;
        CppMsgST_MEMBERINFO* out = message.add_setmembers();
        ReadRecordFields(entry, kSchoolEntry, *out);
        out->set_szname(RecordText(entry, 4, 16));
        out->set_szmate(RecordText(entry, 20, 16));
    }
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
