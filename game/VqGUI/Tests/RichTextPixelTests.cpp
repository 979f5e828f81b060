// The chat's rich-text widget drawn on Mesa through the GLES device: what the rewrite makes of
// links, position tags and emotion tokens, where link rectangles land and what a click on them
// reports, when emotion images appear, and that another player's tags show as plain text.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GfxDevice/opengles/Tests/LogRecorderGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageReference.h"
#include "Runtime/Graphics/TextureImageLoad.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/GameLogic/ChatHistory.h"
#include "game/GameLogic/ChatMarkup.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/Chat/ChatPrefabs.h"
#include "game/VqGUI/Chat/GUIChatNormalChannelView.h"
#include "game/VqGUI/ChatScripts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/UnderLine.h"
#include "game/VqGUI/ZqTextRich.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Delegate.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/Tests/UIGlesHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace RichTextPixelTests
{
namespace
{
using OrvaneEngine::Color;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::Text;
using Pixel = RealGfxDeviceGLES::Pixel;
using VqGUI::ZqTextRich;
namespace CM = GameLogic::ChatMarkup;
constexpr int kWidth = UITesting::UIGlesTest::kGlesWidth;
constexpr int kHeight = UITesting::UIGlesTest::kGlesHeight;

// Receives both click events of the line under test. A click should add to exactly one list, so
// the tests check the other one too: links holds the href texts in click order, misses the
// widget-local points.
struct ClickProbe
{
    std::vector<std::string> links;
    std::vector<Vector2> misses;
    void OnLink(std::string name) { links.push_back(name); }
    void OnMiss(Vector2 point) { misses.push_back(point); }
};

// The inclusive pixel bounds of whatever matched. An empty box starts inverted, minimum at the
// picture's size and maximum at -1, so the first Add sets all four sides without a special case.
struct Box
{
    int minX = kWidth, minY = kHeight, maxX = -1, maxY = -1, count = 0;
    void Add(int x, int y)
    {
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
        ++count;
    }
    // The half added at the end moves from pixel indices to pixel middles: columns 10 to 13 cover
    // 10.0 to 14.0 and give 12.0. An empty box gives the middle of the screen, which looks like a
    // valid point, so check count before clicking here.
    Vector2 Centre() const { return Vector2(0.5f * float(minX + maxX) + 0.5f, 0.5f * float(minY + maxY) + 0.5f); }
};

class RichTextPixelTest : public UITesting::UIGlesTest
{
protected:
    void SetUp() override
    {
        UIGlesTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here before going on to register classes.
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterGUIKitClasses(GameScriptImage());
        RegisterChatClasses(GameScriptImage());
    }

    // A line widget of the given size at the screen's centre, with yellow DejaVu Sans 32.
    ZqTextRich& Line(const std::string& text, int width = 240, int height = 100, const std::string& more = "")
    {
        // The extra scene text follows the Line entry directly. Two leading spaces in it make a
        // sibling of Line under the canvas, deeper ones a child of that sibling.
        Build("Canvas: Canvas\n  Line: CanvasRenderer size=" + std::to_string(width) + "x" + std::to_string(height) +
              "\n" + more);
        Attach(Object("Line"), mono_orvane_class_for_cpp_type(typeid(ZqTextRich)));
        ZqTextRich& line = Get<ZqTextRich>("Line");
        line.set_font(m_Font);
        line.set_fontSize(32);
        line.set_color(Color(1, 1, 0, 1));
        // The listeners hold the address of the fixture's probe, so one probe collects the clicks
        // for the whole test and its lists keep growing until the test ends.
        line.get_onHrefClick()->AddListener(OrvaneAction<std::string>::Bind<&ClickProbe::OnLink>(&probe));
        line.get_onNoneHrefClick()->AddListener(OrvaneAction<Vector2>::Bind<&ClickProbe::OnMiss>(&probe));
        line.set_text(text);
        return line;
    }
    // Draws what the last Frame left behind; it runs no frame itself, so a test can look at each
    // frame's picture separately. The dark blue background matches none of the colour checks in
    // these tests, so every match comes from the widgets.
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
        // The image refers to the pixel buffer with rows of four bytes a pixel. The const_cast is
        // only there because the constructor takes a mutable pointer.
        ImageReference image(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, const_cast<Pixel*>(pixels.data()));
        const std::string path = ::testing::TempDir() + name;
        ConvertImageToPNGFile(image, path);
        std::printf("picture: %s\n", path.c_str());
    }
    // Scans the whole picture and returns the bounds and number of matching pixels. Rows are used
    // as screen y without a flip, which is why a box's centre can go straight to Click.
    template<class Pred>
    static Box Find(const std::vector<Pixel>& pixels, Pred pred)
    {
        Box box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (pred(pixels[size_t(y) * kWidth + x]))
                    box.Add(x, y);
        return box;
    }
    // A click at a screen point (the overlay canvas: no camera).
    void Click(ZqTextRich& line, Vector2 screen)
    {
        // Calls the handler directly instead of sending the click through an event system, so only
        // the widget's own search through its link rectangles decides between link and miss.
        OrvaneEngine::EventSystems::PointerEventData data(nullptr);
        data.position = screen;
        line.OnPointerClick(data);
    }
    // Gives the script-side reference of an object from the built scene, for activating it or
    // handing it to code that expects such references.
    OrvaneEngine::GameObjectRef Handle(const std::string& name) const
    {
        return OrvaneEngine::GameObjectRef(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&Object(name))));
    }
    // A widget-local point on screen: the line's pivot is the screen's centre.
    static Vector2 ToScreen(Vector2 local) { return Vector2(local.x + kWidth / 2, local.y + kHeight / 2); }

    ClickProbe probe;
};

// A tolerance of 12 accepts red 229 to 251, green 181 to 203 and blue 53 to 75. Blended glyph
// edges fall outside, so counts are lower than the full ink and boxes can be slightly tighter.
bool IsLinkColour(const Pixel& p)
{
    // The widget's own link colour (0xf0, 0xc0, 0x40) where the glyphs are solid.
    return std::abs(int(p[0]) - 0xf0) < 12 && std::abs(int(p[1]) - 0xc0) < 12 && std::abs(int(p[2]) - 0x40) < 12;
}

// The link colour has green 0xc0, which is 192 and below the limit of 200, so solid link glyphs do
// not count as yellow text.
bool IsYellow(const Pixel& p)
{
    return p[0] > 200 && p[1] > 200 && p[2] < 60;
}

// Without any markup the rewrite must leave the text alone and record nothing, and the picture
// must equal that of the engine's text widget.
TEST_F(RichTextPixelTest, PlainTextIsDrawnAsThePlainTextWidgetDrawsIt)
{
    ZqTextRich& line = Line("Hello 123", 240, 100, "  Plain: CanvasRenderer Text size=240x100 -inactive\n");
    Frame();
    EXPECT_EQ(line.OutputText(), "Hello 123");
    EXPECT_TRUE(line.HrefInfos().empty());
    EXPECT_TRUE(line.PosIndexInfos().empty());
    EXPECT_TRUE(line.EmotionInfos2().empty());
    const std::vector<Pixel> rich = Draw();
    Save(rich, "chat_plain_rich.png");
    // Makes sure something was drawn at all: two empty pictures would also pass the comparison at
    // the end.
    EXPECT_GT(Find(rich, IsYellow).count, 100);

    // The same text in the engine's own widget, in the same place.
    Handle("Line").SetActive(false);
    // The second widget was built inactive so that it could not show in the first picture. Now the
    // two change places, and font, size, colour and text have to match those that Line() set.
    Handle("Plain").SetActive(true);
    Text& plain = Get<Text>("Plain");
    plain.set_font(m_Font);
    plain.set_fontSize(32);
    plain.set_color(Color(1, 1, 0, 1));
    plain.set_text("Hello 123");
    Frame();
    // Compares every pixel with no tolerance, so even a shift of a fraction of a pixel in the
    // glyph positions would fail.
    EXPECT_EQ(Draw(), rich);
}

TEST_F(RichTextPixelTest, TheRewriteTurnsTagsAndTokensIntoWhatIsShown)
{
    const std::string p = CM::kEmotionPlaceholder;
    const std::string colour = CM::kLinkColourOpenTag;
    const std::string close = CM::kLinkStyleClose;
    const struct
    {
        // Each row gives the markup, the exact output and the emotion names in order. Together
        // they fix the rules: a token is a hash with exactly two digits, one blank after it is
        // swallowed when more text or a link follows, and a blank that ends the text stays.
        const char* name;
        std::string markup;
        std::string output;
        std::vector<std::string> emotions;
    } cases[] = {
        {"word, token, word", "word #05 word", "word " + p + "word", {"#05"}},
        {"a last space stays", "word #05 ", "word " + p + " ", {"#05"}},
        {"other lengths stay", "#5 and #123", "#5 and #123", {}},
        {"position tag", "a<pos=f1/>b", "ab", {}},
        {"link", "x<a href=3>Map</a>", "x" + colour + "Map" + close, {}},
        {"link after tokens",
         "#01#02#03 <a href=0>Sword</a>",
         p + p + p + colour + "Sword" + close,
         {"#01", "#02", "#03"}},
    };
    // One widget takes all the cases in turn, so the lists must also be emptied on each set_text;
    // leftovers from the previous row would show up as extra emotions.
    ZqTextRich& line = Line("");
    for (const auto& c : cases)
    {
        line.set_text(c.markup);
        EXPECT_EQ(line.OutputText(), c.output) << c.name;
        std::vector<std::string> emotions;
        for (const auto& e : line.EmotionInfos2())
            emotions.push_back(e.Name);
        EXPECT_EQ(emotions, c.emotions) << c.name;
    }
    line.set_text("word #05 word");
    ASSERT_EQ(line.EmotionInfos2().size(), 1u);
    // "word " fills characters 0 to 4 and the placeholder takes 5 and 6. The recorded index is
    // that of its last character, not its first.
    EXPECT_EQ(line.EmotionInfos2()[0].CharIndex, 6) << "the placeholder's last character";
    // The image size follows the font size, which Line() sets to 32.
    EXPECT_EQ(line.EmotionInfos2()[0].Size, 32.0f);
    line.set_text("a<pos=f1/>b");
    ASSERT_EQ(line.PosIndexInfos().size(), 1u);
    EXPECT_EQ(line.PosIndexInfos()[0].Name, "f1");
    // Vertex indices count four to a character. With the tag taken out only "a" stands before it,
    // so the index is 4 * 1, the first vertex of "b".
    EXPECT_EQ(line.PosIndexInfos()[0].VertexIndex, 4);
    line.set_text("#01#02#03 <a href=0>Sword</a><pos=end/>");
    // The opening colour tag counts here although it is never seen, because indices refer to the
    // output text with its style tags. The count is in UTF-16 units, not bytes.
    const int before = int(UTF16UnitCount(p + p + p + colour));
    ASSERT_EQ(line.HrefInfos().size(), 1u);
    // The tokens become placeholders of another length and the blank after them goes, so a link
    // index taken before that step would be wrong. It has to be shifted by the change in length
    // ahead of it.
    EXPECT_EQ(line.HrefInfos()[0].StartIndex, 4 * before) << "moved onto the shown characters";
    // The end is inclusive: five letters take 20 vertices, from 4 * before to 4 * before + 19.
    EXPECT_EQ(line.HrefInfos()[0].EndIndex, 4 * (before + 5) - 1) << "the last vertex of \"Sword\"";
    // A tag at the very end has no character after it, so its index is one past the last vertex of
    // the output, closing link style included.
    EXPECT_EQ(line.PosIndexInfos()[0].VertexIndex, 4 * int(UTF16UnitCount(line.OutputText())));
}

// At a width of 170 the link breaks between its two words. Its name must be reported from either
// part, and a point outside both must be reported as a miss.
TEST_F(RichTextPixelTest, AWrappedLinkGetsARectanglePerLineAndBothClickToItsName)
{
    ZqTextRich& line = Line("aa <a href=7>Sword Shield</a>", 170, 100);
    Frame();
    const std::vector<Pixel> pixels = Draw();
    Save(pixels, "chat_wrapped_link.png");
    ASSERT_EQ(line.HrefInfos().size(), 1u);
    const auto& rects = line.HrefInfos()[0].Rects;
    ASSERT_EQ(rects.size(), 2u) << "one rectangle per line";
    // Rectangles are in widget coordinates with y pointing up, so the upper line has the larger y.
    EXPECT_GT(rects[0].get_yMin(), rects[1].get_yMin()) << "the second line is below the first";
    EXPECT_LT(rects[1].get_xMin(), rects[0].get_xMin()) << "and starts left of where the link started";
    // The link's ink lies in its rectangles, on both lines.
    const Box ink = Find(pixels, IsLinkColour);
    ASSERT_GT(ink.count, 50);
    for (const auto& rect : rects)
    {
        Click(line, ToScreen(rect.get_center()));
        EXPECT_GT(Find(pixels, [&](const Pixel& p) { return IsLinkColour(p); }).count, 0);
    }
    EXPECT_EQ(probe.links, (std::vector<std::string>{"7", "7"}));
    EXPECT_TRUE(probe.misses.empty());

    // Outside every rectangle: the point in the widget's coordinates, origin at its pivot.
    Click(line, ToScreen(Vector2(-80.0f, -45.0f)));
    // The widget is 170 x 100 around its pivot, so (-80, -45) is still inside it, near the lower
    // left corner. ToScreen added half the screen and the widget has to take it off again, giving
    // the same local point back.
    ASSERT_EQ(probe.misses.size(), 1u);
    EXPECT_NEAR(probe.misses[0].x, -80.0f, 1e-3f);
    EXPECT_NEAR(probe.misses[0].y, -45.0f, 1e-3f);
    EXPECT_EQ(probe.links.size(), 2u);
}

// The logger sits on the same object as the line and listens to its link clicks. The test follows
// that subscription through disabling and enabling.
TEST_F(RichTextPixelTest, TheLinkLoggerWritesEachClickedLinkWhileEnabled)
{
    ZqTextRich& line = Line("see <a href=42>Mira</a> and <a href=7>Odo</a>", 400, 100);
    Attach(Object("Line"), mono_orvane_class_for_cpp_type(typeid(VqGUI::testHref)));
    // Link rectangles come from the laid out mesh, so a frame has to run before they can be
    // clicked.
    Frame();
    ASSERT_EQ(line.HrefInfos().size(), 2u);
    LogRecorderGLES log;
    // Looks the rectangle up at each click instead of keeping a copy, so it uses the current
    // layout. The line is 400 wide to keep each link in one piece, which makes the first rectangle
    // the whole link.
    const auto clickLink = [&](size_t i) { Click(line, ToScreen(line.HrefInfos()[i].Rects.at(0).get_center())); };
    const std::string prefix = GameLogic::ChatMarkup::kHrefLogPrefix;
    clickLink(0);
    clickLink(1);
    EXPECT_EQ(log.Count(prefix + "42"), 1);
    EXPECT_EQ(log.Count(prefix + "7"), 1);
    Click(line, ToScreen(Vector2(-190.0f, -45.0f)));
    // Counting the bare prefix adds up the entries of all links: still the two from above.
    EXPECT_EQ(log.Count(prefix), 2) << "a miss logs nothing";
    // Disabled, it stops listening; enabled again, it listens once, not twice.
    auto* logger = FindScript<VqGUI::testHref>("Line");
    ASSERT_NE(logger, nullptr);
    // Disabling must remove the listener. The click that follows still reaches the widget, but the
    // total stays at two.
    OrvaneEngine::BehaviourRef(logger).set_enabled(false);
    clickLink(0);
    EXPECT_EQ(log.Count(prefix), 2);
    OrvaneEngine::BehaviourRef(logger).set_enabled(true);
    clickLink(0);
    // One entry from the first click and one from this one. A second subscription left over from
    // enabling would make it three.
    EXPECT_EQ(log.Count(prefix + "42"), 2);
}

// The link's rectangle must follow the shift made by the emotion placeholders. The test clicks
// where the link's ink is seen rather than where the widget says its rectangle is, so a rectangle
// left at the old indices would fail.
TEST_F(RichTextPixelTest, ALinkAfterThreeEmotionsClicksOnItsShownText)
{
    ZqTextRich& line = Line("#01#02#03 <a href=0>Sword</a>");
    line.set_fontSize(20);
    // Emotion images are placed on the third frame, so fewer frames would leave Images() without
    // its three entries.
    Frames(3);
    const std::vector<Pixel> pixels = Draw();
    Save(pixels, "chat_link_after_emotions.png");
    EXPECT_EQ(line.Images().size(), 3u);
    const Box ink = Find(pixels, IsLinkColour);
    // Must stop the test when nothing was found, since the centre of an empty box would still be a
    // plausible click point.
    ASSERT_GT(ink.count, 30) << "the link is drawn in the link colour";
    Click(line, ink.Centre());
    EXPECT_EQ(probe.links, (std::vector<std::string>{"0"}));
    // Left of the link, over the placeholders, is no link.
    Click(line, Vector2(float(ink.minX) - 20.0f, ink.Centre().y));
    EXPECT_EQ(probe.links.size(), 1u);
    EXPECT_EQ(probe.misses.size(), 1u);
}

// Images wait until the third frame after the text is set, when the placeholder's position is
// known, and vanish at once when the text changes.
TEST_F(RichTextPixelTest, EmotionImagesAppearOnTheThirdFrameAndNeverBefore)
{
    ZqTextRich& line = Line("ab #01 cd");
    // The high blue limit is what tells the white images from the yellow text, which has almost
    // none.
    const auto white = [](const Pixel& p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; };
    for (int frame = 1; frame <= 2; ++frame)
    {
        Frame();
        EXPECT_EQ(Find(Draw(), white).count, 0) << "frame " << frame;
    }
    Frame();
    const std::vector<Pixel> pixels = Draw();
    Save(pixels, "chat_emotion.png");
    const Box image = Find(pixels, white);
    // A full image has 1024 pixels; the limit of 784 leaves room for softer edges.
    EXPECT_GT(image.count, 28 * 28) << "a 32 x 32 image";
    ASSERT_EQ(line.Images().size(), 1u);
    // It stands over the placeholder: between the glyphs of "ab" and of "cd".
    const Box yellow = Find(pixels, IsYellow);
    const std::vector<OrvaneEngine::UICharInfo>& chars = line.get_cachedTextGenerator().get_characters();
    ASSERT_GT(chars.size(), 5u);
    // "ab " is characters 0 to 2, the placeholder 3 and 4, and since the blank after the token is
    // swallowed "c" is character 5. Cursor positions are relative to the pivot, hence half the
    // screen width on top.
    const float left = chars[3].cursorPos.x + kWidth / 2, right = chars[5].cursorPos.x + kWidth / 2;
    // One pixel of slack on each side covers rounding to whole pixels.
    EXPECT_GE(float(image.minX), left - 1.0f);
    EXPECT_LE(float(image.maxX), right + 1.0f);
    EXPECT_LT(yellow.minX, image.minX);
    EXPECT_GT(yellow.maxX, image.maxX);

    // A new text hides the old images from its first frame.
    line.set_text("plain");
    Frame();
    EXPECT_EQ(Find(Draw(), white).count, 0);
}

// Markup typed by another player must reach the screen as letters, while the link that the history
// item itself builds for the sender keeps working.
TEST_F(RichTextPixelTest, AReceivedColourTagShowsAsTextAndTheSenderLinkClicks)
{
    ZqTextRich& line = Line("", 250, 110);
    GameLogic::ChatHistoryItem item;
    item.ChannelType = 4;
    item.SenderName = "Mira";
    item.ParseText("<color=#ff0000>red</color>");
    // The list is cleared before its size is read, because that size becomes the number of the
    // item's first link. Here it is 0, the name the click reports at the end.
    line.ClearTextInfos();
    item.TransToTextRich(line, int(line.LinkInfos().size()));
    line.set_fontSize(14);
    Frame();
    const std::vector<Pixel> pixels = Draw();
    Save(pixels, "chat_received_tag.png");
    EXPECT_EQ(Find(pixels, [](const Pixel& p) { return p[0] > 200 && p[1] < 80 && p[2] < 80; }).count, 0)
        << "no red: the tag is text";
    // Only the opening bracket is swapped for a look-alike; the rest of the tag stays as typed.
    // That is enough for the text layout not to read it as a tag.
    EXPECT_NE(line.OutputText().find(std::string(CM::kTagOpenLookAlike) + "color=#ff0000>red"), std::string::npos);
    ASSERT_EQ(line.LinkInfos().size(), 1u);
    EXPECT_EQ(line.LinkInfos()[0].LinkText, "Mira");
    // The sender's name is drawn in its player-link colour and clicks to its record.
    const Box name = Find(pixels, [](const Pixel& p)
                          { return std::abs(p[0] - 0xa0) < 16 && std::abs(p[1] - 0xe0) < 16 && p[2] > 235; });
    ASSERT_GT(name.count, 10);
    Click(line, name.Centre());
    // The reported name is the index into LinkInfos(), so "0" leads back to the record holding
    // "Mira".
    EXPECT_EQ(probe.links, (std::vector<std::string>{"0"}));
}
} // namespace

namespace
{
// Plays the mouse for the stroke component. Each Step overwrites all three button states and the
// position, then runs one Update, so a press or release lasts exactly one frame, as it does with
// real input.
struct StrokeInput : VqGUI::UnderLine::Input
{
    bool leftDown = false, leftUp = false, rightUp = false;
    OrvaneEngine::Vector3 at;
    bool LeftDown() const override { return leftDown; }
    bool LeftUp() const override { return leftUp; }
    bool RightUp() const override { return rightUp; }
    OrvaneEngine::Vector3 Position() const override { return at; }
    int ScreenWidth() const override { return 200; }
    int ScreenHeight() const override { return 100; }
    void Step(VqGUI::UnderLine& line, bool down, bool up, bool right, float x, float y)
    {
        leftDown = down;
        leftUp = up;
        rightUp = right;
        at = OrvaneEngine::Vector3(x, y, 0.0f);
        line.Update();
    }
};

TEST_F(RichTextPixelTest, StrokesKeepTheirPointsAndBreaks)
{
    StrokeInput input;
    // The hook is static and holds the address of a local, so it has to be cleared again before
    // the local goes out of scope.
    VqGUI::UnderLine::SetInputForTests(&input);
    Build("Cam: -inactive\n");
    Attach(Object("Cam"), mono_orvane_class_for_cpp_type(typeid(VqGUI::UnderLine)));
    auto& line = *FindScript<VqGUI::UnderLine>("Cam");
    // Start and Update are called by hand on an inactive object, so the test alone decides how
    // many frames pass.
    line.Start();
    EXPECT_EQ(line.LineColor, Color(1, 0, 0, 1));
    input.Step(line, true, false, false, 10, 10); // press
    input.Step(line, false, true, false, 20, 10); // release: drawing on
    EXPECT_TRUE(line.Drawing);
    input.Step(line, true, false, false, 30, 10); // ignored while drawing
    input.Step(line, false, true, false, 40, 20); // release
    // The first press and the two releases each add a point: (10, 10), (20, 10) and (40, 20). The
    // press at (30, 10) adds none.
    ASSERT_EQ(line.Points.size(), 3u);
    EXPECT_EQ(line.Points[2], OrvaneEngine::Vector3(40, 20, 0));
    using Segments = std::vector<std::pair<size_t, size_t>>;
    EXPECT_EQ(line.Segments(), (Segments{{0, 1}, {1, 2}})) << "two connected segments";

    // The right release adds no point; it only marks index 2 as a break. The two left releases
    // after it become points 3 and 4, and the pair 2 to 3 is left out of the segments.
    input.Step(line, false, false, true, 40, 20); // right release: the last point breaks
    input.Step(line, false, true, false, 60, 30);
    input.Step(line, false, true, false, 70, 30);
    EXPECT_EQ(line.BreakIndexes, (std::vector<int>{2}));
    EXPECT_EQ(line.Segments(), (Segments{{0, 1}, {1, 2}, {3, 4}})) << "nothing from the break to the next point";
    VqGUI::UnderLine::SetInputForTests(nullptr);
}
} // namespace

namespace
{
TEST_F(RichTextPixelTest, TheOwnerHearsOfPositionsAfterEachMeshAndOfImagesOncePlaced)
{
    ZqTextRich& line = Line("");
    int placed = 0, moved = 0;
    OrvaneEngine::Vector3 flag;
    // The two callbacks fire at different times: one after each mesh, when tag positions are
    // known, the other only when the emotion images stand.
    line.UpdateCustomPos = [&] { ++placed; };
    line.UpdateCustomPosChange = [&]
    {
        ++moved;
        // A failed ASSERT in here returns from the lambda only; the test goes on and then fails on
        // the flag's position.
        ASSERT_EQ(line.PosIndexInfos().size(), 1u);
        flag = line.PosIndexInfos()[0].Position;
    };
    line.set_text("ab<pos=flag/>cd #01");
    Frame();
    EXPECT_EQ(moved, 1) << "after the mesh";
    EXPECT_EQ(placed, 0) << "the images are not placed yet";
    // The flag stands where "c" starts: its first vertex.
    OrvaneEngine::UIVertex c;
    const auto& verts = line.get_cachedTextGenerator().get_verts();
    ASSERT_GT(verts.size(), 12u);
    // The tag is gone from the output, so two characters of four vertices each stand before "c"
    // and its first vertex is number 8.
    c = verts[8];
    EXPECT_NEAR(flag.x, c.position.x, 1.0f);
    EXPECT_NEAR(flag.y, c.position.y, 1.0f);
    // Together with the frame above this makes three, the frame on which the images are placed.
    Frames(2);
    EXPECT_EQ(placed, 1) << "once the emotion images stand";
}
} // namespace

namespace
{
TEST_F(RichTextPixelTest, ChannelFlagsStandOverTheirPositionTagsOnceTheLineIsLaidOut)
{
    // Windows read the back key every frame.
    SetManagerPtrInContext(ManagerContext::kInputManager, ObjectTransferTesting::Produce<InputManager>());
    ZqTextRich& line =
        Line("ab<pos=World/>cd", 240, 100, "  Flag: size=40x20 -inactive\n    Label: CanvasRenderer Text size=40x20\n");
    // The inactive Flag object built above plays the prefab. Any other name gets an empty
    // reference. The lambda captures the fixture, so the source is reset at the end of the test.
    VqGUI::Chat::SetChatPrefabSourceForTests(
        [this](const std::string& name)
        {
            return name == VqGUI::Chat::GUIChatNormalChannelView::kChannelFlagPrefab ? Handle("Flag")
                                                                                     : OrvaneEngine::GameObjectRef();
        });
    Attach(Object("Line"), mono_orvane_class_for_cpp_type(typeid(VqGUI::Chat::GUIChatNormalChannelView)), true, 0,
           [&](MonoBehaviour& b)
           { Script<VqGUI::Chat::GUIChatNormalChannelView>(b).Text = OrvaneEngine::ObjectRef<ZqTextRich>(&line); });
    auto& view = *FindScript<VqGUI::Chat::GUIChatNormalChannelView>("Line");
    Frame();
    EXPECT_TRUE(view.FlagsInUse().empty()) << "flags come once the line is laid out";
    Frames(2);
    ASSERT_EQ(view.FlagsInUse().size(), 1u);
    const OrvaneEngine::GameObjectRef flag = view.FlagsInUse()[0];
    EXPECT_TRUE(flag.get_activeSelf());
    const OrvaneEngine::TransformRef transform(flag.get_transform());
    // The view puts its flags under a holder of its own rather than directly on the line, and
    // writes the tag's name into the flag's first child.
    EXPECT_EQ(transform.get_parent().get_gameObject().get_name(),
              VqGUI::Chat::GUIChatNormalChannelView::kFlagHolderName);
    EXPECT_EQ(transform.GetChild(0).GetComponent<Text>().GetWrapper()->get_text(), "World");
    const auto& pos = line.PosIndexInfos()[0].Position;
    const auto at = OrvaneEngine::RectTransformRef::From(flag.get_transform()).get_anchoredPosition();
    // The flag is 40 wide, so its left edge goes half of that, 20, left of the tag; the height is
    // taken over unchanged.
    EXPECT_FLOAT_EQ(at.x, pos.x - 20.0f) << "centred over the tag";
    EXPECT_FLOAT_EQ(at.y, pos.y);

    // A text without tags hides the flag; the next tag reuses it.
    line.set_text("plain");
    Frames(3);
    // The flag leaves the list in use and is switched off, but the object stays alive for later
    // tags.
    EXPECT_TRUE(view.FlagsInUse().empty());
    EXPECT_FALSE(flag.get_activeSelf());
    line.set_text("<pos=Legion/>x");
    Frames(3);
    ASSERT_EQ(view.FlagsInUse().size(), 1u);
    // Must be the very same object, not a new copy, though the tag now has another name.
    EXPECT_TRUE(view.FlagsInUse()[0] == flag);
    VqGUI::Chat::SetChatPrefabSourceForTests(nullptr);
}
} // namespace
} // namespace RichTextPixelTests
