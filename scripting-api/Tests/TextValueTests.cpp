/*
 * Pins down two small value types, the settings of a text generation and the metrics of a font
 * glyph, by known numbers. The first two tests run a table of lambdas, each applied to a fresh
 * copy of a base object, and compare the result with the table. The last one reads the corners of
 * a uv rectangle with and without the flip, then moves one corner at a time and checks the whole
 * rectangle.
 */
#include "scripting-api/CharacterInfo.h"
#include "scripting-api/TextGenerationSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using OrvaneEngine::CharacterInfo;
using OrvaneEngine::Color;
using OrvaneEngine::Rect;
using OrvaneEngine::TextGenerationSettings;
using OrvaneEngine::Vector2;

TEST(TextGenerationSettingsTest, EqualityUsesTheCacheTolerancesAndIgnoresOutOfBounds)
{
    TextGenerationSettings base;
    base.color = Color(0.5f, 0.25f, 1.0f, 1.0f);
    base.fontSize = 14;
    base.scaleFactor = 1.0f;
    base.lineSpacing = 1.0f;
    base.generationExtents = Vector2(100, 20);
    base.pivot = Vector2(0.5f, 0.5f);
    struct Case
    {
        const char* what;
        std::function<void(TextGenerationSettings&)> change;
        bool equal;
    };
    // The near misses are real changes, not sums lost in rounding: floats near 0.25 lie about 3e-8
    // apart, so 1e-7 moves the green by some three steps, and 100 + 1e-5 lands on the next float.
    const std::vector<Case> cases = {
        {"nothing changed", [](TextGenerationSettings&) {}, true},
        {"a colour 1e-7 off", [](TextGenerationSettings& s) { s.color.g += 1e-7f; }, true},
        {"only generateOutOfBounds", [](TextGenerationSettings& s) { s.generateOutOfBounds = true; }, true},
        {"a colour 1e-3 off", [](TextGenerationSettings& s) { s.color.g += 1e-3f; }, false},
        {"the font size", [](TextGenerationSettings& s) { s.fontSize = 15; }, false},
        {"the pivot's y", [](TextGenerationSettings& s) { s.pivot.y = 0.6f; }, false},
        {"the extents' x 1e-6 relative off", [](TextGenerationSettings& s) { s.generationExtents.x += 1e-5f; }, true},
        {"the extents' x a tenth off", [](TextGenerationSettings& s) { s.generationExtents.x += 0.1f; }, false},
        {"rich text", [](TextGenerationSettings& s) { s.richText = true; }, false},
        {"the horizontal wrap",
         [](TextGenerationSettings& s) { s.horizontalOverflow = OrvaneEngine::HorizontalWrapMode::Overflow; }, false},
        {"best fit's largest size", [](TextGenerationSettings& s) { s.resizeTextMaxSize = 40; }, false},
    };
    for (const Case& c : cases)
    {
        TextGenerationSettings other = base;
        c.change(other);
        EXPECT_EQ(base.Equals(other), c.equal) << c.what;
        // A tolerance measured against one side alone could give two answers, so both directions
        // are checked.
        EXPECT_EQ(other.Equals(base), c.equal) << c.what << ", the other way round";
    }
}

TEST(CharacterInfoTest, TheMetricsOfAGlyphQuadAndTheirSetters)
{
    CharacterInfo info;
    // The rectangle's y is the top and the negative height runs downwards, so the bottom is 10 -
    // 12 = -2.
    info.vert = Rect(2, 10, 8, -12);
    info.width = 9.75f;
    EXPECT_EQ(info.get_bearing(), 2);
    EXPECT_EQ(info.get_maxY(), 10);
    EXPECT_EQ(info.get_minY(), -2);
    EXPECT_EQ(info.get_glyphWidth(), 8);
    EXPECT_EQ(info.get_glyphHeight(), 12);
    EXPECT_EQ(info.get_minX(), 2);
    EXPECT_EQ(info.get_maxX(), 10);
    EXPECT_EQ(info.get_advance(), 9) << "truncated";

    struct Case
    {
        const char* what;
        std::function<void(CharacterInfo&)> set;
        Rect vert;
    };
    // An edge setter has to recompute the size to hold the opposite edge. With the bottom at -2,
    // maxY = 12 gives a height of -2 - 12 = -14, and glyphHeight = 20 lifts the top to 18.
    const std::vector<Case> cases = {
        {"glyphHeight keeps the bottom", [](CharacterInfo& c) { c.set_glyphHeight(20); }, Rect(2, 18, 8, -20)},
        {"maxY keeps the bottom", [](CharacterInfo& c) { c.set_maxY(12); }, Rect(2, 12, 8, -14)},
        {"minY keeps the top", [](CharacterInfo& c) { c.set_minY(-5); }, Rect(2, 10, 8, -15)},
        {"minX keeps the right", [](CharacterInfo& c) { c.set_minX(0); }, Rect(0, 10, 10, -12)},
        {"maxX keeps the left", [](CharacterInfo& c) { c.set_maxX(14); }, Rect(2, 10, 12, -12)},
        {"bearing moves the quad", [](CharacterInfo& c) { c.set_bearing(-1); }, Rect(-1, 10, 8, -12)},
    };
    for (const Case& c : cases)
    {
        CharacterInfo changed = info;
        c.set(changed);
        EXPECT_EQ(changed.vert, c.vert) << c.what;
    }
}

TEST(CharacterInfoTest, UVCornersFollowTheFlipAndSettersKeepTheOppositeCorner)
{
    CharacterInfo info;
    info.uv = Rect(0.25f, 0.5f, 0.25f, 0.125f);
    for (bool flipped : {false, true})
    {
        info.flipped = flipped;
        EXPECT_EQ(info.get_uvBottomLeft(), Vector2(0.25f, 0.5f)) << flipped;
        EXPECT_EQ(info.get_uvTopRight(), Vector2(0.5f, 0.625f)) << flipped;
        // The flip swaps these two corners and leaves the other diagonal alone.
        EXPECT_EQ(info.get_uvBottomRight(), flipped ? Vector2(0.25f, 0.625f) : Vector2(0.5f, 0.5f)) << flipped;
        EXPECT_EQ(info.get_uvTopLeft(), flipped ? Vector2(0.5f, 0.5f) : Vector2(0.25f, 0.625f)) << flipped;
    }

    CharacterInfo moved = info;
    // The loop leaves info.flipped true, so each copy sets the flag it needs.
    moved.flipped = false;
    moved.set_uvBottomLeft(Vector2(0.0f, 0.25f));
    EXPECT_EQ(moved.uv, Rect(0.0f, 0.25f, 0.5f, 0.375f)) << "the top right stays";
    moved = info;
    moved.flipped = false;
    // The left edge and the top move: width 0.5 - 0.125 = 0.375, height 1 - 0.5 = 0.5.
    moved.set_uvTopLeft(Vector2(0.125f, 1.0f));
    EXPECT_EQ(moved.uv, Rect(0.125f, 0.5f, 0.375f, 0.5f)) << "the bottom and the right stay";
    moved = info;
    moved.flipped = true;
    moved.set_uvBottomRight(Vector2(0.125f, 1.0f));
    EXPECT_EQ(moved.uv, Rect(0.125f, 0.5f, 0.375f, 0.5f)) << "a flipped glyph's bottom right is its top left";
}
} // namespace
