/*
 * Checks that the script math types are reachable the way managed code reaches them: natives are
 * looked up by full internal call name, text crosses as MonoString objects, and value types lead
 * to one runtime class whether asked for by name or by C++ type. The tests depend on the fixture's
 * SetUp, which registers the classes before a test body runs, so a forgotten registration shows up
 * here as a null lookup. The last test calls the debug drawing functions directly and watches the
 * log.
 */
#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/Color.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Hash128.h"
#include "scripting-api/LayerMask.h"
#include "scripting-api/Mathf.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Rect.h"
#include "scripting-api/ScriptString.h"
#include "scripting-api/SphericalHarmonicsL2.h"
#include "scripting-api/Tests/ScriptMathTesting.h"
#include "scripting-api/Vector3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>

namespace ScriptingApiTesting
{
namespace
{
using ScriptMathRegistrationTest = ScriptingApiTest;

TEST_F(ScriptMathRegistrationTest, InternalCallsAreFoundByName)
{
    // The lookup goes by the whole text, namespace, class and member, so the INTERNAL_CALL_ prefix
    // is part of the name wherever the binding uses it.
    const char* names[] = {
        "OrvaneEngine.Mathf::PerlinNoise",
        "OrvaneEngine.Mathf::FloatToHalf",
        "OrvaneEngine.Vector3::INTERNAL_CALL_Slerp",
        "OrvaneEngine.Vector3::INTERNAL_CALL_Internal_OrthoNormalize3",
        "OrvaneEngine.Random::RandomRangeInt",
        "OrvaneEngine.Random::GetRandomUnitCircle",
        "OrvaneEngine.LayerMask::NameToLayer",
        "OrvaneEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad",
        "OrvaneEngine.Quaternion::INTERNAL_CALL_LookRotation",
        "OrvaneEngine.Matrix4x4::get_isIdentity",
        "OrvaneEngine.Matrix4x4::INTERNAL_CALL_Perspective",
        "OrvaneEngine.ColorUtility::DoTryParseHtmlColor",
        "OrvaneEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay",
        "OrvaneEngine.GeometryUtility::INTERNAL_CALL_Internal_ExtractPlanes",
        "OrvaneEngine.GeometryUtility::INTERNAL_CALL_TestPlanesAABB",
        "OrvaneEngine.Rendering.SphericalHarmonicsL2::INTERNAL_CALL_AddDirectionalLightInternal",
        "OrvaneEngine.Hash128::INTERNAL_CALL_Parse",
        "OrvaneEngine.Hash128::Internal_Hash128ToString",
        "OrvaneEngine.Debug::INTERNAL_CALL_DrawLine",
    };
    // EXPECT rather than ASSERT lets one run report each missing name, and the streamed name tells
    // which one it was.
    for (const char* name : names)
        EXPECT_NE(mono_orvane_lookup_internal_call(name), nullptr) << name;
    // Comparing the address catches a name that is bound to the wrong function, which the null
    // checks above would let through.
    EXPECT_EQ(mono_orvane_lookup_internal_call("OrvaneEngine.Mathf::PerlinNoise"),
              reinterpret_cast<const void*>(&OrvaneEngine::Mathf::PerlinNoise));
    // A name without a binding gives null, which is what gives the non-null checks above their
    // meaning.
    EXPECT_EQ(mono_orvane_lookup_internal_call("OrvaneEngine.Camera::CalculateFrustumPlanes"), nullptr);
}

// Colour and hash text crosses as script strings; a null text parses as nothing.
TEST_F(ScriptMathRegistrationTest, TextNativesTakeScriptStrings)
{
    using OrvaneEngine::Color32;
    using OrvaneEngine::Hash128;
    using OrvaneEngine::NewScriptString;
    auto* parseColor =
        LookupInternalCall<bool(MonoString*, Color32&)>("OrvaneEngine.ColorUtility::DoTryParseHtmlColor");
    auto* hashToString = LookupInternalCall<MonoString*(uint32_t, uint32_t, uint32_t, uint32_t)>(
        "OrvaneEngine.Hash128::Internal_Hash128ToString");
    auto* parseHash = LookupInternalCall<void(MonoString*, Hash128&)>("OrvaneEngine.Hash128::INTERNAL_CALL_Parse");
    // Stops the test here if a name or signature did not match, since the calls below go through
    // these pointers.
    ASSERT_TRUE(parseColor && hashToString && parseHash);

    // The starting colour differs from the expected one in all four channels, so the checks pass
    // only if the parser writes each of them.
    Color32 color(1, 2, 3, 4);
    // The temporary string lives until the end of the full expression, so the raw pointer is valid
    // during the call. Hex 7F is 127, and six digits carry no alpha, which then comes out as 255.
    EXPECT_TRUE(parseColor(NewScriptString("#FF7F00").Get(), color));
    EXPECT_EQ(color.r, 255);
    EXPECT_EQ(color.g, 127);
    EXPECT_EQ(color.b, 0);
    EXPECT_EQ(color.a, 255);
    EXPECT_FALSE(parseColor(NewScriptString("#12").Get(), color));
    EXPECT_FALSE(parseColor(nullptr, color));

    // The sixteen bytes are all different, so swapped words or bytes would change the text or the
    // parsed result.
    const Hash128 hash(0x04030201u, 0x08070605u, 0x0c0b0a09u, 0x100f0e0du);
    // Held in a ScriptRef because the same string is parsed again further down.
    const ScriptRef<MonoString> text(hashToString(hash.m_u32_0, hash.m_u32_1, hash.m_u32_2, hash.m_u32_3));
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(text->text, hash.ToString());
    Hash128 parsed;
    parseHash(text.Get(), parsed);
    EXPECT_TRUE(parsed == hash);
    // parsed holds a valid hash at this point, so the null text has to overwrite it; leaving the
    // output untouched would fail the next check.
    parseHash(nullptr, parsed);
    EXPECT_FALSE(parsed.get_isValid());
}

TEST_F(ScriptMathRegistrationTest, FullValueTypesAreTheRuntimesClasses)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    struct Case
    {
        const char* name;
        // A reference is enough, because type_info objects live until the program ends.
        const std::type_info& type;
    };
    const Case cases[] = {
        {"Vector3", typeid(OrvaneEngine::Vector3)},     {"Color", typeid(OrvaneEngine::Color)},
        {"Matrix4x4", typeid(OrvaneEngine::Matrix4x4)}, {"Rect", typeid(OrvaneEngine::Rect)},
        {"LayerMask", typeid(OrvaneEngine::LayerMask)},
    };
    for (const Case& c : cases)
    {
        MonoClass* klass = mono_class_from_name(image, "OrvaneEngine", c.name);
        ASSERT_NE(klass, nullptr) << c.name;
        // Both lookups must give the same MonoClass pointer; an equally named second class would
        // not pass.
        EXPECT_EQ(mono_orvane_class_for_cpp_type(c.type), klass) << c.name;
    }
}

TEST_F(ScriptMathRegistrationTest, DrawLineAndDrawRayDoNothing)
{
    // The capture has to begin before the first call, or a message from it would be missed.
    CapturedLog log;
    using OrvaneEngine::Debug;
    using OrvaneEngine::Vector3;
    Debug::DrawLine(Vector3(), Vector3(1, 2, 3));
    Debug::DrawLine(Vector3(), Vector3(1, 2, 3), OrvaneEngine::Color::get_red());
    Debug::DrawLine(Vector3(), Vector3(1, 2, 3), OrvaneEngine::Color::get_red(), 5.0f);
    Debug::DrawLine(Vector3(), Vector3(1, 2, 3), OrvaneEngine::Color::get_red(), 5.0f, false);
    Debug::DrawRay(Vector3(), Vector3(0, 1, 0));
    Debug::DrawRay(Vector3(), Vector3(0, 1, 0), OrvaneEngine::Color::get_blue(), 1.0f, true);
    EXPECT_EQ(log.Text(), "");
}
} // namespace
} // namespace ScriptingApiTesting
