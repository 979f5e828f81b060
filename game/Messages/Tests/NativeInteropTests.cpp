// Every message, filled with non-default values, must read the same on both sides: the
// behaviours' bytes parse as the native lite class and encode back to the very same bytes,
// and the native bytes read back into the behaviours' class and encode the same again.
#include "GameMessages.h"
#include "GameServerMsg.pb.h"
#include "MsgCommon.pb.h"
#include "game/Messages/AOTDataConfig.h"
#include "game/Messages/Tests/GameMessageSamples.h"
#include "game/Messages/Tests/NativeMessageTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace NativeInteropTests
{
TEST(CodecInterop, EveryMessageBothWays)
{
    AOTDataConfig model;
    int messages = 0;
    int nonEmpty = 0; // a few requests carry no field at all
    for (int key = 0; key < AOTDataConfig::TypeCount(); ++key)
    {
        if (AOTDataConfig::IsEnumKey(key))
            continue;
        const char* name = AOTDataConfig::TypeName(key);
        SCOPED_TRACE(name);
        auto sample = NewSampleMessage(key);
        ASSERT_TRUE(sample);
        const std::string ours = model.SerializeMessage(*sample);
        nonEmpty += ours.empty() ? 0 : 1;

        auto native = NewNativeMessage(name);
        ASSERT_TRUE(native);
        ASSERT_TRUE(native->ParseFromString(ours)) << "native parser refused the behaviours' bytes";
        const std::string theirs = native->SerializeAsString();
        EXPECT_EQ(theirs, ours);

        ProtoReader reader(theirs);
        auto back = model.Deserialize(key, ModelValue(), reader).message;
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetExtensionObject(false), nullptr) << "a native field was unknown to the behaviours";
        EXPECT_EQ(model.SerializeMessage(*back), theirs);
        ++messages;
    }
    EXPECT_GT(messages, 100);
    EXPECT_GT(nonEmpty, messages - 10);
}

// The widest numbers and texts the wire carries keep every bit through both codecs: the ends of
// each integer range (a varint of ten bytes, a top bit set), four-byte UTF-8, an embedded NUL
// and every byte value.
TEST(CodecInterop, ExtremeValuesKeepEveryBit)
{
    using U64 = std::numeric_limits<uint64_t>;
    using I64 = std::numeric_limits<int64_t>;
    CppMsg::CppMsgDataArray ours;
    ours.ucChar = {0u, 0xFFFFFFFFu, 0x80000000u};
    ours.dwLong = {U64::max(), uint64_t(1) << 63, 0u};
    ours.nLong = {I64::min(), -1, I64::max()};
    CppMsg::CppMsgStrInfo texts;
    texts.infos = {std::string("\xF0\x9F\x98\x80 \xE4\xB8\xAD"), std::string("a\0b", 3), std::string()};
    CppMsg::CppMsgKeyBytesPair pair;
    pair.strKey = std::string();
    pair.bytesValue.emplace();
    for (int b = 0; b < 256; ++b)
        pair.bytesValue->push_back(char(b));

    AOTDataConfig model;
    const std::string arrayBytes = model.SerializeMessage(ours);
    ::CppMsgDataArray native;
    ASSERT_TRUE(native.ParseFromString(arrayBytes));
    ASSERT_EQ(native.ucchar_size(), 3);
    EXPECT_EQ(native.ucchar(1), 0xFFFFFFFFu);
    EXPECT_EQ(native.ucchar(2), 0x80000000u);
    ASSERT_EQ(native.dwlong_size(), 3);
    EXPECT_EQ(native.dwlong(0), U64::max());
    EXPECT_EQ(native.dwlong(1), uint64_t(1) << 63);
    ASSERT_EQ(native.nlong_size(), 3);
    EXPECT_EQ(native.nlong(0), I64::min());
    EXPECT_EQ(native.nlong(1), -1);
    EXPECT_EQ(native.nlong(2), I64::max());
    auto arrayBack = model.Deserialize<CppMsg::CppMsgDataArray>(native.SerializeAsString());
    EXPECT_EQ(arrayBack->ucChar, ours.ucChar);
    EXPECT_EQ(arrayBack->dwLong, ours.dwLong);
    EXPECT_EQ(arrayBack->nLong, ours.nLong);

    ::CppMsgStrInfo nativeTexts;
    ASSERT_TRUE(nativeTexts.ParseFromString(model.SerializeMessage(texts)));
    ASSERT_EQ(nativeTexts.infos_size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(nativeTexts.infos(i), texts.infos[size_t(i)]) << i;
    EXPECT_EQ(model.Deserialize<CppMsg::CppMsgStrInfo>(nativeTexts.SerializeAsString())->infos, texts.infos);

    ::CppMsgKeyBytesPair nativePair;
    ASSERT_TRUE(nativePair.ParseFromString(model.SerializeMessage(pair)));
    EXPECT_EQ(nativePair.bytesvalue(), *pair.bytesValue);
    EXPECT_EQ(model.Deserialize<CppMsg::CppMsgKeyBytesPair>(nativePair.SerializeAsString())->bytesValue,
              pair.bytesValue);
}
} // namespace NativeInteropTests
