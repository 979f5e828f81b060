// A script behaviour's GUI drawn on Mesa by the overlay repaint and read back: a box with a
// nine-sliced background, a label, a button whose look follows a queued press, and a box cut
// by a clip area.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Misc/RuntimeInitialize.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/Tests/BehaviourScriptFixture.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/Tests/FontTestFixture.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace BehaviourScriptTesting;
using Pixel = RealGfxDeviceGLES::Pixel;
// Side of the GL surface, the reported screen and the viewport alike, so that one GUI unit is one
// pixel.
constexpr int kSide = 128;
const ColorRGBA32 kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kYellow(255, 255, 0, 255);

// Runs the test's drawing in every GUI event.
struct DrawingProbe : OrvaneEngine::MonoBehaviour
{
    void OnGUI()
    {
        // Calling an empty std::function throws, so a probe that has no drawing yet ignores its
        // events.
        if (draw)
            draw(GetGUIState());
    }
    // The test assigns a lambda that captures its locals by reference, so no GUI event may reach
    // the probe after the test body has ended.
    std::function<void(GUIState&)> draw;
};

// Brings up a real GLES device, the GUI shaders and the text and GUI modules around the script
// fixture. The flags record which stages SetUp reached, because TearDown also runs after a skip or
// a failed assertion.
class IMGUIPixelTest : public BehaviourScriptTest
{
protected:
    void SetUp() override
    {
        // Read before initialising, so that TearDown shuts the runtime down only if this fixture
        // started it.
        m_WasInitialized = IsRuntimeInitialized();
        RuntimeInitialize();
        BehaviourScriptTest::SetUp();
        // The skip returns from SetUp with m_Started still false, and TearDown then leaves the GUI
        // and graphics steps out.
        if (!gpu.Start(kGfxLevelES3, false, kSide, kSide))
            GTEST_SKIP() << "no OpenGL ES 3 context";
        m_Started = true;
        // The property names may already exist from elsewhere; only the fixture that created them
        // cleans them up.
        m_StartedNames = !Prismel::CommonPropertyNames::IsInitialized();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticInitialize();
        m_Screen.width = m_Screen.height = kSide;
        SetScreenManager(&m_Screen);
        m_Mapper = static_cast<ScriptMapper*>(
            Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Mapper);
        // The legacy GUI texture shader too: the texture drawing looks it up on every call.
        for (const char* name : {"Internal-GUITextureClip", "Internal-GUITextureClipText", "Internal-GUITextureBlit",
                                 "Internal-GUITexture"})
        {
            std::string error;
            Shader* shader = ContentShadersForTests::LoadContentShader(name, &error);
            // A missing shader ends SetUp here, but m_Started is already true, so what was built
            // so far is still taken down.
            ASSERT_NE(shader, nullptr) << name << ": " << error;
            // Registered under the "Hidden/" prefix, as in "Hidden/Internal-GUITexture", although
            // the content is loaded by the bare name.
            m_Mapper->AddShader(shader, std::string("Hidden/") + name);
        }
        InitializeTextRenderingModule();
        InitializeModule_IMGUI();
        // Binds the native probe to a managed class whose OnGUI method is the entry point for GUI
        // events.
        m_Probe = ManagedClassBuilder(m_TestImage, "Tests", "DrawingProbe")
                      .Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"))
                      .CppType<DrawingProbe>()
                      .Method<&DrawingProbe::OnGUI>("OnGUI");
    }
    void TearDown() override
    {
        if (m_Started)
        {
            // The cached text generators, the modules and the test resources go first, while the
            // device, the script fixture and the runtime still exist.
            TextRenderingPrivate::TextMeshGenerator::Flush();
            CleanupModule_IMGUI();
            CleanupTextRenderingModule();
            ResetGUIStyleResourcesForTests();
            ResetGUIClipTextureForTests();
            SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
            SetScreenManager(nullptr);
        }
        // Outside the m_Started test because the queue exists even after a skip. It must come
        // before RuntimeCleanup, since GetGUIEventManager aborts without a queue.
        GetGUIEventManager().ClearEvents();
        BehaviourScriptTest::TearDown();
        if (m_Started)
        {
            // The shaders are reset before the device stops, and both wait until the base fixture
            // has been torn down.
            Shader::ResetForTests();
            gpu.Stop();
        }
        ResetSharedPassContextForTests();
        if (m_StartedNames)
            Prismel::CommonPropertyNames::StaticCleanup();
        if (!m_WasInitialized)
            RuntimeCleanup();
    }

    // width x height texels, rows from the top; the outer ring in ring, the rest in inside.
    Texture2D& RingTexture(int side, ColorRGBA32 ring, ColorRGBA32 inside)
    {
        auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(side, side, kTexFormatRGBA32, 0, 1, -1));
        // Nearest filtering keeps ring and inside colours from blending, so a stretched texture
        // still gives exact colours at its edges.
        texture->SetFilterMode(kTexFilterNearest);
        std::vector<ColorRGBA32> pixels;
        // With side 4 this gives 12 ring texels around 4 inside ones. Passing one colour twice
        // makes a solid texture.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                pixels.push_back(x == 0 || y == 0 || x == side - 1 || y == side - 1 ? ring : inside);
        texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
        texture->Apply(false, false);
        return *texture;
    }
    // Returns null when the font file can't be read, and the test then skips instead of failing.
    TextRenderingPrivate::Font* MakeFont()
    {
        std::vector<char> data = FontTesting::ReadSystemFontFile("DejaVuSans.ttf");
        if (data.empty())
            return nullptr;
        FontTesting::UseNoPlatformFonts();
        return &FontTesting::NewAtlasFont(data, 16);
    }
    DrawingProbe& AddProbe()
    {
        MonoBehaviour& behaviour = Attach(MakeObject("gui"), m_Probe);
        return Script<DrawingProbe>(behaviour);
    }
    // Draws one overlay repaint onto opaque black and returns the pixels, so black afterwards
    // means that nothing was drawn there. The PNG in the temporary directory is for looking at;
    // its result is not checked.
    std::vector<Pixel> RepaintAndRead(const char* png)
    {
        gpu.device->SetViewport(RectInt(0, 0, kSide, kSide));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        EXPECT_NE(gPlayerLoopCallbacks.IMGUIRenderOverlays, nullptr);
        // The expectation above reports a missing callback but does not stop the test, so the call
        // still needs its own guard.
        if (gPlayerLoopCallbacks.IMGUIRenderOverlays != nullptr)
            gPlayerLoopCallbacks.IMGUIRenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        std::vector<Pixel> pixels = gpu.Read(kSide, kSide);
        ImageReference image(kSide, kSide, kSide * 4, kTexFormatRGBA32, pixels.data());
        ConvertImageToPNGFile(image, ::testing::TempDir() + png);
        return pixels;
    }
    // GUI coordinates grow downward; the read-back rows start at the bottom.
    static Pixel AtGUI(const std::vector<Pixel>& pixels, int x, int y)
    {
        // GUI row 0 is read-back row 127, and GUI row 127 is row 0.
        return RealGfxDeviceGLES::At(pixels, x, kSide - 1 - y, kSide);
    }
    // Allows a difference of 2 per channel for rounding on the way through the GPU; alpha is not
    // compared.
    static bool Is(const Pixel& p, ColorRGBA32 c)
    {
        return std::abs(int(p[0]) - c.r) <= 2 && std::abs(int(p[1]) - c.g) <= 2 && std::abs(int(p[2]) - c.b) <= 2;
    }

    RealGfxDeviceGLES gpu;
    RecordingScreenManager m_Screen;
    ScriptMapper* m_Mapper = nullptr;
    MonoClass* m_Probe = nullptr;
    bool m_Started = false;
    bool m_StartedNames = false;
    bool m_WasInitialized = false;
};

TEST_F(IMGUIPixelTest, ABoxALabelAndAButtonDrawWhereTheirStylesSayAndAClipAreaCutsThem)
{
    TextRenderingPrivate::Font* font = MakeFont();
    if (font == nullptr)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    // None of the styles below names a font of its own.
    GUIStyle::SetDefaultFont(font);

    GUIStyle box;
    box.m_Normal.m_Background = PPtr<Object>(&RingTexture(4, kRed, kGreen));
    // One unit on each side matches the one-texel ring. In the 40 by 24 box the ring stays one
    // pixel wide while the middle stretches to 38 by 22.
    box.m_Border = RectOffset{1, 1, 1, 1};
    GUIStyle label;
    label.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    GUIStyle button;
    button.m_Normal.m_Background = PPtr<Object>(&RingTexture(4, kBlue, kBlue));
    button.m_Active.m_Background = PPtr<Object>(&RingTexture(4, kYellow, kYellow));
    GUIStyle solid;
    solid.m_Normal.m_Background = PPtr<Object>(&RingTexture(4, kGreen, kGreen));

    const Rectf labelRect(56, 8, 64, 24), buttonRect(8, 48, 48, 24);
    Rectf textRect(0, 0, 0, 0);
    int clicks = 0;
    DrawingProbe& probe = AddProbe();
    // Runs once for each GUI event, not just for the repaint. The direct Draw calls are limited to
    // type 7, the repaint, while the label and button calls are made each time, so that the button
    // sees the press and release too.
    probe.draw = [&](GUIState& state)
    {
        GUIContent empty;
        GUIContent hi;
        hi.m_Text = UTF16String("Hi");
        if (state.GetCurrentEvent().type == 7)
            box.Draw(state, Rectf(8, 8, 40, 24), empty, false, false, false, false);
        // Records the measured text size during the repaint, for the ink check after the
        // read-back.
        if (state.GetCurrentEvent().type == 7)
            if (TextRenderingPrivate::TextMeshGenerator* text = label.GetGenerator(labelRect, hi))
                textRect = Rectf(labelRect.x, labelRect.y, text->GetBounds().width, text->GetBounds().height);
        IMGUI::GUILabel(state, labelRect, hi, label);
        GUIContent ok;
        if (IMGUI::GUIButton(state, buttonRect, ok, button))
            ++clicks;
        // Inside the clip area coordinates start at its corner: the solid box at x 12 lands on 80
        // + 12 = 92 and would reach 116, but is cut at 80 + 24 = 104.
        state.m_ClipState.Push(state.GetCurrentEvent(), Rectf(80, 48, 24, 24), Vector2f(0, 0), Vector2f(0, 0), false);
        if (state.GetCurrentEvent().type == 7)
            solid.Draw(state, Rectf(12, 0, 24, 24), empty, false, false, false, false);
        // Pushed and popped for each event whatever its type, so the clip stack is balanced when
        // the probe returns.
        state.m_ClipState.Pop(state.GetCurrentEvent());
    };

    std::vector<Pixel> pixels = RepaintAndRead("imgui_controls.png");
    // Fatal, because the lookups below index the vector without a range check.
    ASSERT_EQ(pixels.size(), size_t(kSide * kSide));
    // The box: its border texels exactly at the one-pixel insets, its inside colour within.
    struct Expect
    {
        int x, y;
        ColorRGBA32 color;
        const char* what;
    };
    const ColorRGBA32 kBlack(0, 0, 0, 255);
    // The points sit on both sides of each edge. The box at (8, 8) of 40 by 24 covers columns 8 to
    // 47 and rows 8 to 31, so 47 is its last column and 48 is background. Column 103 is the last
    // one in the clip area, and 110 would be green if the box were not cut.
    const Expect box1[] = {
        {8, 20, kRed, "left inset"},
        {47, 20, kRed, "right inset"},
        {20, 8, kRed, "top inset"},
        {20, 31, kRed, "bottom inset"},
        {9, 20, kGreen, "inside left"},
        {46, 20, kGreen, "inside right"},
        {20, 9, kGreen, "inside top"},
        {20, 30, kGreen, "inside bottom"},
        {7, 20, kBlack, "left of the box"},
        {48, 20, kBlack, "right of it"},
        {20, 32, kBlack, "below it"},
        {30, 60, kBlue, "the button at rest"},
        {103, 60, kGreen, "inside the clip area"},
        {104, 60, kBlack, "cut at the clip edge"},
        {110, 60, kBlack, "the rest of the cut box"},
    };
    for (const Expect& e : box1)
        EXPECT_TRUE(Is(AtGUI(pixels, e.x, e.y), e.color))
            << e.what << " at " << e.x << "," << e.y << ": " << RealGfxDeviceGLES::Text(AtGUI(pixels, e.x, e.y));

    // The label's ink lies only inside its text rectangle.
    ASSERT_GT(textRect.width, 0.0f);
    int ink = 0, stray = 0;
    // This region holds nothing but the label: the box ends at column 47, and the button and the
    // clip area start at row 48.
    for (int y = 0; y < 40; ++y)
        for (int x = 52; x < kSide; ++x)
        {
            const Pixel p = AtGUI(pixels, x, y);
            // Background and the faintest antialiased edges do not count as ink.
            if (p[0] < 40 && p[1] < 40 && p[2] < 40)
                continue;
            const bool inside = x >= textRect.x && x < textRect.x + textRect.width && y >= textRect.y &&
                                y < textRect.y + textRect.height;
            (inside ? ink : stray) += 1;
        }
    // Rules out a blank label, which would pass the stray check without drawing anything.
    EXPECT_GT(ink, 10);
    EXPECT_EQ(stray, 0);

    // A queued press inside the button makes it hot: the repaint shows its active look.
    InputEvent press;
    press.Init(0);
    press.type = InputEvent::kMouseDown;
    press.mousePosition = Vector2f(30, 60);
    GetGUIEventManager().QueueEvent(press);
    // Dispatches the queue to the probe. A used event is removed, so an empty queue shows that the
    // button took the press.
    GetGUIManagerPtr()->SendQueuedEvents();
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 0) << "the button used the press";
    pixels = RepaintAndRead("imgui_button_active.png");
    EXPECT_TRUE(Is(AtGUI(pixels, 30, 60), kYellow)) << RealGfxDeviceGLES::Text(AtGUI(pixels, 30, 60));

    // The copy keeps the position, so the release falls inside the button that the press made hot.
    InputEvent release = press;
    release.type = InputEvent::kMouseUp;
    GetGUIEventManager().QueueEvent(release);
    GetGUIManagerPtr()->SendQueuedEvents();
    // Exactly one click over the whole test: neither the press nor the two repaints may count.
    EXPECT_EQ(clicks, 1);
}
} // namespace
