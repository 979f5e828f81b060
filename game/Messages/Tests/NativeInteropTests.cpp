// Every message, filled with non-default values, must read the same on both sides: the
// behaviours' bytes parse as the native lite class and encode back to the very same bytes,
// and the native bytes read back into the behaviours' class and encode the same again.
#include "game/Messages/AOTDataConfig.h"
#include "game/Messages/Tests/GameMessageSamples.h"
#include "game/Messages/Tests/NativeMessageTable.h"

#include <gtest/gtest.h>

namespace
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
} // namespace
