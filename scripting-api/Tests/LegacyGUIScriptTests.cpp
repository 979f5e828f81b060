// The script faces of the older GUI elements and of the text mesh over their native components.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "scripting-api/GUIElement.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/TextMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using ScriptingApiTesting::ScriptExceptionRaisedBy;

// Passed as a plain function pointer to the scripting fixture, to add the text classes these tests
// create by name.
void RegisterLegacyGUIClasses()
{
    RegisterClass_GUIText();
    RegisterClass_TextMesh();
}

// Brings up the scripting test environment with the extra classes and a fake 320 x 200 screen.
// Tests create a native component with Add, wrap it with HandleOf, then compare what the script
// handle and the native object report.
class LegacyGUIScriptTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so the callback is already in place while the base brings the
        // environment up. TearDown clears it last, in the reverse order.
        ScriptingTesting::SetExtraScriptingTestEngineClasses(&RegisterLegacyGUIClasses);
        ScriptingApiTest::SetUp();
        m_Screen.width = 320;
        m_Screen.height = 200;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it must be withdrawn
        // before the fixture is destroyed.
        SetScreenManager(nullptr);
        ScriptingApiTest::TearDown();
        ScriptingTesting::SetExtraScriptingTestEngineClasses(nullptr);
    }
    template<class Handle>
    static Handle HandleOf(Object& native)
    {
        // The cast is unchecked: the caller must choose a Handle type that fits the native object.
        return Handle(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&native)));
    }
    // className and Native must name the same class, since the component is looked up by
    // Native::kClassID and dereferenced at once. The null argument ends the list of component
    // names. The component belongs to the new game object, so the returned reference is good only
    // while that object lives.
    template<class Native>
    static Native& Add(const char* className)
    {
        Orvane::GameObject& go = CreateGameObjectWithHideFlags("gui", true, 0, "Transform", className, nullptr);
        return *static_cast<Native*>(go.QueryComponentExactTypeImplementation(Native::kClassID));
    }
    RecordingScreenManager m_Screen;
};
} // namespace

// Each channel is clamped to 0..1, scaled by 255 and rounded to a byte, so reading back gives a
// multiple of 1/255. For example 0.5 becomes 127.5, stored as 128, and 0.002 becomes 0.51, stored
// as 1. NaN is stored as 0.
TEST_F(LegacyGUIScriptTest, ColoursOfTextAndTextMeshAreStoredInFourBytes)
{
    using OrvaneEngine::Color;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        Color set;
        Color read;
    } cases[] = {
        {Color(0.5f, 1.2f, -0.1f, 1.0f), Color(128 / 255.0f, 1.0f, 0.0f, 1.0f)},
        {Color(nan, 0.0f, 1.0f, 0.2f), Color(0.0f, 0.0f, 1.0f, 51 / 255.0f)},
        {Color(0.002f, 0.998f, 0.25f, 0.0f), Color(1 / 255.0f, 254 / 255.0f, 64 / 255.0f, 0.0f)},
    };
    const auto mesh = HandleOf<OrvaneEngine::TextMeshRef>(Add<TextRenderingPrivate::TextMesh>("TextMesh"));
    const auto text = HandleOf<OrvaneEngine::GUITextRef>(Add<TextRenderingPrivate::GUIText>("GUIText"));
    for (const auto& c : cases)
    {
        mesh.set_color(c.set);
        text.set_color(c.set);
        // Both components must give the same result, so one table of expected values serves the
        // two.
        for (const Color& back : {mesh.get_color(), text.get_color()})
        {
            EXPECT_FLOAT_EQ(back.r, c.read.r);
            EXPECT_FLOAT_EQ(back.g, c.read.g);
            EXPECT_FLOAT_EQ(back.b, c.read.b);
            EXPECT_FLOAT_EQ(back.a, c.read.a);
        }
    }
    mesh.set_characterSize(2.5f);
    mesh.set_anchor(4);
    EXPECT_EQ(mesh.Native().GetCharacterSize(), 2.5f);
    EXPECT_EQ(mesh.get_anchor(), 4);
}

TEST_F(LegacyGUIScriptTest, GUITextMaterialIsTheElementsOwnCopyMadeOnFirstRead)
{
    TextRenderingPrivate::GUIText& native = Add<TextRenderingPrivate::GUIText>("GUIText");
    const auto text = HandleOf<OrvaneEngine::GUITextRef>(native);
    // Starts with owner 0, which the last check expects to be unchanged: reading through the text
    // makes a copy and leaves the assigned material alone.
    Orvane::Material* shared = Orvane::Material::CreateWithoutShader(0);
    text.set_material(shared);
    Orvane::Material* first = text.get_material();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, shared);
    EXPECT_EQ(first->GetOwner(), native.GetInstanceID());
    // A second read returns the same copy. Making a new one each time would lose changes made
    // through an earlier read.
    EXPECT_EQ(text.get_material(), first);
    EXPECT_EQ(native.GetOwnMaterial(), first);
    EXPECT_EQ(shared->GetOwner(), 0);
}

TEST_F(LegacyGUIScriptTest, AReturnedBorderIsACopyUntilAssignedBack)
{
    ::GUITexture& native = Add<::GUITexture>("GUITexture");
    const auto texture = HandleOf<OrvaneEngine::GUITextureRef>(native);
    native.m_LeftBorder = 3;
    ScriptRef<OrvaneEngine::RectOffset> border = texture.get_border();
    EXPECT_EQ(border->left, 3);
    // Edits only the script-side object; the native border stays at 3 until set_border writes the
    // values back.
    border->left = 9;
    border->bottom = 4;
    EXPECT_EQ(native.m_LeftBorder, 3);
    texture.set_border(border);
    EXPECT_EQ(native.m_LeftBorder, 9);
    EXPECT_EQ(native.m_BottomBorder, 4);
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { texture.set_border(nullptr); }), "NullReferenceException: GetRef");
    // The colour keeps its four floats.
    texture.set_color(OrvaneEngine::Color(0.3f, 1.7f, -2.0f, 0.5f));
    // Values outside 0..1 come back unclamped here, unlike the text colours, which are stored as
    // bytes.
    EXPECT_EQ(texture.get_color().g, 1.7f);
    EXPECT_EQ(texture.get_color().b, -2.0f);
}

TEST_F(LegacyGUIScriptTest, HitTestWithoutACameraUsesTheWholeWindow)
{
    ::GUITexture& native = Add<::GUITexture>("GUITexture");
    Transform& transform = *native.GetGameObject().QueryComponentTransform();
    // Half of 320 x 200 puts the anchor at (160, 100). The zero scale adds no size, so the pixel
    // inset alone sets the extent: 150 to 170 across and 90 to 110 up.
    transform.SetPosition(Vector3f(0.5f, 0.5f, 0.0f));
    transform.SetLocalScale(Vector3f(0.0f, 0.0f, 0.0f));
    const auto element = HandleOf<OrvaneEngine::GUITextureRef>(native);
    element.set_pixelInset(OrvaneEngine::Rect(-10, -10, 20, 20));
    // The window is 320 x 200: the element is the 20-pixel square around (160, 100).
    EXPECT_TRUE(element.HitTest(OrvaneEngine::Vector3(165, 105, 0)));
    // x = 175 is past the right edge at 170, while y = 105 is still within range, so x alone
    // decides the miss.
    EXPECT_FALSE(element.HitTest(OrvaneEngine::Vector3(175, 105, 0)));
    const OrvaneEngine::Rect box = element.GetScreenRect();
    EXPECT_EQ(box.get_x(), 150.0f);
    EXPECT_EQ(box.get_width(), 20.0f);
}

TEST_F(LegacyGUIScriptTest, ADestroyedElementRaisesTheNullReferenceException)
{
    TextRenderingPrivate::GUIText& native = Add<TextRenderingPrivate::GUIText>("GUIText");
    const auto text = HandleOf<OrvaneEngine::GUITextRef>(native);
    text.set_text("hello");
    EXPECT_EQ(text.get_text(), "hello");
    // Destroying the game object takes the component with it, so native must not be used after
    // this. The script handle outlives it and has to report the loss as an exception.
    DestroyObjectHighLevel(&native.GetGameObject());
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { text.set_text("x"); }).rfind("NullReferenceException", 0), 0u);
}

TEST_F(LegacyGUIScriptTest, TheImageEffectMarkersAreFoundByName)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    EXPECT_NE(core.imageEffectOpaque, nullptr);
    EXPECT_NE(core.imageEffectTransformsToLDR, nullptr);
}
