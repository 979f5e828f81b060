#include "LogicCpp/AppLogic/AppManager/StructMsgTables.h"

#include "LogicCpp/Network/StructMsg/CMsgAction.h"
#include "LogicCpp/Network/StructMsg/CMsgAction2.h"
#include "LogicCpp/Network/StructMsg/CMsgConnect.h"
#include "LogicCpp/Network/StructMsg/CMsgDataArray.h"
#include "LogicCpp/Network/StructMsg/CMsgFamily.h"
#include "LogicCpp/Network/StructMsg/CMsgFamilyAttrInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgFriend.h"
#include "LogicCpp/Network/StructMsg/CMsgItem.h"
#include "LogicCpp/Network/StructMsg/CMsgItemAttrib.h"
#include "LogicCpp/Network/StructMsg/CMsgItemInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgItemInfoEx.h"
#include "LogicCpp/Network/StructMsg/CMsgMessageList.h"
#include "LogicCpp/Network/StructMsg/CMsgName.h"
#include "LogicCpp/Network/StructMsg/CMsgOfficialTvr.h"
#include "LogicCpp/Network/StructMsg/CMsgPackage.h"
#include "LogicCpp/Network/StructMsg/CMsgPartner.h"
#include "LogicCpp/Network/StructMsg/CMsgPlayer.h"
#include "LogicCpp/Network/StructMsg/CMsgQueryBuiFriend.h"
#include "LogicCpp/Network/StructMsg/CMsgQueryInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgResumePlayer.h"
#include "LogicCpp/Network/StructMsg/CMsgRoleSelect.h"
#include "LogicCpp/Network/StructMsg/CMsgSchoolMember.h"
#include "LogicCpp/Network/StructMsg/CMsgServerInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgSynMemberInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgSynProfferAttrib.h"
#include "LogicCpp/Network/StructMsg/CMsgSyndicate.h"
#include "LogicCpp/Network/StructMsg/CMsgSyndicateAttributeInfo.h"
#include "LogicCpp/Network/StructMsg/CMsgTalk.h"
#include "LogicCpp/Network/StructMsg/CMsgTavrelAttrib.h"
#include "LogicCpp/Network/StructMsg/CMsgTvrPackage.h"
#include "LogicCpp/Network/StructMsg/CMsgUserAttrib.h"
#include "LogicCpp/Network/StructMsg/CMsgUserInfo.h"
#include "LogicCpp/Network/StructMsg/MsgGameTick.h"

namespace LogicCpp
{

namespace
{
template<typename Handler>
std::unique_ptr<IMsgHandlerBase> MakeGameRecordHandler()
{
    return std::make_unique<Handler>();
}

// clang-format off
const GameRecordRow kGameRecordRows[] = {
    {MsgGameTick::kId, "MsgGameTickHandler", MakeGameRecordHandler<MsgGameTickHandler>},
    {CMsgAction::kId, "CMsgActionHandler", MakeGameRecordHandler<CMsgActionHandler>},
    {CMsgFriend::kId, "CMsgFriendHandler", MakeGameRecordHandler<CMsgFriendHandler>},
    {CMsgMessageList::kId, "CMsgMessageListHandler", MakeGameRecordHandler<CMsgMessageListHandler>},
    {CMsgName::kId, "CMsgNameHandler", MakeGameRecordHandler<CMsgNameHandler>},
    {CMsgPartner::kId, "CMsgPartnerHandler", MakeGameRecordHandler<CMsgPartnerHandler>},
    {CMsgSchoolMember::kId, "CMsgSchoolMemberHandler", MakeGameRecordHandler<CMsgSchoolMemberHandler>},
    {CMsgSyndicate::kId, "CMsgSyndicateHandler", MakeGameRecordHandler<CMsgSyndicateHandler>},
    {CMsgSyndicateAttributeInfo::kId, "CMsgSyndicateAttributeInfoHandler", MakeGameRecordHandler<CMsgSyndicateAttributeInfoHandler>},
    {CMsgSynMemberInfo::kId, "CMsgSynMemberInfoHandler", MakeGameRecordHandler<CMsgSynMemberInfoHandler>},
    {CMsgSynProfferAttrib::kId, "CMsgSynProfferAttribHandler", MakeGameRecordHandler<CMsgSynProfferAttribHandler>},
    {CMsgTalk::kId, "CMsgTalkHandler", MakeGameRecordHandler<CMsgTalkHandler>},
    {CMsgUserInfo::kId, "CMsgUserInfoHandler", MakeGameRecordHandler<CMsgUserInfoHandler>},
    {CMsgItemInfo::kId, "CMsgItemInfoHandler", MakeGameRecordHandler<CMsgItemInfoHandler>},
    {CMsgItem::kId, "CMsgItemHandler", MakeGameRecordHandler<CMsgItemHandler>},
    {CMsgDataArray::kId, "CMsgDataArrayHandler", MakeGameRecordHandler<CMsgDataArrayHandler>},
    {CMsgTavrelAttrib::kId, "CMsgTavrelAttribHandler", MakeGameRecordHandler<CMsgTavrelAttribHandler>},
    {CMsgResumePlayer::kId, "CMsgResumePlayerHandler", MakeGameRecordHandler<CMsgResumePlayerHandler>},
    {CMsgUserAttrib::kId, "CMsgUserAttribHandler", MakeGameRecordHandler<CMsgUserAttribHandler>},
    {CMsgPackage::kId, "CMsgPackageHandler", MakeGameRecordHandler<CMsgPackageHandler>},
    {CMsgItemAttrib::kId, "CMsgItemAttribHandler", MakeGameRecordHandler<CMsgItemAttribHandler>},
    {CMsgServerInfo::kId, "CMsgServerInfoHandler", MakeGameRecordHandler<CMsgServerInfoHandler>},
    {CMsgTvrPackage::kId, "CMsgTvrPackageHandler", MakeGameRecordHandler<CMsgTvrPackageHandler>},
    {CMsgPlayer::kId, "CMsgPlayerHandler", MakeGameRecordHandler<CMsgPlayerHandler>},
    {CMsgFamily::kId, "CMsgFamilyHandler", MakeGameRecordHandler<CMsgFamilyHandler>},
    {CMsgFamilyAttrInfo::kId, "CMsgFamilyAttrInfoHandler", MakeGameRecordHandler<CMsgFamilyAttrInfoHandler>},
    {CMsgAction2::kId, "CMsgAction2Handler", MakeGameRecordHandler<CMsgAction2Handler>},
    {CMsgItemInfoEx::kId, "CMsgItemInfoExHandler", MakeGameRecordHandler<CMsgItemInfoExHandler>},
    {CMsgOfficialTvr::kId, "CMsgOfficialTvrHandler", MakeGameRecordHandler<CMsgOfficialTvrHandler>},
};

const BridgeRequestRow kBridgeRequestRows[] = {
    {CMsgAction::kId, "CMsgAction", CMsgAction::RegisterCSharpMsg},
    {CMsgConnect::kId, "CMsgConnect", CMsgConnect::RegisterCSharpMsg},
    {CMsgName::kId, "CMsgName", CMsgName::RegisterCSharpMsg},
    {CMsgQueryBuiFriend::kId, "CMsgQueryBuiFriend", CMsgQueryBuiFriend::RegisterCSharpMsg},
    {CMsgSyndicate::kId, "CMsgSyndicate", CMsgSyndicate::RegisterCSharpMsg},
    {CMsgSynMemberInfo::kId, "CMsgSynMemberInfo", CMsgSynMemberInfo::RegisterCSharpMsg},
    {CMsgTalk::kId, "CMsgTalk", CMsgTalk::RegisterCSharpMsg},
    {CMsgItemInfo::kId, "CMsgItemInfo", CMsgItemInfo::RegisterCSharpMsg},
    {CMsgItem::kId, "CMsgItem", CMsgItem::RegisterCSharpMsg},
    {CMsgPackage::kId, "CMsgPackage", CMsgPackage::RegisterCSharpMsg},
    {CMsgServerInfo::kId, "CMsgServerInfo", CMsgServerInfo::RegisterCSharpMsg},
    {CMsgRoleSelect::kId, "CMsgRoleSelect", CMsgRoleSelect::RegisterCSharpMsg},
    {CMsgQueryInfo::kId, "CMsgQueryInfo", CMsgQueryInfo::RegisterCSharpMsg},
    {CMsgTvrPackage::kId, "CMsgTvrPackage", CMsgTvrPackage::RegisterCSharpMsg},
    {CMsgFamily::kId, "CMsgFamily", CMsgFamily::RegisterCSharpMsg},
    {CMsgDataArray::kId, "CMsgDataArray", CMsgDataArray::RegisterCSharpMsg},
    {CMsgAction2::kId, "CMsgAction2", CMsgAction2::RegisterCSharpMsg},
    {CMsgOfficialTvr::kId, "CMsgOfficialTvr", CMsgOfficialTvr::RegisterCSharpMsg},
};
// clang-format on
} // namespace

const GameRecordRow* GameRecordRows(size_t& count)
{
    count = sizeof(kGameRecordRows) / sizeof(kGameRecordRows[0]);
    return kGameRecordRows;
}

const BridgeRequestRow* BridgeRequestRows(size_t& count)
{
    count = sizeof(kBridgeRequestRows) / sizeof(kBridgeRequestRows[0]);
    return kBridgeRequestRows;
}

} // namespace LogicCpp
