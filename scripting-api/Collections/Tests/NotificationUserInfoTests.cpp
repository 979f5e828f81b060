#include "scripting-api/Collections/NotificationUserInfo.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include <gtest/gtest.h>

namespace
{
using V = ScriptUserValue;

void ExpectInvalid(const std::function<void()>& conversion)
{
    try
    {
        conversion();
        ADD_FAILURE() << "no exception";
    }
    catch (const MonoException& exception)
    {
        EXPECT_EQ(exception.GetMessage(), kInvalidKeyValueTypeMessage);
    }
}

TEST(NotificationUserInfoTest, PlatformValuesBecomeScriptValuesByKindAndTypeCode)
{
    struct Case
    {
        PlatformValue platform;
        std::optional<V> script;
    } cases[] = {
        {PlatformValue("text"), V::String("text")},
        {PlatformValue(true), V::Boolean(true)},
        {PlatformValue(2.5), V::Double(2.5)},
        {PlatformValue::Float(1.5f), V::Single(1.5f)},
        {PlatformValue::Int32(-7), V::Int32(-7)},
        {PlatformValue(int64_t{0x123456789}), V::Int64(0x123456789)},
        {PlatformValue::Number(5, "s"), std::nullopt},
        {PlatformValue::Number(5, "qq"), std::nullopt},
        {PlatformValue::Bytes({1, 2, 255}), V::ArrayList({V::Byte(1), V::Byte(2), V::Byte(255)})},
        {PlatformValue::Date(0.0), V::DateTime(kTicksAtReferenceDate)},
        {PlatformValue::Date(1.25), V::DateTime(kTicksAtReferenceDate + 12500000)},
        {PlatformValue(PlatformValue::Array{PlatformValue("a"), PlatformValue::Number(1, "s")}),
         V::ArrayList({V::String("a")})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IdToMono(c.platform), c.script) << PlatformValueDescription(c.platform);
    ExpectInvalid([] { IdToMono(PlatformValue()); });
}

TEST(NotificationUserInfoTest, ScriptValuesBecomePlatformValues)
{
    struct Case
    {
        V script;
        PlatformValue platform;
    } cases[] = {
        {V::String("s"), PlatformValue("s")},
        {V::Int32(3), PlatformValue::Int32(3)},
        {V::Int64(int64_t{1} << 40), PlatformValue(int64_t{1} << 40)},
        {V::Single(0.5f), PlatformValue::Float(0.5f)},
        {V::Double(-1.0), PlatformValue(-1.0)},
        {V::Boolean(false), PlatformValue(false)},
        {V::ArrayList({V::Byte(9), V::Byte(8), V::Byte(7)}), PlatformValue::Bytes({9, 8, 7})},
        {V::ArrayList(), PlatformValue(PlatformValue::Array{})},
        {V::ArrayList({V::Int32(1), V()}), PlatformValue(PlatformValue::Array{PlatformValue::Int32(1)})},
        {V::DateTime(kTicksAtReferenceDate + 30000000, V::DateTimeKind::kUtc), PlatformValue::Date(3.0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonoToId(c.script), c.platform) << PlatformValueDescription(c.platform);
    EXPECT_EQ(MonoToId(V()), std::nullopt);
    ExpectInvalid([] { MonoToId(V::Other()); });
    ExpectInvalid([] { MonoToId(V::Byte(1)); });
    ExpectInvalid([] { MonoToId(V::ArrayList({V::Byte(1), V::Int32(2)})); });
}

TEST(NotificationUserInfoTest, DictionariesNeedStringKeysAndSkipEmptyValues)
{
    V table = V::Hashtable();
    table.Add(V::String("n"), V::Int64(int64_t{5000000000}));
    table.Add(V::String("gone"), V());
    table.Add(V::String("data"), V::ArrayList({V::Byte(1), V::Byte(2), V::Byte(3)}));
    const PlatformValue platform = MonoToNSDictionary(table);
    EXPECT_EQ(platform.AsDictionary().size(), 2u);
    EXPECT_EQ(platform.Find("n")->AsInt(), int64_t{5000000000}) << "above 2^32 keeps its value";
    EXPECT_EQ(platform.Find("data")->GetKind(), PlatformValue::Kind::kBytes);

    // And back: the bytes become a list of three bytes, the integer an Int64 of the same value.
    const V back = NSDictionaryToMono(platform);
    EXPECT_EQ(*back.Find("n"), V::Int64(int64_t{5000000000}));
    EXPECT_EQ(*back.Find("data"), V::ArrayList({V::Byte(1), V::Byte(2), V::Byte(3)}));

    V badKey = V::Hashtable();
    badKey.Add(V::Int32(1), V::String("x"));
    ExpectInvalid([&] { MonoToNSDictionary(badKey); });
}

TEST(NotificationUserInfoTest, DeepNestingIsRefusedNotRecursedWithoutBound)
{
    PlatformValue platform("leaf");
    V script = V::String("leaf");
    for (int i = 0; i < kMaxUserInfoDepth + 2; ++i)
    {
        platform = PlatformValue(PlatformValue::Array{platform});
        script = V::ArrayList({script});
    }
    ExpectInvalid([&] { IdToMono(platform); });
    ExpectInvalid([&] { MonoToId(script); });
}

TEST(NotificationUserInfoTest, RecordsConvertTheirUserInfo)
{
    ResetNotificationsForTests();
    iPhoneLocalNotification local;
    EXPECT_EQ(GetLocalNotificationUserInfo(local), V()) << "none set";
    V info = V::Hashtable();
    info.Add(V::String("k"), V::String("v"));
    SetLocalNotificationUserInfo(local, info);
    EXPECT_EQ(GetLocalNotificationUserInfo(local), info);
    SetLocalNotificationUserInfo(local, V());
    EXPECT_EQ(local.GetUserInfo(), nullptr);

    PlatformValue payload;
    payload.Set("aps", PlatformValue(PlatformValue::Dictionary{}));
    EXPECT_EQ(GetRemoteNotificationUserInfo(iPhoneRemoteNotification(payload)), V::Hashtable());
}
} // namespace
