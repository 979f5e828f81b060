/*
 * Checks the geometry helpers for rect transforms: hit tests, distance to a rectangle, and
 * snapping to whole pixels. The hit tests use a lone rect without a canvas or camera. The snapping
 * tests hang elements below an overlay canvas, because the result depends on the canvas's mode and
 * on the transforms between it and the element.
 */
#include "Runtime/UI/RectTransformUtility.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using namespace UITesting;
using UI::Canvas;

using RectTransformUtilityTest = UITest;

TEST_F(RectTransformUtilityTest, APointOnTheEdgeCountsAsInside)
{
    Orvane::GameObject& go = CreateGameObject("rect", "RectTransform", nullptr);
    auto& rt = static_cast<UI::RectTransform&>(go.GetComponentTransform());
    rt.SetSizeDelta(Vector2f(100, 100));
    rt.SetLocalPosition(Vector3f(50, 50, 0)); // covers (0, 0) to (100, 100)
    // x = 100 lies exactly on the right edge and still counts, while 101 does not. A null rect
    // contains no point.
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(100, 50), &rt, nullptr));
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(30, 40), &rt, nullptr));
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(101, 50), &rt, nullptr));
    EXPECT_FALSE(UI::PointInRectangle(Vector2f(1, 1), nullptr, nullptr));
    const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, 100, 0), Vector3f(100, 100, 0), Vector3f(100, 0, 0)};
    // The nearest point is the corner (100, 100), which is 3 and 4 away, so the distance is sqrt(9
    // + 16) = 5.
    EXPECT_FLOAT_EQ(UI::DistanceToRectangle(corners, Vector2f(103, 104)), 5.0f);
}

TEST_F(RectTransformUtilityTest, PointsSnapToWholePixelsOfAnOverlay)
{
    Canvas& canvas = MakeCanvas("overlay");
    canvas.UpdateCanvasRectTransform(true);
    Orvane::GameObject& element = CreateGameObject("element", "RectTransform", nullptr);
    element.GetComponentTransform().SetParent(&TransformOf(canvas), Transform::kLocalPositionStays);
    element.GetComponentTransform().SetLocalPosition(Vector3f(0, 0, 0));
    // Each axis goes to the nearest whole pixel, 10.4 down to 10 and 20.6 up to 21.
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(10.4f, 20.6f), &element.GetComponentTransform(), &canvas);
    EXPECT_NEAR(snapped.x, 10.0f, 1e-4f);
    EXPECT_NEAR(snapped.y, 21.0f, 1e-4f);

    // In world space the point comes back untouched, which is why the comparison below is exact.
    canvas.SetRenderMode(Canvas::kRenderWorldSpace);
    const Vector2f unchanged = UI::PixelAdjustPoint(Vector2f(10.4f, 20.6f), &element.GetComponentTransform(), &canvas);
    EXPECT_EQ(unchanged.x, 10.4f);
    EXPECT_EQ(unchanged.y, 20.6f);
}

// The parent's x of 0.5 is corrected by -0.5, to 0 and not up to 1 as std::round would give. Its y
// of 2 is already whole and needs no correction.
TEST_F(RectTransformUtilityTest, AHalfPixelParentRoundsDown)
{
    Canvas& canvas = MakeCanvas("overlay");
    Orvane::GameObject& parent = CreateGameObject("parent", "RectTransform", nullptr);
    parent.GetComponentTransform().SetParent(&TransformOf(canvas), Transform::kLocalPositionStays);
    parent.GetComponentTransform().SetLocalPosition(Vector3f(0.5f, 2, 0));
    Orvane::GameObject& element = CreateGameObject("element", "RectTransform", nullptr);
    element.GetComponentTransform().SetParent(&parent.GetComponentTransform(), Transform::kLocalPositionStays);
    const Vector3f a = UI::GetInheritedPixelAdjustment(element.GetComponentTransform(), &TransformOf(canvas), 1.0f);
    EXPECT_FLOAT_EQ(a.x, -0.5f);
    EXPECT_FLOAT_EQ(a.y, 0.0f);
}

TEST_F(RectTransformUtilityTest, ASingularTransformSnapsToTheOrigin)
{
    Canvas& canvas = MakeCanvas("overlay");
    Orvane::GameObject& element = CreateGameObject("element", "RectTransform", nullptr);
    element.GetComponentTransform().SetParent(&TransformOf(canvas), Transform::kLocalPositionStays);
    // A zero scale leaves the matrix without an inverse, so there is no way back to local space,
    // and the result is (0, 0) instead of NaN or infinity.
    element.GetComponentTransform().SetLocalScale(Vector3f(0, 0, 0));
    const Vector2f snapped = UI::PixelAdjustPoint(Vector2f(3.3f, 4.4f), &element.GetComponentTransform(), &canvas);
    EXPECT_EQ(snapped.x, 0.0f);
    EXPECT_EQ(snapped.y, 0.0f);
    // A null rect transform gives an empty rectangle.
    EXPECT_EQ(UI::PixelAdjustRect(nullptr, &canvas), Rectf(0, 0, 0, 0));
}
