#include "scripting-api/Canvas.h"
#include "scripting-api/UI/CanvasScaler.h"
#include "scripting-api/UI/HorizontalOrVerticalLayoutGroup.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using OrvaneEngine::Vector2;
using OrvaneEngine::UI::CanvasScaler;
using OrvaneEngine::UI::LayoutElement;

class UIHostEndToEndTest : public UIHostTest
{
protected:
    // Left edge in the parent and width.
    std::pair<float, float> Columns(const std::string& name) const
    {
        const OrvaneEngine::RectTransformRef r = Rect(name);
        const float width = r.get_rect().get_width();
        return {r.get_anchoredPosition().x - width * r.get_pivot().x, width};
    }
};

TEST_F(UIHostEndToEndTest, AScaledCanvasLaysOutNestedGroupsInOneFrameAndAgainAfterAResize)
{
    SetScreen(1600, 1200);
    Build(R"(
Canvas: Canvas CanvasScaler
  Panel: VerticalLayoutGroup
    Row: HorizontalLayoutGroup LayoutElement
      A: LayoutElement
      B: LayoutElement
    Footer: LayoutElement
)");
    auto& scaler = Get<CanvasScaler>("Canvas");
    scaler.set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler.set_matchWidthOrHeight(1.0f);
    Rect("Panel").set_anchorMin(Vector2(0.0f, 0.0f));
    Rect("Panel").set_anchorMax(Vector2(1.0f, 1.0f));
    Rect("Panel").set_sizeDelta(Vector2(0.0f, 0.0f));
    Get<OrvaneEngine::UI::VerticalLayoutGroup>("Panel").set_childForceExpandHeight(false);
    Get<LayoutElement>("Row").set_preferredHeight(200.0f);
    Get<LayoutElement>("Row").set_flexibleHeight(0.0f); // over the row group's own flexible height
    Get<LayoutElement>("A").set_preferredWidth(100.0f);
    Get<LayoutElement>("B").set_preferredWidth(100.0f);
    Get<LayoutElement>("Footer").set_preferredHeight(100.0f);

    Frame();
    EXPECT_EQ(Get<OrvaneEngine::Canvas>("Canvas").get_scaleFactor(), 2.0f);
    EXPECT_EQ(Rect("Canvas").get_rect().get_size().x, 800.0f);
    EXPECT_EQ(Rect("Canvas").get_rect().get_size().y, 600.0f);
    EXPECT_EQ(Rect("Row").get_rect().get_width(), 800.0f);
    EXPECT_EQ(Rect("Row").get_rect().get_height(), 200.0f);
    EXPECT_EQ(Rect("Footer").get_rect().get_height(), 100.0f);
    EXPECT_EQ(-Rect("Footer").get_anchoredPosition().y - 50.0f, 200.0f) << "below the row";
    EXPECT_EQ(Columns("A"), (std::pair<float, float>{0.0f, 400.0f}));
    EXPECT_EQ(Columns("B"), (std::pair<float, float>{400.0f, 400.0f}));

    SetScreen(1200, 600);
    Frame();
    EXPECT_EQ(Get<OrvaneEngine::Canvas>("Canvas").get_scaleFactor(), 1.0f);
    EXPECT_EQ(Rect("Row").get_rect().get_width(), 1200.0f);
    EXPECT_EQ(Columns("A"), (std::pair<float, float>{0.0f, 600.0f}));
    EXPECT_EQ(Columns("B"), (std::pair<float, float>{600.0f, 600.0f}));
    EXPECT_EQ(Rect("Footer").get_rect().get_width(), 1200.0f);
}
} // namespace
} // namespace UITesting
