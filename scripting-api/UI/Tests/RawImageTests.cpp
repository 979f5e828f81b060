/*
 * Checks which texture a raw image draws with, how its UV rectangle reaches the mesh and the
 * native size, and which setters mark it dirty. Each test starts with Image(), which builds one 40
 * x 20 raw image and runs a frame, so that the mesh exists and the dirty flags are reset. Drawn
 * then reads the mesh back from the canvas renderer.
 */
#include "scripting-api/Canvas.h"
#include "scripting-api/CanvasRenderer.h"
#include "scripting-api/Material.h"
#include "scripting-api/Texture2D.h"
#include "scripting-api/UI/RawImage.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <gtest/gtest.h>

namespace UITesting
{
namespace
{
using OrvaneEngine::CanvasRenderer;
using OrvaneEngine::Material;
using UVRect = OrvaneEngine::Rect;
using OrvaneEngine::Texture2D;
using OrvaneEngine::UI::RawImage;

class RawImageTest : public UIHostTest
{
protected:
    // Builds the hierarchy anew, so it has to run before Drawn or any lookup of "Raw".
    RawImage& Image()
    {
        Build("Canvas: Canvas\n  Raw: CanvasRenderer RawImage size=40x20\n");
        Frame();
        return Get<RawImage>("Raw");
    }
    OrvaneEngine::Mesh Drawn() { return Get<CanvasRenderer>("Raw").GetMeshForTests(); }
};

// Where neither the image nor its material has a texture, the quad is drawn with the shared
// white texture rather than left out: mainTexture is never null.
TEST_F(RawImageTest, WithoutAnyTextureItDrawsAWhiteTextureQuad)
{
    Image();
    EXPECT_EQ(Get<RawImage>("Raw").get_mainTexture(), Texture2D::get_whiteTexture());
    EXPECT_EQ(Drawn().get_vertexCount(), 4);
    EXPECT_EQ(Get<CanvasRenderer>("Raw").GetTexture(), Texture2D::get_whiteTexture());
}

TEST_F(RawImageTest, MainTextureFallsBackToTheMaterialTexture)
{
    RawImage& raw = Image();
    ScriptRef<Texture2D> fromMaterial = Scripting::New<Texture2D>(8, 8);
    // Works on a copy, so that setting a texture does not change the default material shared by
    // other graphics.
    ScriptRef<Material> material = Scripting::New<Material>(*OrvaneEngine::Canvas::GetDefaultCanvasMaterial());
    material->set_mainTexture(fromMaterial.Get());
    raw.set_material(material.Get());
    EXPECT_EQ(raw.get_mainTexture(), fromMaterial.Get());
    ScriptRef<Texture2D> own = Scripting::New<Texture2D>(2, 2);
    // The image's own texture wins even though the material still has one.
    raw.set_texture(own.Get());
    EXPECT_EQ(raw.get_mainTexture(), own.Get());
}

TEST_F(RawImageTest, UVRectSelectsAndMirrors)
{
    struct Case
    {
        UVRect uv;
        float bottomLeftU, topRightU;
    };
    RawImage& raw = Image();
    // A width of 0.5 shows the left half, with U running from 0 to 0.5. Starting at 1 with a width
    // of -1 makes U run from 1 down to 0, which mirrors the picture.
    for (const Case c : {Case{UVRect(0, 0, 0.5f, 1), 0.0f, 0.5f}, Case{UVRect(1, 0, -1, 1), 1.0f, 0.0f}})
    {
        raw.set_uvRect(c.uv);
        Frame();
        ASSERT_EQ(Drawn().get_vertexCount(), 4);
        EXPECT_EQ(Drawn().get_uv()[0].x, c.bottomLeftU);
        EXPECT_EQ(Drawn().get_uv()[2].x, c.topRightU);
        EXPECT_EQ(Drawn().get_uv()[2].y, 1.0f);
        // The quad is 40 wide and centred, so its left edge stays at -20: the UV rectangle moves
        // the texture, not the vertices.
        EXPECT_EQ(Drawn().get_vertices()[0].x, -20.0f);
    }
}

TEST_F(RawImageTest, SetNativeSizeScalesTheTextureByUVRect)
{
    RawImage& raw = Image();
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(200, 100);
    raw.set_texture(texture.Get());
    raw.set_uvRect(UVRect(0, 0, 0.5f, 1));
    // The width is 200 * 0.5 = 100 and the height 100 * 1 = 100.
    raw.SetNativeSize();
    EXPECT_EQ(Rect("Raw").get_sizeDelta().x, 100.0f);
    EXPECT_EQ(Rect("Raw").get_sizeDelta().y, 100.0f);
}

TEST_F(RawImageTest, OnlyRealChangesDirtyAndATextureDirtiesBoth)
{
    RawImage& raw = Image();
    // Sets the value the image already has, so nothing may become dirty.
    raw.set_uvRect(UVRect(0, 0, 1, 1));
    EXPECT_FALSE(raw.IsVerticesDirtyForTests());
    ScriptRef<Texture2D> texture = Scripting::New<Texture2D>(4, 4);
    raw.set_texture(texture.Get());
    // A new texture needs both flags: one for the vertices, one for the material.
    EXPECT_TRUE(raw.IsVerticesDirtyForTests());
    EXPECT_TRUE(raw.IsMaterialDirtyForTests());
    // Resets both flags, so the last check sees only the repeated assignment of the same texture.
    Frame();
    raw.set_texture(texture.Get());
    EXPECT_FALSE(raw.IsMaterialDirtyForTests());
}
} // namespace
} // namespace UITesting
