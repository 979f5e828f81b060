// What a receiver reads from forms that other writers produce: packed runs, undeclared enum
// values, unknown fields, absent messages, malformed input.
#include "messages/Tests/SchemaTestSupport.h"

#include <functional>

#include "DataConfig.pb.h"
#include "ErrorMsg.pb.h"
#include "GameServerMsg.pb.h"
#include "Login.pb.h"
#include "MsgAppMainScene.pb.h"
#include "MsgCommon.pb.h"
#include "MsgGameLock.pb.h"
#include "MsgIntegral.pb.h"
#include "MsgLoginGame.pb.h"
#include "MsgPassport.pb.h"
#include "MsgQrCode.pb.h"
#include "MsgSecurity.pb.h"

namespace
{
using namespace SchemaTest;

TEST(SchemaReaders, AbsentReturnValueReadsAsSuccess)
{
    EXPECT_EQ(Parse<MsgLoginResultS2C>("").returnvalue().errcode(), 0);
    EXPECT_EQ(Parse<MsgKeyExchangeS2C>("08 01").returnvalue().errcode(), 0);
    EXPECT_FALSE(Parse<MsgKeyExchangeS2C>("08 01").has_returnvalue());
    EXPECT_EQ(Parse<MsgHarlLoginGameRequestS2C>("12 01 68").returnvalue().errcode(), 0);
    EXPECT_EQ(Parse<MsgQrCodeAuthS2C>("").returnvalue().errcode(), 0);
    EXPECT_EQ(Parse<MsgCheckUnbindCodeS2C>("12 01 61").has_timestamp(), false);
}

TEST(SchemaReaders, ReplyWhoseReturnValueLacksErrcodeKeepsItsOtherFields)
{
    const auto reply = Parse<MsgHarlLoginGameRequestS2C>("0A 02 12 00 12 01 68 18 03", false);
    EXPECT_EQ(reply.serverip(), "h");
    EXPECT_EQ(reply.serverport(), 3);
    EXPECT_FALSE(reply.returnvalue().has_errcode());
}

TEST(SchemaReaders, UndeclaredPassportStatesLeaveTheFieldUnset)
{
    const auto bridge = Parse<CppMsgPassportInfo>("0A 01 61 10 02");
    EXPECT_EQ(bridge.passportname(), "a");
    EXPECT_FALSE(bridge.has_state());
    EXPECT_EQ(bridge.state(), CppMsgPassportInfo::PASSPORT_VALID);

    const auto server = Parse<MsgPassportInfo>("10 02 20 02 28 03");
    EXPECT_FALSE(server.has_state());
    EXPECT_EQ(server.state(), MsgPassportInfo::PASSPORT_VALID);
    EXPECT_EQ(server.seckey(), 2);
    EXPECT_EQ(server.gamelock(), 3);
}

TEST(SchemaReaders, EnumRangesAreTheWiderOfBothSides)
{
    struct RangeCase
    {
        const char* what;
        std::function<bool()> accepted;
        bool expected;
    };
    const RangeCase cases[] = {
        {"lock reply code 5", [] { return Parse<MsgLockGameS2C>("0A 01 61 10 05").has_rtcode(); }, true},
        {"lock reply code 6", [] { return Parse<MsgLockGameS2C>("0A 01 61 10 06", false).has_rtcode(); }, false},
        {"unlock reply code 6", [] { return Parse<MsgUnlockGameS2C>("0A 01 61 10 06").has_rtcode(); }, true},
        {"unlock reply code 7", [] { return Parse<MsgUnlockGameS2C>("0A 01 61 10 07", false).has_rtcode(); }, false},
        {"lock status 3", [] { return Parse<MsgQueryLockStatusS2C>("0A 01 61 10 03").has_status(); }, true},
        {"lock status 4", [] { return Parse<MsgQueryLockStatusS2C>("0A 01 61 10 04").has_status(); }, false},
        {"add real code 4", [] { return Parse<MsgAddIntegralConsigneeRealS2C>("08 04").has_rtcode(); }, true},
        {"modify real code 4", [] { return Parse<MsgModifyIntegralConsigneeRealS2C>("08 04", false).has_rtcode(); },
         false},
        {"add virtual code 4", [] { return Parse<MsgAddIntegralConsigneeVirtualS2C>("08 04").has_rtcode(); }, true},
        {"modify virtual code 4",
         [] { return Parse<MsgModifyIntegralConsigneeVirtualS2C>("08 04", false).has_rtcode(); }, false},
        {"exchange code 5", [] { return Parse<MsgExchangeIntegralItemS2C>("08 05", false).has_rtcode(); }, false},
        {"token code 6", [] { return Parse<MsgQueryAuthTokenS2C>("0A 01 70 10 06").has_rtcode(); }, true},
        {"token code 7", [] { return Parse<MsgQueryAuthTokenS2C>("0A 01 70 10 07", false).has_rtcode(); }, false},
        {"record type 0", [] { return Parse<MsgQueryLoginRecordS2C>("0A 01 61 10 00 20 00", false).has_subtype(); },
         false},
        {"record type 3", [] { return Parse<MsgQueryLoginRecordS2C>("0A 01 61 10 03 20 00").has_subtype(); }, true},
        {"record type 4", [] { return Parse<MsgQueryLoginRecordS2C>("0A 01 61 10 04 20 00", false).has_subtype(); },
         false},
        {"dialog type 0", [] { return Parse<MsgDialogBox>("0A 01 63 10 00 18 01", false).has_dltype(); }, false},
        {"dialog option 2", [] { return Parse<MsgDialogBox>("0A 01 63 10 01 18 02", false).has_opt(); }, false},
    };
    for (const RangeCase& c : cases)
        EXPECT_EQ(c.accepted(), c.expected) << c.what;
}

TEST(SchemaReaders, DeclaredButUnusedResultCodes)
{
    // Result codes that travel in returnValue.errcode rather than in a field of their own.
    EXPECT_EQ(ErrorMsg::ERR_SUCCESS, 0);
    EXPECT_EQ(ErrorMsg::ERR_FAILURE, 1);
    EXPECT_TRUE(MsgPassportExamS2C::ErrCode_IsValid(11) && MsgPassportExamS2C::ErrCode_IsValid(12));
    EXPECT_FALSE(MsgPassportExamS2C::ErrCode_IsValid(13));
    for (int code = 11; code <= 14; ++code)
        EXPECT_TRUE(MsgSetLogonLockS2C::ErrCode_IsValid(code)) << code;
    EXPECT_FALSE(MsgSetLogonLockS2C::ErrCode_IsValid(15));
    EXPECT_TRUE(MsgClearLogonLockS2C::ErrCode_IsValid(13));
    EXPECT_FALSE(MsgClearLogonLockS2C::ErrCode_IsValid(14));
}

TEST(SchemaReaders, PackedRunsOfRepeatedNumbersReadLikeSingleElements)
{
    const auto ints = Parse<CppMsgIntInfo>("0A 0B 01 FF FF FF FF FF FF FF FF FF 01");
    ASSERT_EQ(ints.infos_size(), 2);
    EXPECT_EQ(ints.infos(0), 1);
    EXPECT_EQ(ints.infos(1), -1);

    const auto player = Parse<CppMsgPlayer>("22 08 01 02 03 04 05 06 07 08");
    ASSERT_EQ(player.dwstatus_size(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(player.dwstatus(i), unsigned(i + 1));

    // Packed and unpacked runs of one field join in arrival order; the writer unpacks them.
    CppMsgDataArray data = Parse<CppMsgDataArray>("1A 03 01 02 03 18 04 42 02 7F 01");
    EXPECT_EQ(Hex(data.SerializeAsString()), "18 01 18 02 18 03 18 04 40 7F 40 01");

    const auto family = Parse<CppMsgFamilyAttrInfo>("8A 01 03 01 02 03");
    ASSERT_EQ(family.dwid_size(), 3);
    EXPECT_EQ(family.dwid(2), 3u);
}

TEST(SchemaReaders, UnknownAndMistypedFieldsAreSkipped)
{
    // Field 9 is not in the passport record; field 2 as a length-delimited value has the wrong
    // wire type for an enum and is skipped too.
    const auto info = Parse<MsgPassportInfo>("48 05 0A 01 61 12 01 00 18 07");
    EXPECT_EQ(info.passportname(), "a");
    EXPECT_FALSE(info.has_state());
    EXPECT_EQ(info.bindtime(), 7);

    const auto kick = Parse<CppMsgKickOff>("F8 07 01 12 01 64");
    EXPECT_EQ(kick.devicename(), "d");
}

TEST(SchemaReaders, MalformedInputIsRefused)
{
    const char* const malformed[] = {
        "0A 05 61",                      // length runs past the end
        "08",                            // tag without its value
        "08 FF FF FF FF FF FF FF FF FF", // varint never ends
        "00 01",                         // field number 0
    };
    for (const char* hex : malformed)
    {
        CppMsgStrInfo strInfo;
        EXPECT_FALSE(strInfo.ParsePartialFromString(Bytes(hex))) << hex;
        MsgPassportInfo passport;
        EXPECT_FALSE(passport.ParsePartialFromString(Bytes(hex))) << hex;
    }
}

TEST(SchemaReaders, TwoOccurrencesOfASingularFieldMergeOrOverwrite)
{
    // The nested message merges; the scalar keeps the later value.
    const auto reply = Parse<MsgCheckPassportVeriCodeS2C>("12 03 0A 01 61 12 02 18 05 0A 02 08 01 0A 02 08 02");
    EXPECT_EQ(reply.passportinfo().passportname(), "a");
    EXPECT_EQ(reply.passportinfo().bindtime(), 5);
    EXPECT_EQ(reply.returnvalue().errcode(), 2);
}

TEST(SchemaReaders, MissingNestedListReadsAsEmptyMessage)
{
    const auto attrib = Parse<CppMsgBattleLevAttrib>("08 01");
    EXPECT_FALSE(attrib.has_stulist());
    EXPECT_EQ(attrib.stulist().btuserlev(), 0u);
    EXPECT_FALSE(Parse<CppMsgPartner>("08 01").has_infopartner());
}

TEST(SchemaReaders, TypeNamesAreTheBareMessageNames)
{
    EXPECT_EQ(CppMsgPlayer().GetTypeName(), "CppMsgPlayer");
    EXPECT_EQ(MsgKickS2C().GetTypeName(), "MsgKickS2C");
    EXPECT_EQ(ErrorMsg().GetTypeName(), "ErrorMsg");
    EXPECT_EQ(CppMsgMessageList_Message_t().GetTypeName(), "CppMsgMessageList_Message_t");
    EXPECT_EQ(MsgLockGameS2C().GetTypeName(), "MsgLockGameS2C");
    EXPECT_EQ(DataConfig::ItemType().GetTypeName(), "DataConfig.ItemType");
}

} // namespace
