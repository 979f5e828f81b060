// Every schema's parser meets outside bytes (bridge records, application-server frames, table
// files): any input must parse or fail cleanly, and what parses must encode to bytes that parse
// back to the same encoding. Input: one byte choosing the message type, then the payload.
#include "DataConfig.pb.h"
#include "ErrorMsg.pb.h"
#include "GameServerMsg.pb.h"
#include "Login.pb.h"
#include "MsgAppMainScene.pb.h"
#include "MsgCommon.pb.h"
#include "MsgGameLock.pb.h"
#include "MsgGuiEvent.pb.h"
#include "MsgIntegral.pb.h"
#include "MsgLoginGame.pb.h"
#include "MsgPassport.pb.h"
#include "MsgQrCode.pb.h"
#include "MsgSecurity.pb.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace MessagesFuzz
{
using google::protobuf::MessageLite;

// Gives each message type a factory with the same signature, which is what lets unrelated
// generated classes share one table of plain function pointers. The new message is empty and
// belongs to the caller, who deletes it through the base class; that works because MessageLite has
// a virtual destructor.
template<class T>
MessageLite* New()
{
    return new T;
}

// Position in this table is the meaning of the input's first byte: 0 makes DataConfig::Audio, 20
// makes ErrorMsg. Inserting, removing or reordering entries therefore makes saved inputs exercise
// other types than before, and even appending changes where the high bytes wrap. One byte can
// reach at most 256 entries.
MessageLite* (*const kFactories[])() = {
    New<DataConfig::Audio>,
    New<DataConfig::AudioArray>,
    New<DataConfig::CommonConfig>,
    New<DataConfig::CommonConfigArray>,
    New<DataConfig::GameMainCharacterPositionConfig>,
    New<DataConfig::GameMainCharacterPositionConfigArray>,
    New<DataConfig::Item>,
    New<DataConfig::ItemArray>,
    New<DataConfig::ItemType>,
    New<DataConfig::ItemTypeArray>,
    New<DataConfig::ProfessionalName>,
    New<DataConfig::ProfessionalNameArray>,
    New<DataConfig::SafetyCheckItemDef>,
    New<DataConfig::SafetyCheckItemDefArray>,
    New<DataConfig::Scene>,
    New<DataConfig::SceneArray>,
    New<DataConfig::StrDef>,
    New<DataConfig::StrDefArray>,
    New<DataConfig::SynRankDef>,
    New<DataConfig::SynRankDefArray>,
    New<ErrorMsg>,
    New<CppMsgMsgAction>,
    New<CppMsgBattleLevList_t>,
    New<CppMsgBattleLevListEx_t>,
    New<CppMsgBattleLevAttrib>,
    New<CppMsgConnect>,
    New<CppMsgContactPerson>,
    New<CppMsgContactPersonInfo>,
    New<CppMsgFriend>,
    New<CppMsgFriendInfo>,
    New<CppMsgMessageList_Message_t>,
    New<CppMsgMessageList>,
    New<CppMsgName>,
    New<CppMsgPartnerInfo_t>,
    New<CppMsgPartner>,
    New<CppMsgST_MEMBERINFO>,
    New<CppMsgSchoolMember>,
    New<CppMsgSyndicate>,
    New<CppMsgSyndicateAttributeInfo>,
    New<CppMsgSynMemberInfo>,
    New<CppMsgST_SYNPROFFERATTRIB>,
    New<CppMsgSynProfferAttrib>,
    New<CppMsgTalk>,
    New<CppMsgUserInfo>,
    New<CppMsgQueryBuiFriend>,
    New<CppMsgResumePlayer>,
    New<CppMsgItemInfo>,
    New<CppMsgDataArray>,
    New<CppMsgST_TavrelAttribInfo>,
    New<CppMsgTavrelAttrib>,
    New<CppMsgTvrInfo_ST>,
    New<CppMsgTvrPackage>,
    New<CppMsgItem>,
    New<CppMsgST_UserAttribStruct>,
    New<CppMsgUserAttrib>,
    New<CppMsgST_MsgPackageItemInfo>,
    New<CppMsgPackage>,
    New<CppMsgST_ITEMATTRIB>,
    New<CppMsgItemAttrib>,
    New<CppMsgServerInfo>,
    New<CppMsgRoleSelect>,
    New<CppMsgQueryInfo>,
    New<CppMsgPlayer>,
    New<CppMsgFamily>,
    New<CppMsgFamilyAttrInfo>,
    New<CppMsgAction2>,
    New<CppMsgItemInfoEx>,
    New<CppMsgST_MsgPackageTvrInfo>,
    New<CppMsgOfficialTvr>,
    New<DeviceInfo>,
    New<MsgKickS2C>,
    New<MsgKeyExchangeC2S>,
    New<MsgKeyExchangeS2C>,
    New<MsgReqHandLoginVeriCodeC2S>,
    New<MsgReqHandLoginVeriCodeS2C>,
    New<MsgHandLoginC2S>,
    New<MsgAutoLoginC2S>,
    New<MsgLoginResultS2C>,
    New<MsgLogoutC2S>,
    New<MsgLogoutS2C>,
    New<MsgRegisterDeviceTokenC2S>,
    New<CppMsgPassportInfo>,
    New<CppMsgPassportInfoList>,
    New<CppMsgKickOff>,
    New<CppMsgStrInfo>,
    New<CppMsgKeyValuePair>,
    New<CppMsgKeyBytesPair>,
    New<CppMsgKeyValuePairInfos>,
    New<CppMsgIntInfo>,
    New<CppMsgLoadScene>,
    New<MsgQueryLockStatusC2S>,
    New<MsgQueryLockStatusS2C>,
    New<MsgLockGameC2S>,
    New<MsgLockGameS2C>,
    New<MsgUnlockGameC2S>,
    New<MsgUnlockGameS2C>,
    New<CppMsgGuiEvent>,
    New<MsgTotalIntegral>,
    New<MsgIntegralChange>,
    New<MsgQueryIntegralShopItemC2S>,
    New<MsgQueryIntegralShopItemS2C>,
    New<IntegralShopItem>,
    New<IntegralConsigneeReal>,
    New<IntegralConsigneeVirtual>,
    New<MsgAddIntegralConsigneeRealC2S>,
    New<MsgAddIntegralConsigneeRealS2C>,
    New<MsgModifyIntegralConsigneeRealC2S>,
    New<MsgModifyIntegralConsigneeRealS2C>,
    New<MsgAddIntegralConsigneeVirtualC2S>,
    New<MsgAddIntegralConsigneeVirtualS2C>,
    New<MsgModifyIntegralConsigneeVirtualC2S>,
    New<MsgModifyIntegralConsigneeVirtualS2C>,
    New<MsgQueryIntegralConsigneeReal>,
    New<MsgQueryIntegralConsigneeVirtual>,
    New<MsgExchangeIntegralItemC2S>,
    New<MsgExchangeIntegralItemS2C>,
    New<MsgQueryAuthTokenC2S>,
    New<MsgQueryAuthTokenS2C>,
    New<MsgSetAuthTokenC2S>,
    New<MsgHarlLoginGameRequestC2S>,
    New<MsgHarlLoginGameRequestS2C>,
    New<MsgReqPassportC2S>,
    New<MsgPassportInfo>,
    New<MsgReqPassportS2C>,
    New<MsgPassportLoginC2S>,
    New<MsgPassportLoginS2C>,
    New<MsgPassportContinueBindC2S>,
    New<MsgCheckPassportVeriCodeC2S>,
    New<MsgCheckPassportVeriCodeS2C>,
    New<MsgReqBindVeriCodeC2S>,
    New<MsgReqBindVeriCodeS2C>,
    New<MsgPassportKickBindS2C>,
    New<MsgUnbindPassportC2S>,
    New<MsgUnbindPassportS2C>,
    New<MsgReqUnbindVeriCodeC2S>,
    New<MsgReqUnbindVeriCodeS2C>,
    New<MsgCheckUnbindCodeC2S>,
    New<MsgCheckUnbindCodeS2C>,
    New<MsgPassportUpdateS2C>,
    New<MsgPassportUnbindS2C>,
    New<MsgChangeDefaultPassportC2S>,
    New<MsgChangeDefaultPassportS2C>,
    New<MsgQrCodeAuthC2S>,
    New<MsgQrCodeAuthS2C>,
    New<MsgQrCodeLoginC2S>,
    New<MsgQrCodeLoginS2C>,
    New<MsgPassportExamC2S>,
    New<MsgPassportExamS2C>,
    New<MsgSetLogonLockC2S>,
    New<MsgSetLogonLockS2C>,
    New<MsgClearLogonLockC2S>,
    New<MsgClearLogonLockS2C>,
    New<MsgQueryLoginRecordC2S>,
    New<MsgQueryLoginRecordS2C>,
    New<LoginRecord>,
    New<MsgNotifysInfoC2S>,
    New<MsgNotifysInfoS2C>,
    New<NotifyInfo>,
    New<MsgNewNotifyS2C>,
    New<MsgSecureNotifyS2C>,
    New<SecureNotifyInfo>,
    New<MsgDialogBox>,
    New<MsgQueryRoleInfoC2S>,
    New<MsgQueryRoleInfoS2C>,
    New<MsgSynDeviceInfo>,
};
// Taken from the array itself, so the modulo below follows the table as it grows. With the present
// 165 entries, bytes 165 to 255 wrap round to the first 91, so those types are picked by two byte
// values each.
constexpr size_t kFactoryCount = sizeof(kFactories) / sizeof(kFactories[0]);
} // namespace MessagesFuzz

// The comparison is between the first and second encodings, not with the input, because different
// bytes can mean the same message. For an int32 field 1, the bytes 08 81 00 hold the value 1 in a
// longer form than needed and are written back as 08 01.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace MessagesFuzz;
    // The selector must exist before it is read, and size - 1 would wrap round for an empty input.
    // A single byte is enough: it gives an empty payload, which parses as a message with no fields
    // set.
    if (size < 1)
        return 0;
    // The modulo keeps any byte inside the table; 255 gives 255 % 165 = 90, MsgQueryLockStatusC2S.
    // The unique_ptr frees the message on the early return too.
    const std::unique_ptr<MessageLite> first(kFactories[data[0] % kFactoryCount]());
    // The partial form accepts a message whose required fields are missing, so such inputs go on
    // to the round trip instead of ending here. Malformed bytes are an expected outcome and simply
    // end the run.
    if (!first->ParsePartialFromArray(data + 1, int(size - 1)))
        return 0;
    // Partial again, to match the parse: first may lack required fields, which the full form
    // insists on.
    const std::string encoded = first->SerializePartialAsString();
    // Makes an empty message of the same concrete type without consulting the table again, and
    // leaves first intact for the comparison below.
    const std::unique_ptr<MessageLite> second(first->New());
    // The order matters: second is encoded only once its parse has succeeded. Comparing
    // IsInitialized also catches a required field that was gained or lost on the way. The abort is
    // what makes the fuzzer report the input as a failure.
    if (!second->ParsePartialFromString(encoded) || second->SerializePartialAsString() != encoded ||
        second->IsInitialized() != first->IsInitialized())
        std::abort();
    return 0;
}
