// The composer's input drawn on Mesa through the GLES device: with a link inserted, the input's
// own text leaves no glyph on screen while the overlay draws the text with the link decorated.
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Math/Color.h"
#include "Runtime/UI/CanvasManager.h"
#include "game/GameLogic/PigeonSend.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/Social/WndPigeonSend.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Tests/UIGlesHost.h"
#include "scripting-api/UI/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ComposerPixelTests
{
namespace
{
using OrvaneEngine::Color;
using Pixel = RealGfxDeviceGLES::Pixel;
using VqGUI::Social::WndPigeonSend;
constexpr int kWidth = UITesting::UIGlesTest::kGlesWidth;
constexpr int kHeight = UITesting::UIGlesTest::kGlesHeight;

// Draws the canvas through the GLES device, reads the pixels back and counts them by colour, which
// shows what is really visible rather than what the components report.
class ComposerPixelTest : public UITesting::UIGlesTest
{
protected:
    void SetUp() override
    {
        UIGlesTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be tested here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The lookup keeps a class that is already in the script image from being registered a
        // second time.
        if (mono_class_from_name(GameScriptImage(), "", "WndPigeonSend") == nullptr)
            WndPigeonSend::Register(GameScriptImage());
    }
    // Clears to a dark blue that none of the colour tests below accepts, so background pixels
    // never enter a count.
    std::vector<Pixel> Draw()
    {
        gpu.device->SetViewport(RectInt(0, 0, kWidth, kHeight));
        gpu.device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.5f, 1.0f), 1.0f, 0);
        UI::GetCanvasManager().RenderOverlays(0);
        EXPECT_EQ(gpu.DrainGLErrors(), 0u);
        return gpu.Read(kWidth, kHeight);
    }
    void Save(const std::vector<Pixel>& pixels, const std::string& name)
    {
        // Four bytes a pixel give the row length. The cast is needed because the pixels are const
        // here while ImageReference takes a writable pointer.
        ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data()));
        const std::string path = ::testing::TempDir() + name;
        ConvertImageToPNGFile(image, path);
        std::printf("picture: %s\n", path.c_str());
    }
    template<class Pred>
    static int Count(const std::vector<Pixel>& pixels, Pred pred)
    {
        int n = 0;
        for (const Pixel& p : pixels)
            n += pred(p) ? 1 : 0;
        return n;
    }
};

// Full green passes; a glyph edge blended half with the blue background has a green of about 128
// and does not, so only solid glyph pixels count.
bool IsGreen(const Pixel& p)
{
    return p[1] > 150 && p[0] < 100 && p[2] < 100;
}

// Accepts red above 235, green from 193 to 223 and blue from 89 to 135. White fails, since its
// green of 255 is 47 away from 0xd0.
bool IsLinkColour(const Pixel& p)
{
    // The decoration's colour (0xff, 0xd0, 0x70) where its glyphs are solid.
    return p[0] > 235 && std::abs(int(p[1]) - 0xd0) < 16 && std::abs(int(p[2]) - 0x70) < 24;
}

// The link's green of 208 lies below the limit of 220, so decorated glyphs are not counted as
// plain text.
bool IsWhite(const Pixel& p)
{
    return p[0] > 220 && p[1] > 220 && p[2] > 220;
}

TEST_F(ComposerPixelTest, TheInputsTextIsUnseenAndTheOverlayDrawsTheLinkDecorated)
{
    Build("Canvas: Canvas\n"
          "  Composer: size=256x128\n"
          "    Input: InputField size=250x60\n"
          "      InputText: CanvasRenderer Text size=250x60\n"
          "      Overlay: CanvasRenderer Text size=250x60\n");
    for (const char* name : {"InputText", "Overlay"})
    {
        auto& text = Get<OrvaneEngine::UI::Text>(name);
        text.set_font(m_Font);
        text.set_fontSize(32);
        // Without rich text the overlay would draw the colour tag as letters instead of applying
        // it.
        text.set_supportRichText(true);
    }
    // The input's own text in green, the overlay's plain text in white: each is told apart.
    Get<OrvaneEngine::UI::Text>("InputText").set_color(Color(0, 1, 0, 1));
    Get<OrvaneEngine::UI::Text>("Overlay").set_color(Color(1, 1, 1, 1));
    auto& input = Get<OrvaneEngine::UI::InputField>("Input");
    input.set_textComponent(&Get<OrvaneEngine::UI::Text>("InputText"));
    // This is the component that keeps the input's glyphs off the screen; the end of the test
    // disables it to get them back.
    Attach(Object("InputText"), mono_orvane_class_for_cpp_type(typeid(VqGUI::Social::TransParentFont)));
    Attach(Object("Composer"), mono_orvane_class_for_cpp_type(typeid(WndPigeonSend)));
    WndPigeonSend& composer = Get<WndPigeonSend>("Composer");
    GameLogic::PigeonSend data;
    composer.Composer().SetData(data);
    composer.Composer().text = "Hi ";
    // The red given to the link does not show up in the expected overlay text, where the fixed
    // decoration colour stands instead.
    ASSERT_EQ(composer.Composer().AddLink(GameLogic::PIGEON_MSG_INFO_ENEMY, 3, "Rex", 0xFF0000), 0);
    // The composer's text was changed directly, so the input is given the same text by hand before
    // the frames run.
    input.set_text(composer.Composer().text);
    Frames(2);
    EXPECT_EQ(composer.OverlayText(), "Hi <color=#ffd070>Rex</color>");
    const std::vector<Pixel> pixels = Draw();
    Save(pixels, "composer_overlay.png");
    // Hidden text must leave no pixel at all, while the two counts after it only need enough solid
    // pixels to show that the glyphs were drawn.
    EXPECT_EQ(Count(pixels, IsGreen), 0) << "the input's own glyphs";
    EXPECT_GT(Count(pixels, IsLinkColour), 30) << "the decorated link";
    EXPECT_GT(Count(pixels, IsWhite), 30) << "the plain text before it";

    // Without the effect (and the overlay over it) the input's text shows: the probe sees it.
    OrvaneEngine::BehaviourRef(&Get<VqGUI::Social::TransParentFont>("InputText")).set_enabled(false);
    OrvaneEngine::BehaviourRef(&Get<OrvaneEngine::UI::Text>("Overlay")).set_enabled(false);
    Frame();
    // Proves that the zero above came from the effect and not from text that could never have been
    // drawn or counted.
    EXPECT_GT(Count(Draw(), IsGreen), 30);
}
} // namespace
} // namespace ComposerPixelTests
