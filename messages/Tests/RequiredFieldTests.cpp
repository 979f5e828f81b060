// Which fields a receiver insists on: a complete message is taken apart field by field, and
// leaving out any required field (and only those) makes the full parse refuse it.
#include "messages/Tests/SchemaTestSupport.h"

#include <google/protobuf/message_lite.h>

#include <vector>

#include "DataConfig.pb.h"
#include "Login.pb.h"
#include "MsgCommon.pb.h"
#include "MsgGameLock.pb.h"
#include "MsgGuiEvent.pb.h"
#include "MsgIntegral.pb.h"
#include "MsgSecurity.pb.h"

namespace
{
using namespace SchemaTest;

struct RequiredCase
{
    const char* name;
    std::function<google::protobuf::MessageLite*()> make;
    // One encoded field each, in field order; a leading '?' marks an optional field.
    std::vector<std::string> fields;
};

template<class T>
std::function<google::protobuf::MessageLite*()> New()
{
    return [] { return new T; };
}

// The tag of a varint field, for the long table rows below.
std::string VarintField(unsigned number, unsigned value)
{
    std::string out;
    for (unsigned v : {number << 3, value})
    {
        while (v >= 0x80)
        {
            out.push_back(char((v & 0x7F) | 0x80));
            v >>= 7;
        }
        out.push_back(char(v));
    }
    return Hex(out);
}

std::vector<std::string> ItemTypeRow()
{
    // Field 2 and fields 64 and 65 are texts; 1 and 3 to 63 numbers; every one required.
    std::vector<std::string> fields = {"08 01", "12 01 6E"};
    for (unsigned number = 3; number <= 63; ++number)
        fields.push_back(VarintField(number, number));
    fields.push_back("82 04 01 67");
    fields.push_back("8A 04 01 64");
    return fields;
}

const RequiredCase kRequiredCases[] = {
    {"CppMsgKeyValuePair", New<CppMsgKeyValuePair>(), {"0A 01 6B", "12 00"}},
    {"CppMsgKeyBytesPair", New<CppMsgKeyBytesPair>(), {"0A 01 6B", "12 00"}},
    {"CppMsgGuiEvent", New<CppMsgGuiEvent>(), {"08 01", "10 02", "?1A 00"}},
    {"MsgRegisterDeviceTokenC2S", New<MsgRegisterDeviceTokenC2S>(), {"0A 01 74", "12 01 6E"}},
    {"MsgQueryLoginRecordC2S", New<MsgQueryLoginRecordC2S>(), {"0A 01 61", "10 01", "18 00", "20 00"}},
    {"MsgQueryLoginRecordS2C",
     New<MsgQueryLoginRecordS2C>(),
     {"0A 01 61", "10 01", "?1A 0A 0A 01 69 12 01 73 18 01 20 01", "20 00"}},
    {"LoginRecord", New<LoginRecord>(), {"0A 01 69", "12 01 73", "18 01", "20 01", "?2A 01 6D"}},
    {"MsgNotifysInfoC2S", New<MsgNotifysInfoC2S>(), {"08 01"}},
    {"NotifyInfo", New<NotifyInfo>(), {"08 01", "12 00", "1A 00", "20 01", "28 02", "30 01"}},
    {"MsgNewNotifyS2C", New<MsgNewNotifyS2C>(), {"08 01"}},
    {"SecureNotifyInfo", New<SecureNotifyInfo>(), {"08 0E", "?12 01 61", "?18 01", "?22 01 70"}},
    {"MsgDialogBox", New<MsgDialogBox>(), {"0A 01 63", "10 01", "18 01"}},
    {"MsgQueryRoleInfoC2S", New<MsgQueryRoleInfoC2S>(), {"08 01", "10 02", "1A 01 61"}},
    {"MsgQueryRoleInfoS2C", New<MsgQueryRoleInfoS2C>(), {"0A 00"}},
    {"MsgPassportExamS2C", New<MsgPassportExamS2C>(), {"?0A 02 08 00", "?12 01 61", "?18 01", "?5A 01 65"}},
    {"MsgSynDeviceInfo", New<MsgSynDeviceInfo>(), {"?0A 01 6D", "?12 01 6F"}},
    {"MsgQueryLockStatusS2C", New<MsgQueryLockStatusS2C>(), {"0A 01 61", "?10 01", "?18 01", "?20 01"}},
    {"MsgLockGameS2C", New<MsgLockGameS2C>(), {"0A 01 61", "10 00", "?18 01", "?20 01", "?28 01"}},
    {"MsgUnlockGameC2S", New<MsgUnlockGameC2S>(), {"0A 01 61", "?12 00"}},
    {"MsgUnlockGameS2C", New<MsgUnlockGameS2C>(), {"0A 01 61", "10 00", "?18 01"}},
    {"MsgIntegralChange", New<MsgIntegralChange>(), {"08 01", "10 00", "18 00"}},
    {"MsgQueryIntegralShopItemC2S", New<MsgQueryIntegralShopItemC2S>(), {"08 01", "10 01"}},
    {"MsgQueryIntegralShopItemS2C",
     New<MsgQueryIntegralShopItemS2C>(),
     {"08 01", "?12 08 08 01 10 00 18 00 20 00", "18 01"}},
    {"IntegralShopItem", New<IntegralShopItem>(), {"08 01", "10 00", "18 00", "20 00"}},
    {"IntegralConsigneeReal", New<IntegralConsigneeReal>(), {"?08 01", "?12 00", "?1A 00", "?22 00"}},
    {"IntegralConsigneeVirtual", New<IntegralConsigneeVirtual>(), {"?08 01", "?12 00", "?18 01", "?20 01", "?28 01"}},
    {"MsgAddIntegralConsigneeRealS2C", New<MsgAddIntegralConsigneeRealS2C>(), {"08 01", "?12 00"}},
    {"MsgModifyIntegralConsigneeVirtualS2C", New<MsgModifyIntegralConsigneeVirtualS2C>(), {"08 01", "?12 00"}},
    {"MsgExchangeIntegralItemC2S", New<MsgExchangeIntegralItemC2S>(), {"08 00", "10 01", "18 01"}},
    {"MsgExchangeIntegralItemS2C", New<MsgExchangeIntegralItemS2C>(), {"08 00"}},
    {"MsgQueryAuthTokenC2S", New<MsgQueryAuthTokenC2S>(), {"0A 01 70"}},
    {"MsgQueryAuthTokenS2C", New<MsgQueryAuthTokenS2C>(), {"0A 01 70", "10 00", "?1A 00"}},
    {"MsgSetAuthTokenC2S", New<MsgSetAuthTokenC2S>(), {"0A 01 70", "12 01 74"}},
    {"Audio",
     New<DataConfig::Audio>(),
     {"08 01", "12 01 6E", "1A 00", "25 00 00 80 3F", "2D 00 00 00 00", "30 00", "38 01"}},
    {"CommonConfig", New<DataConfig::CommonConfig>(), {"0A 01 6B", "?10 01", "?1A 01 76"}},
    {"GameMainCharacterPositionConfig",
     New<DataConfig::GameMainCharacterPositionConfig>(),
     {"08 01", "15 00 00 80 3F", "1D 00 00 80 3F"}},
    {"Item",
     New<DataConfig::Item>(),
     {"08 01", "12 01 6E", "1A 00", "20 00", "28 00", "30 00", "38 00", "40 00", "48 00", "50 00", "58 00", "60 00",
      "68 00", "70 01"}},
    {"ItemType", New<DataConfig::ItemType>(), ItemTypeRow()},
    {"ProfessionalName", New<DataConfig::ProfessionalName>(), {"08 01", "12 01 63"}},
    {"SafetyCheckItemDef", New<DataConfig::SafetyCheckItemDef>(), {"08 01", "?12 01 63", "?1A 01 75"}},
    {"Scene",
     New<DataConfig::Scene>(),
     {"08 01", "12 00", "1A 01 72", "20 00", "2D 00 00 80 3F", "35 00 00 80 3F", "3D 00 00 80 3F", "?40 01"}},
    {"StrDef", New<DataConfig::StrDef>(), {"08 01", "12 00"}},
    {"SynRankDef", New<DataConfig::SynRankDef>(), {"08 01", "12 00"}},
};

void PrintTo(const RequiredCase& c, std::ostream* os)
{
    *os << c.name;
}

class RequiredFields : public ::testing::TestWithParam<RequiredCase>
{
};

std::string Join(const std::vector<std::string>& fields, size_t skip)
{
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i)
        if (i != skip)
            out += Bytes(fields[i].c_str() + (fields[i][0] == '?' ? 1 : 0));
    return out;
}

TEST_P(RequiredFields, OnlyRequiredFieldsAreInsistedOn)
{
    const RequiredCase& c = GetParam();
    const std::string full = Join(c.fields, c.fields.size());

    std::unique_ptr<google::protobuf::MessageLite> complete(c.make());
    ASSERT_TRUE(complete->ParseFromString(full));
    EXPECT_EQ(Hex(complete->SerializeAsString()), Hex(full));

    for (size_t i = 0; i < c.fields.size(); ++i)
    {
        const bool optional = c.fields[i][0] == '?';
        std::unique_ptr<google::protobuf::MessageLite> message(c.make());
        EXPECT_EQ(message->ParseFromString(Join(c.fields, i)), optional) << "without field " << c.fields[i];
    }
}

std::string RequiredCaseName(const ::testing::TestParamInfo<RequiredCase>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Schemas, RequiredFields, ::testing::ValuesIn(kRequiredCases), RequiredCaseName);
} // namespace
