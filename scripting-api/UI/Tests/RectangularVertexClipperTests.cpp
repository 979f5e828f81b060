#include "scripting-api/Canvas.h"
#include "scripting-api/UI/RectangularVertexClipper.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace RectangularVertexClipperTests
{
namespace
{
using OrvaneEngine::Canvas;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::UI::RectangularVertexClipper;
using ClipRect = OrvaneEngine::Rect;

class RectangularVertexClipperTest : public UITesting::UIHostTest
{
};

// The canvas of a screen of 800x600 stands at the screen's middle, scaled by its scale factor,
// so a world corner differs from its canvas corner in every case: a rectangle that came back in
// world units, or unconverted, fails the comparison.
TEST_F(RectangularVertexClipperTest, TheRectangleIsInTheCanvasSpaceWhateverTheCanvasScale)
{
    struct Case
    {
        float scaleFactor;
        Vector2 position;
        ClipRect expected;
    };
    const Case cases[] = {
        {1.0f, Vector2(0, 0), ClipRect(-50, -40, 100, 80)},
        {1.0f, Vector2(30, -10), ClipRect(-20, -50, 100, 80)},
        {2.0f, Vector2(30, -10), ClipRect(-20, -50, 100, 80)},
        {0.5f, Vector2(-60, 25), ClipRect(-110, -15, 100, 80)},
    };
    SetScreen(800, 600);
    Build("Canvas: Canvas\n  Clip: size=100x80\n");
    Canvas& canvas = Get<Canvas>("Canvas");
    for (const Case& c : cases)
    {
        canvas.set_scaleFactor(c.scaleFactor);
        Rect("Clip").set_anchoredPosition(c.position);
        Frame();
        Vector3 world[4];
        Rect("Clip").GetWorldCorners(world);
        ASSERT_NE(world[0].x, c.expected.get_x()) << "the canvas must not stand at the origin";

        RectangularVertexClipper clipper;
        const ClipRect got = clipper.GetCanvasRect(Rect("Clip"), canvas);
        EXPECT_FLOAT_EQ(got.get_x(), c.expected.get_x()) << "scale " << c.scaleFactor;
        EXPECT_FLOAT_EQ(got.get_y(), c.expected.get_y()) << "scale " << c.scaleFactor;
        EXPECT_FLOAT_EQ(got.get_width(), c.expected.get_width()) << "scale " << c.scaleFactor;
        EXPECT_FLOAT_EQ(got.get_height(), c.expected.get_height()) << "scale " << c.scaleFactor;
        // Kept between calls: a second call on the same clipper gives the same rectangle.
        EXPECT_EQ(clipper.GetCanvasRect(Rect("Clip"), canvas), got);
    }
}
} // namespace
} // namespace RectangularVertexClipperTests
