// The behaviours' writer and reader rules, byte for byte.
#include "GameMessages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Kind = ProtoException::Kind;

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(char(v));
    return out;
}

template<class T>
std::string Write(const T& message)
{
    return AOTDataConfig().SerializeMessage(message);
}

template<class T>
std::shared_ptr<T> Read(const std::string& bytes)
{
    return AOTDataConfig().Deserialize<T>(bytes);
}

template<class F>
Kind FailureOf(F&& call)
{
    try
    {
        call();
    }
    catch (const ProtoException& e)
    {
        return e.GetKind();
    }
    ADD_FAILURE() << "no failure";
    return Kind::Format;
}

struct WriteCase
{
    const char* name;
    std::string (*make)();
    std::string expected;
};

const WriteCase kWriteCases[] = {
    {"optional defaults are left out", [] { return Write(CppMsg::CppMsgConnect()); }, ""},
    {"optional non-zero is written",
     []
     {
         CppMsg::CppMsgConnect m;
         m.dwIP = 300;
         return Write(m);
     },
     Bytes({0x20, 0xAC, 0x02})},
    {"optional empty bytes are written, not null",
     []
     {
         CppMsg::CppMsgConnect m;
         m.szInfo = std::string();
         return Write(m);
     },
     Bytes({0x42, 0x00})},
    {"required zero is written, empty optional text left out",
     []
     {
         NetMsg::ErrorMsg m;
         m.desc = "";
         return Write(m);
     },
     Bytes({0x08, 0x00})},
    {"negative int32 goes out as ten bytes",
     []
     {
         NetMsg::ErrorMsg m;
         m.errcode = -1;
         return Write(m);
     },
     Bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01})},
    {"required null texts are left out, required empty text written",
     []
     {
         CppMsg::CppMsgKeyValuePair m;
         m.strValue = "";
         return Write(m);
     },
     Bytes({0x12, 0x00})},
    {"repeated numbers are never packed",
     []
     {
         CppMsg::CppMsgFamilyAttrInfo m;
         m.dwID = {1, 2, 3};
         return Write(m);
     },
     Bytes({0x88, 0x01, 0x01, 0x88, 0x01, 0x02, 0x88, 0x01, 0x03})},
    {"unknown fields come after the known ones",
     []
     {
         NetMsg::ErrorMsg m;
         m.errcode = 1;
         *m.GetExtensionObject(true) = Bytes({0xE0, 0x03, 0x07});
         return Write(m);
     },
     Bytes({0x08, 0x01, 0xE0, 0x03, 0x07})},
};

TEST(CodecRules, WriterTable)
{
    for (const auto& c : kWriteCases)
        EXPECT_EQ(Hex(c.make()), Hex(c.expected)) << c.name;
}

TEST(CodecRules, EmptyInputGivesConstructorValues)
{
    auto m = Read<NetMsg::ErrorMsg>("");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->errcode, 0);
    ASSERT_TRUE(m->desc);
    EXPECT_EQ(*m->desc, "");
    EXPECT_EQ(m->GetExtensionObject(false), nullptr);
    auto keys = Read<CppMsg::CppMsgKeyValuePair>("");
    EXPECT_FALSE(keys->strKey);
}

TEST(CodecRules, PackedAndUnpackedReadAlike)
{
    auto unpacked = Read<CppMsg::CppMsgFamilyAttrInfo>(Bytes({0x88, 0x01, 0x01, 0x88, 0x01, 0x02, 0x88, 0x01, 0x03}));
    auto packed = Read<CppMsg::CppMsgFamilyAttrInfo>(Bytes({0x8A, 0x01, 0x03, 0x01, 0x02, 0x03}));
    EXPECT_EQ(unpacked->dwID, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(packed->dwID, unpacked->dwID);
}

TEST(CodecRules, UnknownFieldSurvivesReadAndWrite)
{
    const std::string unknown = Bytes({0xE0, 0x03, 0x96, 0x01}); // field 60, varint 150
    auto m = Read<NetMsg::ErrorMsg>(unknown + Bytes({0x08, 0x05}));
    ASSERT_NE(m->GetExtensionObject(false), nullptr);
    EXPECT_EQ(Hex(Write(*m)), Hex(Bytes({0x08, 0x05}) + unknown));
}

TEST(CodecRules, RepeatedOccurrencesJoinMergeOrReplace)
{
    // Two singular byte strings join; the second number wins.
    auto c = Read<CppMsg::CppMsgConnect>(Bytes({0x42, 0x02, 'a', 'b', 0x20, 0x01, 0x42, 0x01, 'c', 0x20, 0x02}));
    EXPECT_EQ(*c->szInfo, "abc");
    EXPECT_EQ(c->dwIP, 2u);
    // Two occurrences of a nested message merge: the first one's text stays.
    auto k = Read<NetMsg::MsgKickS2C>(Bytes({0x0A, 0x05, 0x12, 0x03, 'b', 'y', 'e', 0x0A, 0x02, 0x08, 0x07}));
    ASSERT_TRUE(k->returnValue);
    EXPECT_EQ(k->returnValue->errcode, 7);
    EXPECT_EQ(*k->returnValue->desc, "bye");
    // Reading into an existing message joins its bytes too.
    auto existing = std::make_shared<CppMsg::CppMsgConnect>();
    existing->szInfo = "x";
    const std::string readerInput = Bytes({0x42, 0x01, 'y'});
    ProtoReader reader(readerInput);
    AOTDataConfig().Deserialize(AOTDataConfig::GetKeyImpl(typeid(CppMsg::CppMsgConnect)), ModelValue::Borrow(*existing),
                                reader);
    EXPECT_EQ(*existing->szInfo, "xy");
}

TEST(CodecRules, UndeclaredEnumsFailBothWays)
{
    NetMsg::MsgDialogBox fresh; // neither enum declares 0
    EXPECT_EQ(FailureOf([&] { Write(fresh); }), Kind::Enum);
    fresh.dlType = NetMsg::MsgDialogBox_DialogType::DIALOG_OK;
    fresh.opt = NetMsg::MsgDialogBox_OptType::OPT_DEFAULT;
    fresh.content = "hi";
    auto back = Read<NetMsg::MsgDialogBox>(Write(fresh));
    EXPECT_EQ(back->dlType, NetMsg::MsgDialogBox_DialogType::DIALOG_OK);
    EXPECT_EQ(FailureOf([] { Read<NetMsg::MsgDialogBox>(Bytes({0x10, 0x09})); }), Kind::Enum);
}

struct ReadFailure
{
    const char* name;
    std::string input;
    Kind kind;
};

TEST(CodecRules, MalformedInputIsRefused)
{
    const ReadFailure cases[] = {
        {"field number 0", Bytes({0x00, 0x01}), Kind::Format},
        {"truncated varint", Bytes({0x08, 0x80}), Kind::Format},
        {"length past the end", Bytes({0x12, 0x05, 'a'}), Kind::Format},
        {"text as varint", Bytes({0x10, 0x01}), Kind::WireType},
        {"number as length-delimited", Bytes({0x0A, 0x01, 0x00}), Kind::WireType},
        {"group wire type", Bytes({0x1B}), Kind::Format},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FailureOf([&] { Read<NetMsg::ErrorMsg>(c.input); }), c.kind) << c.name;
    // A nested length may not run past its enclosing field.
    EXPECT_EQ(FailureOf([] { Read<NetMsg::MsgKickS2C>(Bytes({0x0A, 0x02, 0x12, 0x05})); }), Kind::Format);
}

TEST(CodecRules, FixedFormsAreAcceptedForNumbers)
{
    auto m = Read<NetMsg::ErrorMsg>(Bytes({0x0D, 0x07, 0x00, 0x00, 0x00}));
    EXPECT_EQ(m->errcode, 7);
}

TEST(CodecRules, SerializerDispatch)
{
    AOTDataConfig model;
    struct Unknown : ExtensibleMessage
    {
    };
    struct Derived : NetMsg::ErrorMsg
    {
    };
    EXPECT_EQ(AOTDataConfig::GetKeyImpl(typeid(Unknown)), -1);
    const int count = AOTDataConfig::TypeCount();
    std::string out;
    ProtoWriter writer(out);
    NetMsg::ErrorMsg error;
    error.errcode = 3;
    model.Serialize(count, ModelValue::Borrow(error), writer);
    EXPECT_TRUE(out.empty());
    const std::string readerInput = Bytes({0x08, 0x01});
    ProtoReader reader(readerInput);
    EXPECT_FALSE(model.Deserialize(count, ModelValue(), reader).message);
    EXPECT_EQ(FailureOf([&] { model.SerializeMessage(Unknown()); }), Kind::UnknownType);

    const int kickKey = AOTDataConfig::GetKeyImpl(typeid(NetMsg::MsgKickS2C));
    EXPECT_EQ(FailureOf([&] { model.Serialize(kickKey, ModelValue::Borrow(error), writer); }), Kind::InvalidCast);
    Derived derived;
    const int errorKey = AOTDataConfig::GetKeyImpl(typeid(NetMsg::ErrorMsg));
    EXPECT_EQ(FailureOf([&] { model.Serialize(errorKey, ModelValue::Borrow(derived), writer); }),
              Kind::UnexpectedSubtype);

    NetMsg::MsgKickS2C kick;
    kick.returnValue = nullptr;
    CppMsg::CppMsgFamilyAttrInfo family;
    EXPECT_TRUE(model.SerializeMessage(family).empty());

    // Enum keys read one value, checked against the declared ones.
    const int enumKey = AOTDataConfig::GetKeyImpl(typeid(NetMsg::MsgDialogBox_DialogType));
    ASSERT_TRUE(AOTDataConfig::IsEnumKey(enumKey));
    const std::string twoInput = Bytes({0x02});
    ProtoReader two(twoInput);
    EXPECT_EQ(model.Deserialize(enumKey, ModelValue(), two).enumValue, 2);
    const std::string zeroInput = Bytes({0x00});
    ProtoReader zero(zeroInput);
    EXPECT_EQ(FailureOf([&] { model.Deserialize(enumKey, ModelValue(), zero); }), Kind::Enum);
    const std::string otherInput = Bytes({0x01});
    ProtoReader other(otherInput);
    EXPECT_EQ(
        FailureOf(
            [&] { model.Deserialize(enumKey, ModelValue::OfEnum(NetMsg::MsgDialogBox_OptType::OPT_DEFAULT), other); }),
        Kind::InvalidCast);
}

TEST(CodecRules, NullElementInListFailsTheWrite)
{
    CppMsg::CppMsgPassportInfoList list;
    list.infos.push_back(nullptr);
    EXPECT_EQ(FailureOf([&] { Write(list); }), Kind::NullElement);
}
} // namespace
