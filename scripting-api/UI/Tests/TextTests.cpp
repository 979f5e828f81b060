// Text, its font data and the font update tracker: dirtying rules, generation settings and
// pixels per unit, mesh population from the generator's quads, and atlas-rebuild tracking.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/TextRendering/Font.h"
#include "scripting-api/BehaviourRef.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/TextGenerator.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/FontData.h"
#include "scripting-api/UI/FontUpdateTracker.h"
#include "scripting-api/UI/Tests/UIFonts.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/VertexHelper.h"

#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace UITesting
{
namespace
{
using OrvaneEngine::Font;
using OrvaneEngine::TextAnchor;
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::FontData;
using OrvaneEngine::UI::FontUpdateTracker;
using OrvaneEngine::UI::Text;

// Counts how often a text reports its layout or its vertices dirty. The callbacks are bound to one
// object's address, so a copy is a frozen snapshot: the tests copy the counts, act, and compare
// the difference.
struct DirtyCounts
{
    void Layout() { ++layout; }
    void Vertices() { ++vertices; }
    int layout = 0;
    int vertices = 0;
};

class TextTest : public UIHostTest
{
protected:
    // Builds a canvas with the single text T; the extra string is appended to T's own line of the
    // description. Calling it again within a test gives a new T without the font set on the
    // earlier one.
    Text& MakeText(const std::string& extra = "")
    {
        Build("Canvas: Canvas\n  T: CanvasRenderer Text size=300x60" + extra + "\n");
        return Get<Text>("T");
    }
    // Both callbacks keep a pointer to counts. Where the counts go out of scope while the text
    // lives on and is dirtied again, they have to be unregistered first, as the loop over hiding
    // texts does.
    void Count(Text& text, DirtyCounts& counts)
    {
        text.RegisterDirtyLayoutCallback(OrvaneAction<>::Bind<&DirtyCounts::Layout>(&counts));
        text.RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&DirtyCounts::Vertices>(&counts));
    }
    // Fills a new helper by calling OnPopulateMesh directly, so the result needs no frame and
    // holds nothing from an earlier fill. Four vertices make one quad.
    static int QuadCount(Text& text)
    {
        OrvaneEngine::UI::VertexHelper vh;
        text.OnPopulateMesh(vh);
        return vh.get_currentVertCount() / 4;
    }
};

// The order matters because each limit uses a number already repaired: the size is held to 0..300,
// then the minimum to 0..size, then the maximum to size..300.
TEST(FontDataTest, LoadingClampsTheSizeThenTheMinimumThenTheMaximum)
{
    struct Case
    {
        int size, min, max;
        int wantSize, wantMin, wantMax;
    };
    // In the first row size 500 becomes 300, minimum 600 is cut to that 300, and maximum 5 is
    // raised to it. In the second, maximum 10 is raised to the size, 20, and not just to the
    // minimum, 0. The last row is already valid and stays as it is.
    const Case cases[] = {
        {500, 600, 5, 300, 300, 300},
        {20, -3, 10, 20, 0, 20},
        {-4, 2, 400, 0, 0, 300},
        {14, 10, 40, 14, 10, 40},
    };
    for (const Case& c : cases)
    {
        FontData data;
        data.m_FontSize = c.size;
        data.m_MinSize = c.min;
        data.m_MaxSize = c.max;
        data.OnAfterDeserialize();
        EXPECT_EQ(data.m_FontSize, c.wantSize) << c.size << "/" << c.min << "/" << c.max;
        EXPECT_EQ(data.m_MinSize, c.wantMin) << c.size << "/" << c.min << "/" << c.max;
        EXPECT_EQ(data.m_MaxSize, c.wantMax) << c.size << "/" << c.min << "/" << c.max;
    }
}

// Only NaN and the infinities are replaced, with one log message each. A negative spacing such as
// -2 is a finite number, so it is kept and nothing is logged.
TEST(FontDataTest, AStoredLineSpacingThatIsNoNumberBecomesOneAndIsLogged)
{
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float stored, want;
        size_t logged;
    };
    for (const Case& c : {Case{std::nanf(""), 1.0f, 1}, Case{inf, 1.0f, 1}, Case{-inf, 1.0f, 1}, Case{1.5f, 1.5f, 0},
                          Case{-2.0f, -2.0f, 0}})
    {
        // A new capture for each case keeps the messages of earlier cases out of the count.
        CapturedLog log;
        FontData data;
        data.m_LineSpacing = c.stored;
        data.OnAfterDeserialize();
        EXPECT_EQ(data.m_LineSpacing, c.want) << c.stored;
        EXPECT_EQ(log.Count("line spacing"), c.logged) << c.stored;
    }
}

// A default-constructed record has size 0, rich text off and line spacing 0. The usable values,
// such as size 14 within 10 to 40, come only from defaultFontData.
TEST(FontDataTest, ThePlainRecordIsZeroAndTheDefaultsAreFresh)
{
    FontData plain;
    EXPECT_EQ(plain.m_FontSize, 0);
    EXPECT_FALSE(plain.m_RichText);
    EXPECT_EQ(plain.m_LineSpacing, 0.0f);
    ScriptRef<FontData> a = FontData::defaultFontData();
    ScriptRef<FontData> b = FontData::defaultFontData();
    // Two callers must not share a record, or changing the font data of one would change the
    // other's as well.
    EXPECT_NE(a.Get(), b.Get()) << "a new record each call";
    EXPECT_EQ((std::vector<int>{a->m_FontSize, a->m_MinSize, a->m_MaxSize}), (std::vector<int>{14, 10, 40}));
    EXPECT_TRUE(a->m_RichText);
    EXPECT_EQ(a->m_LineSpacing, 1.0f);
    EXPECT_EQ(a->get_alignment(), TextAnchor::UpperLeft);
}

TEST(TextAnchorPivotTest, EachAnchorAlignsToItsPointAndUnknownOnesToTheLowerLeft)
{
    struct Case
    {
        int anchor;
        Vector2 pivot;
    };
    // Anchors 0 to 8 run left to right, then top to bottom: x is (anchor % 3) / 2 and y is 1 -
    // (anchor / 3) / 2, with whole division inside the brackets. Anchor 5 gives x = 2 / 2 = 1 and
    // y = 1 - 1 / 2 = 0.5. 9 and -1 lie outside the grid and get the same point as 6.
    const Case cases[] = {{0, {0, 1}}, {1, {0.5f, 1}}, {2, {1, 1}}, {3, {0, 0.5f}}, {4, {0.5f, 0.5f}}, {5, {1, 0.5f}},
                          {6, {0, 0}}, {7, {0.5f, 0}}, {8, {1, 0}}, {9, {0, 0}},    {-1, {0, 0}}};
    for (const Case& c : cases)
    {
        const Vector2 p = Text::GetTextAnchorPivot(static_cast<TextAnchor>(c.anchor));
        EXPECT_EQ(p.x, c.pivot.x) << c.anchor;
        EXPECT_EQ(p.y, c.pivot.y) << c.anchor;
    }
}

TEST_F(TextTest, SettersMarkVerticesAndLayoutOnlyOnAChange)
{
    Text& text = MakeText();
    // Lets the dirtying caused by building the text settle before the counters are attached.
    Frame();
    DirtyCounts counts;
    Count(text, counts);
    struct Step
    {
        const char* what;
        std::function<void()> change;
        int vertices, layout;
    };
    // The steps share one text and depend on their order: the second "a" or the second size 20 is
    // no change only because the step before set it. Emptying the text and aligning by geometry
    // mark the vertices alone; the other real changes mark the layout too.
    const std::vector<Step> steps = {
        {"one character", [&] { text.set_text("a"); }, 1, 1},
        {"the same character", [&] { text.set_text("a"); }, 0, 0},
        {"null over one character", [&] { text.set_text(""); }, 1, 0},
        {"null again", [&] { text.set_text(""); }, 0, 0},
        {"align by geometry", [&] { text.set_alignByGeometry(true); }, 1, 0},
        {"font size", [&] { text.set_fontSize(20); }, 1, 1},
        {"the same font size", [&] { text.set_fontSize(20); }, 0, 0},
        {"line spacing", [&] { text.set_lineSpacing(1.5f); }, 1, 1},
        {"alignment", [&] { text.set_alignment(TextAnchor::MiddleCenter); }, 1, 1},
        {"rich text off", [&] { text.set_supportRichText(false); }, 1, 1},
    };
    for (const Step& s : steps)
    {
        // The counters keep running over all steps, so each step is judged by the difference from
        // this copy.
        const DirtyCounts before = counts;
        s.change();
        EXPECT_EQ(counts.vertices - before.vertices, s.vertices) << s.what;
        EXPECT_EQ(counts.layout - before.layout, s.layout) << s.what;
    }
}

// Dynamic fonts, and a text with no font, take the canvas's scale factor. Other fonts take their
// own size divided by the text's font size.
TEST_F(TextTest, PixelsPerUnitFollowTheCanvasForDynamicFontsAndTheOwnSizeForOthers)
{
    const Font dejaVu = DejaVuSans(16);
    if (!dejaVu)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Text& text = MakeText();
    EXPECT_EQ(text.get_pixelsPerUnit(), 1.0f) << "no font, scale 1";
    Get<OrvaneEngine::Canvas>("Canvas").set_scaleFactor(2.0f);
    EXPECT_EQ(text.get_pixelsPerUnit(), 2.0f) << "no font: the canvas's scale";
    text.set_font(dejaVu);
    text.set_text("Hello");
    EXPECT_EQ(text.get_pixelsPerUnit(), 2.0f);
    OrvaneEngine::TextGenerator measure;
    const float width = measure.GetPreferredWidth("Hello", text.GetGenerationSettings(Vector2(0, 0)));
    EXPECT_GT(width, 0.0f);
    // The generator measures in pixels at the canvas's scale, while the preferred width is in
    // canvas units. At scale 2 the measured width is therefore halved.
    EXPECT_FLOAT_EQ(text.get_preferredWidth(), width / 2.0f);

    const Font bitmap = BitmapFont(32);
    text.set_font(bitmap);
    text.set_fontSize(16);
    // 32 / 16 = 2, which happens to equal the canvas's scale. The next check tells the two rules
    // apart: at font size 0 the result is 1, neither the canvas's 2 nor a division by zero.
    EXPECT_EQ(text.get_pixelsPerUnit(), 2.0f) << "own size 32 at 16";
    text.set_fontSize(0);
    EXPECT_EQ(text.get_pixelsPerUnit(), 1.0f) << "font size 0";
    const OrvaneEngine::TextGenerationSettings settings = text.GetGenerationSettings(Vector2(10, 20));
    EXPECT_EQ(settings.fontSize, 0) << "sizes reach only dynamic fonts";
    EXPECT_EQ(settings.resizeTextMaxSize, 0);
    EXPECT_EQ(settings.generationExtents.y, 20.0f);
}

// The generator ends its output with one quad more than the mesh should hold, and the fill leaves
// it out: "ab" yields three quads, of which two are kept.
TEST_F(TextTest, EachGlyphQuadButTheGeneratorsLastBecomesOneQuad)
{
    const Font font = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Text& text = MakeText();
    text.set_font(font);
    struct Case
    {
        const char* text;
        int quads;
    };
    for (const Case& c : {Case{"", 0}, Case{"ab", 2}, Case{"abc", 3}})
    {
        text.set_text(c.text);
        EXPECT_EQ(QuadCount(text), c.quads) << '"' << c.text << '"';
    }
    Text& bare = MakeText();
    bare.set_text("abc");
    OrvaneEngine::UI::VertexHelper vh;
    // The vertex put in beforehand shows whether the helper was touched: clearing it would leave 0
    // and adding glyphs would leave more than 1.
    vh.AddVert(OrvaneEngine::UIVertex());
    bare.OnPopulateMesh(vh);
    EXPECT_EQ(vh.get_currentVertCount(), 1) << "without a font the helper is not touched";
}

// A fill lays the text out at its canvas's scale and brings it back to units, snapped to the
// canvas's pixels: each vertex is the generator's under the text's own settings, times the
// units a pixel, moved by what snapping does to the anchor's reference point.
TEST_F(TextTest, AFillLaysOutAtItsCanvasesScaleAndSnapsToItsPixels)
{
    const Font font = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Case
    {
        float scale;
        bool pixelPerfect;
    };
    // The first two cases snap at a whole and at a fractional scale. The third has pixel
    // perfection off, where the snap must be exactly zero and only the scaling is left to check.
    for (const Case& c : {Case{2.0f, true}, Case{1.5f, true}, Case{1.0f, false}})
    {
        Text& text = MakeText();
        text.set_font(font);
        text.set_text("Snapped glyphs, wrapped at the edge of a narrow box");
        auto& canvas = Get<OrvaneEngine::Canvas>("Canvas");
        canvas.set_scaleFactor(c.scale);
        canvas.set_pixelPerfect(c.pixelPerfect);
        // An odd position puts the text off the pixel grid, so that snapping has something to
        // move: at scale 2 the offset comes to 0.6 by 0.3 of a pixel.
        text.get_rectTransform().set_anchoredPosition(Vector2(0.3f, 0.15f));
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        ASSERT_EQ(text.get_pixelsPerUnit(), c.scale);

        const OrvaneEngine::Rect rect = text.get_rectTransform().get_rect();
        // The upper left corner is the reference point because the text keeps its UpperLeft
        // alignment, whose pivot is (0, 1). Another alignment would need another corner or middle
        // here.
        const Vector2 reference(rect.get_xMin(), rect.get_yMax());
        const Vector2 snap = text.PixelAdjustPoint(reference) - reference;
        EXPECT_EQ(snap != Vector2(0.0f, 0.0f), c.pixelPerfect);
        // A separate generator works out the expected layout from the same string and settings, so
        // the check doesn't lean on the generator the text itself uses.
        OrvaneEngine::TextGenerator generator;
        generator.Populate(text.get_text(), text.GetGenerationSettings(rect.get_size()));
        const std::vector<OrvaneEngine::UIVertex>& laidOut = generator.get_verts();

        OrvaneEngine::UI::VertexHelper vh;
        text.OnPopulateMesh(vh);
        // The four extra vertices are the generator's last quad, which the mesh leaves out. This
        // has to hold before the loop below, which uses the mesh's index to read laidOut.
        ASSERT_EQ(static_cast<size_t>(vh.get_currentVertCount()) + 4, laidOut.size());
        const float unitsPerPixel = 1.0f / c.scale;
        for (int i = 0; i < vh.get_currentVertCount(); ++i)
        {
            OrvaneEngine::UIVertex v;
            vh.PopulateUIVertex(v, i);
            const OrvaneEngine::Vector3 p = laidOut[static_cast<size_t>(i)].position * unitsPerPixel;
            // The comparison is exact, so the order of the arithmetic counts: scale to units
            // first, then add the snap. Adding the snap in pixels before scaling could round
            // differently in the last bits.
            EXPECT_EQ(v.position.x, p.x + snap.x) << "vertex " << i;
            EXPECT_EQ(v.position.y, p.y + snap.y) << "vertex " << i;
        }
    }
}

// The glyphs draw from the font material's main texture, the atlas, and the canvas renderer
// reports it; a font without a material gives the graphic's own fallbacks.
TEST_F(TextTest, TheRendererDrawsFromTheFontMaterialsAtlasAndReportsIt)
{
    const Font font = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Text& text = MakeText();
    text.set_font(font);
    text.set_text("abc");
    // The renderer is handed its texture when the canvas is updated, so a frame has to pass before
    // GetTexture has anything to report.
    Frame();
    OrvaneEngine::Texture2D* reported = Get<OrvaneEngine::CanvasRenderer>("T").GetTexture();
    ASSERT_NE(reported, nullptr);
    EXPECT_EQ(&reported->NativeTexture(), font.Native().GetTexture());
    EXPECT_EQ(text.get_mainTexture(), reported);

    ScriptRef<OrvaneEngine::Texture2D> own = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
    // A new material is made from the shared default one, so that setting its main texture leaves
    // the default for other graphics alone.
    ScriptRef<OrvaneEngine::Material> override =
        Scripting::New<OrvaneEngine::Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    override->set_mainTexture(own.Get());
    text.set_material(override.Get());
    // The sources are taken away one by one to show their order: the font's atlas, then the main
    // texture of the graphic's material, then plain white. With both present, the atlas wins.
    EXPECT_EQ(text.get_mainTexture(), reported) << "the font's atlas still comes first";
    font.set_material(nullptr);
    EXPECT_EQ(text.get_mainTexture(), own.Get()) << "then the graphic's material";
    text.set_material(nullptr);
    EXPECT_EQ(text.get_mainTexture(), OrvaneEngine::Texture2D::get_whiteTexture());
}

// The tracker's state is static and shared by all texts. It subscribes to the font's rebuilt event
// when the first text is tracked and unsubscribes when the last one leaves.
TEST_F(TextTest, TheTrackerKeepsOneEntryPerTextAndListensOnlyWhileTracking)
{
    const Font font = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Build("Canvas: Canvas\n  A: CanvasRenderer Text\n  B: CanvasRenderer Text\n");
    Text& a = Get<Text>("A");
    Text& b = Get<Text>("B");
    EXPECT_FALSE(FontUpdateTracker::IsSubscribedForTests()) << "texts without a font are not tracked";
    a.set_font(font);
    // set_font has already tracked this text, so this is a second registration of the same one. It
    // must not add an entry, or a rebuild would tell the text twice.
    FontUpdateTracker::TrackText(&a);
    EXPECT_EQ(FontUpdateTracker::TrackedCountForTests(font), 1u) << "tracked once";
    b.set_font(font);
    EXPECT_EQ(FontUpdateTracker::TrackedCountForTests(font), 2u);
    EXPECT_TRUE(FontUpdateTracker::IsSubscribedForTests());
    // Disabling a text takes it out of the tracker. The subscription ends only when both are gone,
    // which leaves the font with no entries.
    OrvaneEngine::BehaviourRef(&a).set_enabled(false);
    OrvaneEngine::BehaviourRef(&b).set_enabled(false);
    EXPECT_EQ(FontUpdateTracker::TrackedCountForTests(font), 0u);
    EXPECT_FALSE(FontUpdateTracker::IsSubscribedForTests());
    OrvaneEngine::BehaviourRef(&a).set_enabled(true);
    EXPECT_TRUE(FontUpdateTracker::IsSubscribedForTests()) << "tracking again listens again";
}

TEST_F(TextTest, AnAtlasRebuildDirtiesActiveTextsAndOnlyInvalidatesInactiveOnes)
{
    const Font font = DejaVuSans(16);
    // The same face and size, yet a separate font object. The tracker tells texts apart by the
    // font itself, so a rebuild of this one concerns neither A nor B.
    const Font other = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Build("Canvas: Canvas\n  A: CanvasRenderer Text\n  B: CanvasRenderer Text\n");
    Text& a = Get<Text>("A");
    Text& b = Get<Text>("B");
    a.set_font(font);
    b.set_font(font);
    a.set_text("x");
    b.set_text("y");
    Frame();
    DirtyCounts countsA, countsB;
    Count(a, countsA);
    Count(b, countsB);

    // Raises the event by hand without changing an atlas, so what is counted comes from the
    // tracker telling its texts.
    Font::InvokeTextureRebuilt_Internal(other);
    EXPECT_EQ(countsA.vertices + countsB.vertices, 0) << "a font no text uses";

    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(countsA.vertices, 1);
    EXPECT_EQ(countsA.layout, 1);
    EXPECT_EQ(countsB.vertices, 1);

    // An inactive text is not dirtied, whoever tells it.
    Object("B").SetSelfActive(false);
    // Taken after B is switched off, so anything the deactivation itself dirties is not blamed on
    // the call below.
    const int vertsB = countsB.vertices;
    // B is no longer tracked, so the event could not reach it. Calling it directly tests the
    // text's own check for being active.
    b.FontTextureChanged();
    EXPECT_EQ(countsB.vertices, vertsB);
    EXPECT_EQ(FontUpdateTracker::TrackedCountForTests(font), 1u) << "B left the tracker when disabled";
}

TEST_F(TextTest, AListenerMayUntrackTextsWhileTheRebuildWalksThem)
{
    const Font font = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Build("Canvas: Canvas\n  A: CanvasRenderer Text\n  B: CanvasRenderer Text\n  C: CanvasRenderer Text\n");
    for (const char* name : {"A", "B", "C"})
        Get<Text>(name).set_font(font);
    Frame();
    Text& a = Get<Text>("A");
    int calls = 0;
    // Disables all three texts from inside A's callback, so the tracker's entries for the font
    // vanish, and its subscription with them, while it is still walking them for this event.
    struct Untracker
    {
        void Untrack()
        {
            ++*calls;
            for (Text* t : texts)
                OrvaneEngine::BehaviourRef(t).set_enabled(false);
        }
        int* calls;
        std::vector<Text*> texts;
    } untracker{&calls, {&a, &Get<Text>("B"), &Get<Text>("C")}};
    a.RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&Untracker::Untrack>(&untracker));
    Font::InvokeTextureRebuilt_Internal(font);
    // The callback sits on A alone and must run once: disabling the texts in the middle of the
    // walk must not dirty A again.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(FontUpdateTracker::TrackedCountForTests(font), 0u);
}

// Removing an entry during a walk shifts those after it. If the list were A, B, C, D and walked by
// a plain index, A leaving slot 0 would move B there while the index went on to 1, and B would
// never be told.
TEST_F(TextTest, ATextLeavingTheTrackerDuringTheRebuildLeavesNoOtherTextUntold)
{
    const Font font = DejaVuSans(16);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Build("Canvas: Canvas\n  A: CanvasRenderer Text\n  B: CanvasRenderer Text\n  C: CanvasRenderer Text\n  D: "
          "CanvasRenderer Text\n");
    const char* const names[] = {"A", "B", "C", "D"};
    for (const char* name : names)
        Get<Text>(name).set_font(font);
    Frame();
    // Each listed text hides itself (and so leaves the tracker) when told its vertices are dirty,
    // as a label hidden whenever its content changes would; the others only count.
    struct SelfHider
    {
        void Hide() { OrvaneEngine::BehaviourRef(text).set_enabled(false); }
        Text* text;
    };
    struct Case
    {
        const char* hiding;
        int toldOthers; // every text that stays must be told once
    };
    // The cases remove one text, two neighbours, and two pairs with a text in between, so that
    // gaps open at different places in the walk.
    for (const Case& c : {Case{"A", 3}, Case{"AB", 2}, Case{"AC", 2}, Case{"BD", 2}})
    {
        SCOPED_TRACE(c.hiding);
        // The hiders of the previous case are still disabled and untracked, so all four are
        // brought back. The frame that follows settles the dirtying this causes before new
        // counters are attached.
        for (const char* name : names)
            OrvaneEngine::BehaviourRef(&Get<Text>(name)).set_enabled(true);
        Frame();
        DirtyCounts counts[4];
        std::vector<SelfHider> hiders;
        // The callbacks keep pointers to the elements of this vector. Reserving room for all four
        // prevents a reallocation that would leave the earlier pointers dangling.
        hiders.reserve(4);
        for (int k = 0; k < 4; ++k)
        {
            Text& text = Get<Text>(names[k]);
            Count(text, counts[k]);
            if (std::string(c.hiding).find(names[k][0]) != std::string::npos)
            {
                hiders.push_back(SelfHider{&text});
                text.RegisterDirtyVerticesCallback(OrvaneAction<>::Bind<&SelfHider::Hide>(&hiders.back()));
            }
        }
        Font::InvokeTextureRebuilt_Internal(font);
        int toldOthers = 0;
        for (int k = 0; k < 4; ++k)
        {
            const bool hides = std::string(c.hiding).find(names[k][0]) != std::string::npos;
            // Hiders are only required to have been told at least once; the texts that stay are
            // held to an exact total below.
            EXPECT_GE(counts[k].vertices, 1) << names[k] << " was never told of the rebuild";
            if (!hides)
                toldOthers += counts[k].vertices;
        }
        // Every staying text was told at least once, so a total equal to their number means
        // exactly once each: for "A", three texts and a sum of 3.
        EXPECT_EQ(toldOthers, c.toldOthers);
        // The texts live on into the next case, but counts and hiders end with this one. Their
        // callbacks have to go first, and each is found again by binding the same method to the
        // same object.
        for (int k = 0; k < 4; ++k)
        {
            Text& text = Get<Text>(names[k]);
            text.UnregisterDirtyVerticesCallback(OrvaneAction<>::Bind<&DirtyCounts::Vertices>(&counts[k]));
            text.UnregisterDirtyLayoutCallback(OrvaneAction<>::Bind<&DirtyCounts::Layout>(&counts[k]));
        }
        for (SelfHider& hider : hiders)
            hider.text->UnregisterDirtyVerticesCallback(OrvaneAction<>::Bind<&SelfHider::Hide>(&hider));
    }
}

// Filling a text may itself grow the atlas and raise the rebuilt event. Were the text dirtied by
// that, it would be filled again for a change it caused, so it ignores the event while it
// populates.
TEST_F(TextTest, ARebuildDuringTheTextsOwnPopulationDoesNotDirtyItAgain)
{
    const Font font = DejaVuSans(16, 32);
    if (!font)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    Text& text = MakeText();
    text.set_font(font);
    text.set_text("a");
    Frame();
    DirtyCounts counts;
    Count(text, counts);
    // The rebuilt event fires from inside the generator when the atlas grows.
    int rebuilds = 0;
    // The flag is set only during the population, so it has to be read inside the event;
    // afterwards it is already cleared.
    bool sawSuppressed = false;
    const int ticket = Font::AddTextureRebuilt(
        [&](const Font&)
        {
            ++rebuilds;
            sawSuppressed = text.IsFontRebuildSuppressedForTests();
        });
    // Sets of large glyphs, one after another, until the atlas has to be rebuilt.
    text.set_fontSize(40);
    // Copied after the change of font size, which rightly marks both vertices and layout. Only
    // what follows must leave the counts alone.
    const DirtyCounts before = counts;
    OrvaneEngine::UI::VertexHelper vh;
    // How many glyphs fit is not assumed: sets are added until the first rebuild, and then the
    // loop stops.
    for (const char* set : {"ABCDEFGHIJKLM", "NOPQRSTUVWXYZ", "abcdefghijklm", "nopqrstuvwxyz", "0123456789"})
    {
        if (rebuilds > 0)
            break;
        // Written straight into the field, because set_text would mark the text dirty and hide
        // what the rebuild does to the counts.
        text.m_Text = ScriptRef<MonoString>(mono_string_new_wrapper(set));
        text.OnPopulateMesh(vh);
    }
    // The listener refers to local variables, so it is removed before the assertion below, which
    // may leave the test early.
    Font::RemoveTextureRebuilt(ticket);
    // Without a rebuild the unchanged counts would prove nothing, so the test insists that one
    // took place.
    ASSERT_GT(rebuilds, 0) << "the atlas grew during the population";
    EXPECT_TRUE(sawSuppressed);
    EXPECT_EQ(counts.vertices, before.vertices);
    EXPECT_EQ(counts.layout, before.layout);
    EXPECT_FALSE(text.IsFontRebuildSuppressedForTests()) << "cleared after the population";
}
} // namespace
} // namespace UITesting
