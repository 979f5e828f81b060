#include "scripting-api/NativeLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace NativeLayoutTests
{
namespace
{
using namespace OrvaneEngine;

// Evaluated by the compiler: a constant expression may not read one type through another's
// reference (a reinterpret_cast), so a conversion that did would stop the build here, in every
// configuration, not only in the optimised one where its reads went wrong.
constexpr Vector3 kScriptPoint = ToScript(Vector3f(1.0f, -2.0f, 3.5f));
static_assert(kScriptPoint.x == 1.0f && kScriptPoint.y == -2.0f && kScriptPoint.z == 3.5f);
constexpr Vector2f kNativePoint = ToNative(Vector2(-4.0f, 0.25f));
static_assert(kNativePoint.x == -4.0f && kNativePoint.y == 0.25f);
constexpr Vector4 kScriptVector = ToScript(Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
static_assert(kScriptVector.x == 1.0f && kScriptVector.w == 4.0f);
constexpr Quaternionf kNativeRotation = ToNative(Quaternion(0.5f, -0.5f, 0.25f, 0.75f));
static_assert(kNativeRotation.x == 0.5f && kNativeRotation.w == 0.75f);
constexpr Color kScriptColor = ToScript(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
static_assert(kScriptColor.r == 0.1f && kScriptColor.a == 0.4f);
constexpr ColorRGBA32 kNativeBytes = ToNative(Color32(1, 2, 3, 250));
static_assert(kNativeBytes.r == 1 && kNativeBytes.a == 250);
// The conversions give values: nothing can keep a reference into the argument they were given.
static_assert(!std::is_reference_v<decltype(ToScript(std::declval<Vector3f>()))>);
static_assert(!std::is_reference_v<decltype(ToNative(std::declval<Vector3>()))>);

// Byte for byte: the copies keep every channel where the other type has it.
bool SameBytes(const void* a, const void* b, size_t size)
{
    return std::memcmp(a, b, size) == 0;
}

TEST(NativeLayoutTest, ArraysCrossAsCopiesInBothDirections)
{
    const std::vector<Color32> script = {Color32(1, 2, 3, 4), Color32(250, 0, 128, 255), Color32(9, 8, 7, 6)};
    const std::vector<ColorRGBA32> native = ToNativeArray(script);
    ASSERT_EQ(native.size(), script.size());
    EXPECT_TRUE(SameBytes(native.data(), script.data(), script.size() * sizeof(Color32)));
    EXPECT_EQ(native[1].r, 250);
    EXPECT_EQ(native[1].b, 128);
    const std::vector<Color32> back = ToScriptArray(native);
    ASSERT_EQ(back.size(), script.size());
    EXPECT_TRUE(SameBytes(back.data(), script.data(), script.size() * sizeof(Color32)));
    std::vector<Color32> out(script.size());
    CopyToScript(native.data(), native.size(), out.data());
    EXPECT_TRUE(SameBytes(out.data(), script.data(), script.size() * sizeof(Color32)));
    EXPECT_TRUE(ToNativeArray(std::vector<Color32>()).empty());
    EXPECT_TRUE(ToNativeArray(static_cast<const Color32*>(nullptr), 0).empty());
}
} // namespace
} // namespace NativeLayoutTests
