// Script GUI controls drawn with the built-in skin on Mesa and read back: a box, a toggle off
// and on and a toolbar of three show the skin's outline texels at their edges, their fill
// inside and their labels' ink within; a texture fitted into a square fills exactly its
// letterboxed half. The skin stored in the default resources draws exactly as the skin made in
// code.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/Testing/RecordingScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/TextRenderingModule.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUIBuiltinSkin.h"
#include "scripting-api/GUIContent.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/Tests/IMGUIScriptFixture.h"
#include "scripting-api/Tests/StoredSkinResources.h"
#include "scripting-api/Texture.h"
#include "scripting-api/UI/Tests/UIFonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace OrvaneEngine
{
namespace
{
using IMGUIPixelTesting::GUIScriptPixelTest;
using IMGUIPixelTesting::kSide;
using IMGUIPixelTesting::NewTexture;
using IMGUIPixelTesting::Pixel;

TEST_F(GUIScriptPixelTest, BoxToggleAndToolbarShowTheBuiltinSkinAndTheirLabels)
{
    Font font = UITesting::DejaVuSans(14);
    if (font.GetWrapper() == nullptr)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    // Set before the repaint, since the labels are drawn with the font the skin has at that time.
    GetBuiltinGameSkin()->set_font(font);
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [&]
    {
        GUI::Box(Rect(8, 8, 40, 24), std::string());
        GUI::Toggle(Rect(56, 8, 28, 24), false, std::string("o"));
        GUI::Toggle(Rect(92, 8, 28, 24), true, std::string("x"));
        GUI::Toolbar(Rect(8, 80, 112, 24), 1, std::vector<std::string>{"A", "B", "C"});
    };
    const std::vector<Pixel> pixels = RepaintAndRead("imgui_script_skin.png");

    struct Expect
    {
        int x, y;
        int r, g, b, a;
        const char* what;
    };
    // Rectangles are half open: the box at x 8 and 40 wide covers columns 8 to 47, so 47 is
    // outline and 7 is background. The box fill has alpha 230, and Is scales it over black before
    // comparing: 40, 44, 52 becomes 36, 39, 46, each with a tolerance of 3.
    const Expect expects[] = {
        {8, 20, 92, 98, 112, 255, "box outline, left"},
        {47, 20, 92, 98, 112, 255, "box outline, right"},
        {20, 8, 92, 98, 112, 255, "box outline, top"},
        {20, 31, 92, 98, 112, 255, "box outline, bottom"},
        {20, 20, 40, 44, 52, 230, "box fill"},
        {7, 20, 0, 0, 0, 255, "left of the box"},
        {56, 20, 130, 136, 150, 255, "toggle off outline"},
        {58, 10, 52, 56, 64, 255, "toggle off fill"},
        {92, 20, 120, 190, 140, 255, "toggle on outline"},
        {94, 10, 60, 130, 80, 255, "toggle on fill"},
        // The toolbar: three buttons 35, 34 and 35 wide with 4-pixel gaps; the middle one on.
        {8, 92, 120, 128, 146, 255, "first button outline"},
        {12, 82, 58, 64, 78, 255, "first button fill"},
        {44, 92, 0, 0, 0, 255, "gap after the first button"},
        {47, 92, 110, 160, 210, 255, "selected button outline"},
        {50, 82, 44, 92, 142, 255, "selected button fill"},
        {85, 92, 120, 128, 146, 255, "last button outline"},
        {119, 92, 120, 128, 146, 255, "last button outline, right"},
        {120, 92, 0, 0, 0, 255, "right of the toolbar"},
    };
    for (const Expect& e : expects)
        EXPECT_TRUE(Is(At(pixels, e.x, e.y), e.r, e.g, e.b, e.a))
            << e.what << " at " << e.x << "," << e.y << ": " << RealGfxDeviceGLES::Text(At(pixels, e.x, e.y));

    // Each label's ink lies inside its own control.
    EXPECT_GT(InkIn(pixels, 8, 80, 43, 104), 3);
    // The bounds follow from the toolbar's width: (112 - 2 * 4) / 3 = 34.67 pixels a button, so
    // the edges fall at 42.67, 46.67, 81.33 and 85.33. In whole pixels the buttons are 8..43,
    // 47..81 and 85..120. Outlines do not count as ink, because IsInk wants all three channels
    // above 150 and no colour in the table has a red above 130.
    EXPECT_GT(InkIn(pixels, 47, 80, 81, 104), 3);
    EXPECT_GT(InkIn(pixels, 85, 80, 120, 104), 3);
    EXPECT_GT(InkIn(pixels, 56, 8, 84, 32), 3);
    // The empty bands keep two pixels away from the controls: the upper row ends at 32 and the
    // toolbar covers 80 to 104.
    EXPECT_EQ(InkIn(pixels, 0, 34, kSide, 78), 0);
    EXPECT_EQ(InkIn(pixels, 0, 106, kSide, kSide), 0);
    EXPECT_EQ(InkIn(pixels, 8, 8, 48, 32), 0); // the box has no text
}

TEST_F(GUIScriptPixelTest, AFittedTextureFillsExactlyItsLetterboxedHalf)
{
    ::Texture2D* native = NewTexture(4, 2, std::vector<ColorRGBA32>(8, ColorRGBA32(255, 0, 0, 255)));
    ObjectRef<Texture> texture(static_cast<Texture*>(Scripting::ScriptingWrapperFor(native)));
    ASSERT_NE(texture.GetWrapper(), nullptr);
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    // ScaleToFit keeps the texture's 2:1 shape, so in a 64 x 64 square it should cover 64 x 32.
    probe.draw = [&] { GUI::DrawTexture(Rect(16, 16, 64, 64), texture, ScaleMode::ScaleToFit); };
    const std::vector<Pixel> pixels = RepaintAndRead("imgui_script_fit.png");
    // Mismatches are counted and checked once, so a broken frame gives one failure and not
    // thousands.
    int wrong = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            // The height left over, 64 - 32 = 32, is split evenly above and below, which puts the
            // picture at y 16 + 16 = 32 up to 64.
            const bool inside = x >= 16 && x < 80 && y >= 32 && y < 64;
            const Pixel p = At(pixels, x, y);
            const bool red = p[0] > 250 && p[1] < 5 && p[2] < 5;
            const bool black = p[0] < 5 && p[1] < 5 && p[2] < 5;
            // Each pixel must be plainly red inside or plainly black outside, so a blended edge or
            // a shift by one pixel counts as wrong.
            wrong += (inside ? red : black) ? 0 : 1;
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(GUIScriptPixelTest, TheBlendMaterialMixesAHalfTransparentTextureAndTheBlitMaterialCopiesIt)
{
    ASSERT_NE(GUI::get_blendMaterial(), nullptr);
    ASSERT_NE(GUI::get_blitMaterial(), nullptr);
    // Were both getters to answer the same material, the two draws below could not differ.
    EXPECT_NE(GUI::get_blendMaterial(), GUI::get_blitMaterial());
    ::Texture2D* native = NewTexture(2, 2, std::vector<ColorRGBA32>(4, ColorRGBA32(255, 0, 0, 128)));
    ObjectRef<Texture> texture(static_cast<Texture*>(Scripting::ScriptingWrapperFor(native)));
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    probe.draw = [&]
    {
        // The last argument asks for alpha blending. The two draws differ only in it and in their
        // place.
        GUI::DrawTexture(Rect(8, 8, 32, 32), texture, ScaleMode::StretchToFill, true);
        GUI::DrawTexture(Rect(64, 8, 32, 32), texture, ScaleMode::StretchToFill, false);
    };
    const std::vector<Pixel> pixels = RepaintAndRead("imgui_script_blend_blit.png");
    // Both samples are the centres of their squares, x 8..40 and 64..96, well away from any edge.
    const Pixel blended = At(pixels, 24, 24), copied = At(pixels, 80, 24);
    // 255 * 128 / 255 = 128 is left of the red over a black background.
    EXPECT_NEAR(blended[0], 128, 3) << "over black, half the red";
    EXPECT_GT(copied[0], 250) << "the copy keeps the texel's red whatever its alpha";
    EXPECT_LT(blended[1] + blended[2] + copied[1] + copied[2], 8);
}
// The same controls drawn with the skin made in code and then with the skin the default
// resources store (their textures loaded from the stored file): every pixel alike.
TEST_F(GUIScriptPixelTest, TheStoredSkinDrawsItsControlsPixelForPixelAsTheSkinMadeInCode)
{
    Font font = UITesting::DejaVuSans(14);
    if (font.GetWrapper() == nullptr)
        GTEST_SKIP() << "the DejaVu fonts are not installed";
    IMGUIScriptTesting::GUIScriptProbe& probe = AddProbe();
    // The callback names no skin, so the same probe serves both frames and only the built-in skin
    // behind it changes.
    probe.draw = [&]
    {
        GUI::Box(Rect(8, 8, 40, 24), std::string());
        GUI::Button(Rect(56, 8, 64, 24), std::string("Go"));
        GUI::Toggle(Rect(8, 44, 28, 24), true, std::string("x"));
        GUI::Toolbar(Rect(8, 80, 112, 24), 1, std::vector<std::string>{"A", "B", "C"});
    };
    GetBuiltinGameSkin()->set_font(font);
    const std::vector<Pixel> code = RepaintAndRead("imgui_skin_made_in_code.png");

    // Declared in the test's own scope, so the stored resources outlive the second repaint, which
    // draws from them.
    IMGUIStoredSkinTesting::StoredSkinResources resources;
    // Drops the skin used for the first frame. Without this the next GetBuiltinGameSkin could hand
    // back the one made in code, and the test would compare it with itself.
    ResetBuiltinGameSkinForTests();
    std::string error;
    ASSERT_TRUE(resources.Write({}, {}, &error)) << error;
    GUISkin* stored = GetBuiltinGameSkin();
    // The instance id tells the two apart: a skin made in code has 0. This check keeps the
    // comparison from passing when the stored skin was never loaded.
    ASSERT_NE(stored->m_InstanceID.load(), 0) << "the stored skin, not one made in code";
    // This is another skin object, so it needs the font again, or the labels would differ.
    stored->set_font(font);
    const std::vector<Pixel> read = RepaintAndRead("imgui_skin_stored.png");

    int differing = 0, lit = 0;
    for (size_t i = 0; i < code.size(); ++i)
    {
        // Both frames come from RepaintAndRead at the same size, so one index serves both.
        differing += code[i] != read[i] ? 1 : 0;
        lit += read[i][0] + read[i][1] + read[i][2] > 0 ? 1 : 0;
    }
    EXPECT_EQ(differing, 0);
    // The skin's art is there, not two blank frames alike: the box outline and the button's.
    EXPECT_TRUE(Is(At(read, 8, 20), 92, 98, 112)) << RealGfxDeviceGLES::Text(At(read, 8, 20));
    // The controls cover 960 + 1536 + 672 + 2496 = 5664 pixels, the toolbar's gaps left out, so
    // 2000 lies far below a full drawing and far above a blank one.
    EXPECT_GT(lit, 2000);
    EXPECT_GT(InkIn(read, 56, 8, 120, 32), 0) << "the button's label";
}
} // namespace
} // namespace OrvaneEngine
