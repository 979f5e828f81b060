/*
 * Drives whole UI trees through a frame and checks what comes out at the far end. One test follows
 * the screen size through canvas scaling into nested layout groups, then changes the screen and
 * expects the same tree to be laid out again. The other follows masks, clipping and sprite
 * settings into the materials, meshes and cull flags of the canvas renderers. Components are set
 * up first and read only after the frame has run.
 */
#include "Runtime/Shaders/GraphicsCaps.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/CanvasScaler.h"
#include "scripting-api/UI/HorizontalOrVerticalLayoutGroup.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/LayoutElement.h"
#include "scripting-api/UI/Tests/UITestHost.h"
#include "scripting-api/UI/UIShaderProperties.h"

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
        // The anchored position is that of the pivot, so the left edge lies width * pivot to its
        // left: at x = 600 with width 400 and pivot 0.5 it is 400.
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
    // At 1 only the height counts. A screen 1200 high gives factor 2 and one 600 high gives 1,
    // which is a reference height of 600. The width then follows: 1600 / 2 = 800, later 1200 / 1 =
    // 1200.
    scaler.set_matchWidthOrHeight(1.0f);
    // Anchors in opposite corners with no extra size make the panel fill the canvas, so it follows
    // every resize.
    Rect("Panel").set_anchorMin(Vector2(0.0f, 0.0f));
    Rect("Panel").set_anchorMax(Vector2(1.0f, 1.0f));
    Rect("Panel").set_sizeDelta(Vector2(0.0f, 0.0f));
    // Without this the row and footer would share the spare height of the 600-unit panel and not
    // keep their 200 and 100.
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
    // The footer is 100 high, so taking 50 from its centre's depth gives its top edge, which must
    // meet the row's bottom at 200.
    EXPECT_EQ(-Rect("Footer").get_anchoredPosition().y - 50.0f, 200.0f) << "below the row";
    // Each column prefers 100 of the 800 units; the spare 600 is split evenly, giving 400 each.
    // After the resize 1000 are spare and each gets 600.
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

// A panel that is a stencil mask holds a rectangle-clipped area with a tiled background, a
// half-filled bar and an icon moved out of view; everything is built and drawn in one frame.
TEST_F(UIHostEndToEndTest, AMaskedTiledAndFilledPanelIsBuiltInOneFrame)
{
    namespace P = OrvaneEngine::UI::UIShaderProperties;
    using OrvaneEngine::CanvasRenderer;
    using OrvaneEngine::UI::Image;
    Build(R"(
Canvas: Canvas
  Panel: CanvasRenderer Image Mask size=300x200
    Area: RectMask2D size=200x100
      Tiles: TestCanvasRenderer Image size=250x100
      Bar: TestCanvasRenderer Image size=100x20
      Icon: TestCanvasRenderer Image size=20x20
)");
    // A device that takes any texture size keeps the sprite's UVs in its own pixels.
    struct AnyTextureSize
    {
        // The capabilities are shared state, so the old value is saved before the constructor
        // changes it and put back by the destructor, even when an ASSERT leaves the test early.
        const int saved = GetGraphicsCaps().npotTexture;
        AnyTextureSize() { GetGraphicsCaps().npotTexture = 2; }
        ~AnyTextureSize() { GetGraphicsCaps().npotTexture = saved; }
    } anyTextureSize;
    ScriptRef<OrvaneEngine::Texture2D> texture =
        Scripting::New<OrvaneEngine::Texture2D>(100, 100, OrvaneEngine::kTextureFormatARGB32, false);
    ScriptRef<OrvaneEngine::Sprite> sprite =
        OrvaneEngine::Sprite::Create(texture.Get(), OrvaneEngine::Rect(0, 0, 100, 100), Vector2(0.5f, 0.5f), 100.0f, 0,
                                     OrvaneEngine::SpriteMeshType::FullRect);
    Image& tiles = Get<Image>("Tiles");
    tiles.set_sprite(sprite.Get());
    tiles.set_type(Image::Tile);
    Image& bar = Get<Image>("Bar");
    bar.set_sprite(sprite.Get());
    bar.set_type(Image::Fill);
    bar.set_fillMethod(Image::FillHorizontal);
    bar.set_fillAmount(0.5f);
    // The icon then spans 290 to 310 in height, far above the area's top edge at 50.
    Rect("Icon").set_anchoredPosition(Vector2(0, 300));
    for (const char* name : {"Tiles", "Bar", "Icon"})
        Get<TestCanvasRenderer>(name).moved = true;

    Frame();

    const CanvasRenderer& panel = Get<CanvasRenderer>("Panel");
    EXPECT_EQ(panel.GetMaterial(0)->GetInt(P::kStencilOp), 2) << "the panel writes the stencil";
    EXPECT_TRUE(panel.get_hasPopInstruction());
    EXPECT_EQ(panel.GetPopMaterial(0)->GetInt(P::kStencilOp), 1);

    const CanvasRenderer& tileRenderer = Get<CanvasRenderer>("Tiles");
    const OrvaneEngine::Mesh& tileMesh = tileRenderer.GetMeshForTests();
    // The image is 250 wide and a tile 100, so the tiles start at -125, -25 and 75, with four
    // vertices each. Vertex 8 opens the third tile, which is cut at 125; 50 of its 100 pixels are
    // used, hence the 0.5 in its UV.
    ASSERT_EQ(tileMesh.get_vertexCount(), 12) << "three tiles";
    EXPECT_EQ(tileMesh.get_vertices()[8].x, 75.0f);
    EXPECT_EQ(tileMesh.get_vertices()[10].x, 125.0f);
    EXPECT_EQ(tileMesh.get_uv()[10].x, 0.5f);
    EXPECT_EQ(tileRenderer.GetTexture(), texture.Get());
    EXPECT_EQ(tileRenderer.GetMaterial(0)->GetInt(P::kStencil), 1) << "inside the panel's mask";
    EXPECT_EQ(tileRenderer.GetMaterial(0)->GetInt(P::kStencilComp), 3);
    EXPECT_TRUE(tileRenderer.IsRectClippingForTests());
    // The area's own rectangle around its centre. The tiles reach 25 units past it on both sides,
    // yet their mesh keeps those vertices: clipping is left to the renderer.
    EXPECT_EQ(tileRenderer.ClipRectForTests(), OrvaneEngine::Rect(-100, -50, 200, 100));

    const OrvaneEngine::Mesh& barMesh = Get<CanvasRenderer>("Bar").GetMeshForTests();
    ASSERT_EQ(barMesh.get_vertexCount(), 4);
    // The bar spans -50 to 50, so a fill of 0.5 ends at 0 and uses half of the texture's width.
    EXPECT_EQ(barMesh.get_vertices()[0].x, -50.0f);
    EXPECT_EQ(barMesh.get_vertices()[2].x, 0.0f) << "half filled from the left";
    EXPECT_EQ(barMesh.get_uv()[2].x, 0.5f);

    const CanvasRenderer& icon = Get<CanvasRenderer>("Icon");
    EXPECT_TRUE(icon.get_cull()) << "outside the clipping area";
    EXPECT_EQ(icon.GetMeshForTests().get_vertexCount(), 0) << "a culled graphic is not built";
}
} // namespace
} // namespace UITesting
