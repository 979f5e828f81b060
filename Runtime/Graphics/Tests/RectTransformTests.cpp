/*
 * Builds small hierarchies of rectangles and checks how anchors, pivot, size delta and anchored
 * position turn into a local position and a rectangle, and back again when the position is set
 * directly. The numbers are worked out by hand from the parent's rectangle. Further tests follow
 * what a change sets off: the order of the dimension messages, and the recalculation when a
 * rectangle moves to another parent.
 */
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/Graphics/RectTransform.h"

#include <gtest/gtest.h>

using namespace ObjectModelTesting;
using UI::RectTransform;

namespace
{
// The cast holds because the game object is requested with a RectTransform as its transform
// component. Parenting keeps the local position, so a new child is not shifted to preserve its
// place in the world.
RectTransform& MakeRect(const char* name, Transform* parent = nullptr)
{
    Orvane::GameObject& go = CreateGameObject(name, "RectTransform", "HierarchyListener", nullptr);
    auto& rect = static_cast<RectTransform&>(go.GetComponentTransform());
    if (parent != nullptr)
        rect.SetParent(parent, Transform::kLocalPositionStays);
    return rect;
}

void ExpectRect(const Rectf& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}
} // namespace

using RectTransformTest = ObjectModelTest;

// A size of 100 with the pivot at 0.5 puts the lower edge at -0.5 * 100 = -50. Setting z leaves
// the rectangle alone and is kept.
TEST_F(RectTransformTest, ARootWithTheDefaultsIsCentredOnItsPivot)
{
    RectTransform& rect = MakeRect("root");
    rect.SetLocalPosition(Vector3f(0, 0, 4));
    ExpectRect(rect.GetRect(), -50, -50, 100, 100);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(rect.GetLocalPosition().z, 4.0f);
}

TEST_F(RectTransformTest, AnchorsAndPivotPlaceTheRectangleInTheParent)
{
    RectTransform& parent = MakeRect("parent");
    parent.SetSizeDelta(Vector2f(100, 60));
    parent.SetPivot(Vector2f(0.5f, 0.5f));
    ExpectRect(parent.GetRect(), -50, -30, 100, 60);

    RectTransform& child = MakeRect("child", &parent);
    child.SetAnchorMin(Vector2f(0.1f, 0.2f));
    child.SetAnchorMax(Vector2f(0.7f, 0.9f));
    child.SetAnchoredPosition(Vector2f(5, 7));
    child.SetSizeDelta(Vector2f(10, -4));
    child.SetPivot(Vector2f(0.25f, 0.75f));
    // In x the anchors lie at -50 + 0.1 * 100 = -40 and -50 + 0.7 * 100 = 20, so the width is 60 +
    // 10 = 70. The pivot sits a quarter of the way between them, at -25, plus the anchored 5,
    // giving -20; the left edge is -20 - 0.25 * 70 = -37.5. In y the anchors are -18 and 24, the
    // height 42 - 4 = 38, the pivot 13.5 + 7 = 20.5 and the lower edge 20.5 - 28.5 = -8.
    ExpectRect(child.CalculateRectInParentSpace(), -37.5f, -8, 70, 38);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().x, -20.0f);
    EXPECT_FLOAT_EQ(child.GetLocalPosition().y, 20.5f);
    // The same rectangle measured from the child's own pivot, so the local position drops out:
    // -37.5 + 20 = -17.5.
    ExpectRect(child.GetRect(), -17.5f, -28.5f, 70, 38);
    // The getters above have left the cached rectangle current, so another update reports no
    // change.
    EXPECT_EQ(child.UpdateCachedRect(), 0);
}

// A change of 0.00005 on 1 is dropped and the stored value stays exactly 1, while 0.0001 goes
// through. The tolerance grows with the magnitude: at 100000 a difference of 0.05 still counts as
// equal and 0.2 does not.
TEST_F(RectTransformTest, SettersIgnoreChangesWithinTheTolerance)
{
    RectTransform& rect = MakeRect("r");
    rect.SetSizeDelta(Vector2f(1, 1));
    rect.SetSizeDelta(Vector2f(1.00005f, 1));
    EXPECT_EQ(rect.GetSizeDelta().x, 1.0f);
    rect.SetSizeDelta(Vector2f(1.0001f, 1));
    EXPECT_EQ(rect.GetSizeDelta().x, 1.0001f);
    EXPECT_TRUE(RectTransform::CompareIgnoreLeastSignificantBits(Vector2f(100000, 0), Vector2f(100000.05f, 0)));
    EXPECT_FALSE(RectTransform::CompareIgnoreLeastSignificantBits(Vector2f(100000, 0), Vector2f(100000.2f, 0)));
}

TEST_F(RectTransformTest, MovingTheLocalPositionShiftsTheAnchoredPosition)
{
    RectTransform& parent = MakeRect("parent");
    RectTransform& child = MakeRect("child", &parent);
    child.SetAnchoredPosition(Vector2f(3, 4));
    // The move from (3, 4) to (13, 24) is a shift of (10, 20), which is added to the anchored
    // position.
    child.SetLocalPosition(Vector3f(13, 24, 0));
    EXPECT_FLOAT_EQ(child.GetAnchoredPosition().x, 13.0f);
    EXPECT_FLOAT_EQ(child.GetAnchoredPosition().y, 24.0f);
    // A layout change (derived) does not feed back.
    child.OnTransformChanged(kPositionChanged | kDerivedChange);
    EXPECT_FLOAT_EQ(child.GetAnchoredPosition().x, 13.0f);
}

TEST_F(RectTransformTest, DimensionChangesReachTheDeepestRectanglesFirst)
{
    RectTransform& root = MakeRect("root");
    RectTransform& child = MakeRect("child", &root);
    RectTransform& grandchild = MakeRect("grandchild", &child);
    for (RectTransform* r : {&child, &grandchild})
    {
        // Anchors stretched over the whole parent with a zero size delta make both rectangles
        // follow the root's size, so one resize changes all three.
        r->SetAnchorMin(Vector2f(0, 0));
        r->SetAnchorMax(Vector2f(1, 1));
        r->SetSizeDelta(Vector2f(0, 0));
    }
    Journal().clear();
    // The hierarchy listener does not receive the dimension message; the catch-all does.
    AddComponentUnchecked(root.GetGameObject(), 16, nullptr);
    AddComponentUnchecked(child.GetGameObject(), 16, nullptr);
    AddComponentUnchecked(grandchild.GetGameObject(), 16, nullptr);
    // Adding the components may write to the journal as well; from here on it holds what the
    // resize causes.
    Journal().clear();
    root.SetSizeDelta(Vector2f(300, 200));
    std::vector<std::string> dimension;
    for (const std::string& entry : Journal())
    {
        if (entry.find("OnRectTransformDimensionsChange") != std::string::npos)
            dimension.push_back(entry);
    }
    EXPECT_EQ(dimension, (std::vector<std::string>{"catchall grandchild OnRectTransformDimensionsChange",
                                                   "catchall child OnRectTransformDimensionsChange",
                                                   "catchall root OnRectTransformDimensionsChange"}));
    // The new size has travelled down two levels: 300x200 around a centred pivot starts at (-150,
    // -100).
    ExpectRect(grandchild.GetRect(), -150, -100, 300, 200);
}

TEST_F(RectTransformTest, ReparentingKeepsTheWorldPositionAndSize)
{
    RectTransform& a = MakeRect("a");
    a.SetSizeDelta(Vector2f(400, 300));
    RectTransform& b = MakeRect("b");
    b.SetSizeDelta(Vector2f(200, 100));
    b.SetLocalPosition(Vector3f(30, -20, 0));
    RectTransform& child = MakeRect("child", &a);
    child.SetAnchorMin(Vector2f(0, 0));
    child.SetAnchorMax(Vector2f(1, 0.5f));
    child.SetSizeDelta(Vector2f(-20, 10));
    // Taken as copies before the move, since the rectangle is recalculated against the new parent.
    // Under a the size is 400 - 20 = 380 by 150 + 10 = 160; b is only 200x100, so with the same
    // anchors the size delta would have to become (180, 110).
    const Vector3f position = child.GetPosition();
    const Rectf rect = child.GetRect();

    child.SetParent(&b, Transform::kWorldPositionStays);
    EXPECT_NEAR(child.GetPosition().x, position.x, 1e-3f);
    EXPECT_NEAR(child.GetPosition().y, position.y, 1e-3f);
    EXPECT_NEAR(child.GetRect().width, rect.width, 1e-3f);
    EXPECT_NEAR(child.GetRect().height, rect.height, 1e-3f);
}

// With no sprite to take a size from, the rectangle keeps its own size and is not marked as driven
// by another object.
TEST_F(RectTransformTest, SmartResetWithoutASpriteRendererDoesNothing)
{
    RectTransform& rect = MakeRect("r");
    rect.SetSizeDelta(Vector2f(7, 8));
    rect.SmartReset();
    EXPECT_EQ(rect.GetSizeDelta().x, 7.0f);
    EXPECT_EQ(rect.GetDrivenByObject(), nullptr);
    EXPECT_EQ(rect.GetDrivenProperties(), 0);
}
