#include "LogicCpp/Network/StructMsg/CMsgFamilyAttrInfo.h"

#include "GameServerMsg.pb.h"
#include "LogicCpp/Base/Singleton.h"
#include "LogicCpp/Network/StructMsg/RecordFields.h"
#include "LogicCpp/OrvaneInterface/CSharpMsgSender.h"

namespace LogicCpp
{

namespace
{
using FamilyAttrMsg = CppMsgFamilyAttrInfo;
using FamilyAttrKind = RecordKind;
const RecordFieldRow<FamilyAttrMsg> kFamilyAttrFields[] = {
    Field(0, FamilyAttrKind::U16, &FamilyAttrMsg::set_usaction),
    Field(4, FamilyAttrKind::U32, &FamilyAttrMsg::set_idfamily),
    Field(24, FamilyAttrKind::U16, &FamilyAttrMsg::set_usrank),
    Field(44, FamilyAttrKind::U32, &FamilyAttrMsg::set_dwmoneyhi),
    Field(48, FamilyAttrKind::U32, &FamilyAttrMsg::set_dwmoneylo),
    Field(52, FamilyAttrKind::S32, &FamilyAttrMsg::set_nrepute),
    Field(56, FamilyAttrKind::S32, &FamilyAttrMsg::set_namount),
    Field(60, FamilyAttrKind::U32, &FamilyAttrMsg::set_idchallengemap),
    Field(64, FamilyAttrKind::U32, &FamilyAttrMsg::set_idoccupymap),
    Field(68, FamilyAttrKind::S32, &FamilyAttrMsg::set_nchallengers),
    Field(72, FamilyAttrKind::S32, &FamilyAttrMsg::set_nstartower),
    Field(76, FamilyAttrKind::U16, &FamilyAttrMsg::set_ususerrank),
    Field(80, FamilyAttrKind::S32, &FamilyAttrMsg::set_nuserproffer),
};
} // namespace

CMsgFamilyAttrInfo::CMsgFamilyAttrInfo()
{
    m_SendSize = kSize;
}

CMsgFamilyAttrInfo::~CMsgFamilyAttrInfo() = default;

void CMsgFamilyAttrInfo::Process(CMsgFamilyAttrInfo* record)
{
    if (record == nullptr)
        return;
    NoteRecordLength(kId, record->GetSize_Receive(), kSize);
    CppMsgFamilyAttrInfo message;
    ReadRecordFields(record->m_Buf, kFamilyAttrFields, message);
    message.add_szname(RecordText(record->m_Buf, 8, 16));
    message.add_szleader(RecordText(record->m_Buf, 26, 18));
    Singleton<CSharpMsgSender>::Instance()->Send(kId, &message);
}

} // namespace LogicCpp
