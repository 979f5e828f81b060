// Levels with baked lightmaps written by the content builder: the lightmap textures as assets,
// the settings' lightmap list and the renderers' lightmap index and scale-offset. Opening a
// second level additively merges its lightmaps after the first level's, and its renderers' own
// index 0 then names its own lightmap, not the first level's.
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/SceneManager/OrvaneScene.h"
#include "tools/content-builder/Tests/BuiltContentFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace LightmapSceneContentTests
{
// Two 4 x 4 lightmaps, red and green, the second marked as an RGBM lightmap.
const char* const kSharedAssets = R"({"file": "sharedassets0.assets", "objects": [
    {"id": 1, "class": "PreloadData", "fields": {"m_Assets": [{"id": 2}, {"id": 3}]}},
    {"id": 2, "class": "Texture2D", "name": "Red", "solidColour": [255, 0, 0, 255],
     "fields": {"m_Width": 4, "m_Height": 4}},
    {"id": 3, "class": "Texture2D", "name": "Green", "solidColour": [0, 255, 0, 255],
     "fields": {"m_Width": 4, "m_Height": 4, "m_LightmapFormat": 2}}]})";

// The first level refers to the red lightmap alone. The renderer of "Left" has index 0 and four
// different offset parts, so a mixed-up order would show; the renderer of "Unlit" stores no index
// at all.
const char* const kFirstLevel = R"({"file": "level0", "objects": [
    {"id": 1, "class": "LightmapSettings", "fields": {"m_LightmapsMode": 0,
      "m_Lightmaps": [{"m_Lightmap": {"file": "sharedassets0.assets", "id": 2}}]}},
    {"id": 2, "class": "GameObject", "name": "Left", "fields": {"m_IsActive": true}},
    {"id": 3, "class": "Transform", "gameObject": 2},
    {"id": 4, "class": "MeshFilter", "gameObject": 2},
    {"id": 5, "class": "MeshRenderer", "gameObject": 2, "fields": {"m_Enabled": true, "m_LightmapIndex": 0,
      "m_LightmapTilingOffset": {"x": 0.5, "y": 0.25, "z": 0.125, "w": 0.75}}},
    {"id": 6, "class": "GameObject", "name": "Unlit", "fields": {"m_IsActive": true}},
    {"id": 7, "class": "Transform", "gameObject": 6},
    {"id": 8, "class": "MeshFilter", "gameObject": 6},
    {"id": 9, "class": "MeshRenderer", "gameObject": 6, "fields": {"m_Enabled": true}}]})";

// This level's renderer also stores index 0, counted in the level's own list, which holds just the
// green lightmap. The stored value is therefore right for the level alone and has to be shifted
// once it is merged.
const char* const kSecondLevel = R"({"file": "level1", "objects": [
    {"id": 1, "class": "LightmapSettings", "fields": {"m_LightmapsMode": 0,
      "m_Lightmaps": [{"m_Lightmap": {"file": "sharedassets0.assets", "id": 3}}]}},
    {"id": 2, "class": "GameObject", "name": "Right", "fields": {"m_IsActive": true}},
    {"id": 3, "class": "Transform", "gameObject": 2},
    {"id": 4, "class": "MeshFilter", "gameObject": 2},
    {"id": 5, "class": "MeshRenderer", "gameObject": 2, "fields": {"m_Enabled": true, "m_LightmapIndex": 0,
      "m_LightmapTilingOffset": {"x": 1, "y": 1, "z": 0, "w": 0}}}]})";

// Opens built levels through the scene manager, so the path from the written files to the merged
// settings is tested as a whole.
class LightmapSceneContentTest : public BuiltContentFiles::SceneLoadTest
{
protected:
    // The order of the paths matters: the test loads the first scene with number 0 and the second
    // with number 1.
    LightmapSceneContentTest() : SceneLoadTest({"Assets/First.ext", "Assets/Second.ext"}) {}

    // The index must be within the list, as it is not checked here; the test asserts the list's
    // size first. A reference that did not resolve gives "(none)", so the name comparison fails
    // with a readable message instead of a crash.
    static std::string LightmapName(const LightmapSettings& settings, size_t index)
    {
        const Texture2D* texture = settings.GetLightmaps()[index].m_Lightmap;
        return texture != nullptr ? texture->GetName() : "(none)";
    }
};

TEST_F(LightmapSceneContentTest, ASecondLevelOpenedAdditivelyKeepsItsOwnLightmapOnItsOwnRenderers)
{
    // The files have to exist before the first load. The shared file holds the textures that both
    // levels refer to by file name and id.
    WriteContent(kSharedAssets);
    WriteContent(kFirstLevel);
    WriteContent(kSecondLevel);

    ASSERT_NE(GetSceneManager().LoadScene("Assets/First.ext", "level0", "sharedassets0.assets", OrvaneGUID(), 0,
                                          RuntimeSceneManager::kFirstScene),
              nullptr);
    // The pointer is kept to show later that the additive load changes this same object.
    LightmapSettings* settings = GetLightmapSettingsPtr();
    ASSERT_NE(settings, nullptr);
    // An assertion and not an expectation, because the next check indexes into the list.
    ASSERT_EQ(settings->GetLightmaps().size(), 1u);
    EXPECT_EQ(LightmapName(*settings, 0), "Red");
    EXPECT_EQ(settings->GetLightmapsMode(), kNonDirectionalLightmapsMode);
    Renderer* left = RendererNamed("Left");
    Renderer* unlit = RendererNamed("Unlit");
    ASSERT_TRUE(left != nullptr && unlit != nullptr);
    EXPECT_EQ(left->GetLightmapIndexInt(kStaticLightmap), 0);
    EXPECT_EQ(left->GetLightmapST(kStaticLightmap), Vector4f(0.5f, 0.25f, 0.125f, 0.75f));
    // A renderer given no index keeps the class's "no lightmap".
    EXPECT_EQ(unlit->GetLightmapIndices().indices[kStaticLightmap], 0xFFFF);

    ASSERT_NE(GetSceneManager().LoadScene("Assets/Second.ext", "level1", "", OrvaneGUID(), 1,
                                          RuntimeSceneManager::kAdditive),
              nullptr);
    // The second level brings settings of its own, yet the current ones stay in place and take in
    // its lightmaps.
    ASSERT_EQ(settings, GetLightmapSettingsPtr());
    // One lightmap from each level makes two. The earlier one keeps its place, so indices given
    // out before the merge stay valid.
    ASSERT_EQ(settings->GetLightmaps().size(), 2u);
    EXPECT_EQ(LightmapName(*settings, 0), "Red");
    EXPECT_EQ(LightmapName(*settings, 1), "Green");
    Renderer* right = RendererNamed("Right");
    ASSERT_NE(right, nullptr);
    // The stored index 0 is moved up by the one lightmap that was there before, which gives 1, the
    // green one.
    EXPECT_EQ(right->GetLightmapIndexInt(kStaticLightmap), 1);
    // The scale and offset refer to a place inside one lightmap, so the shift of the index leaves
    // them as stored.
    EXPECT_EQ(right->GetLightmapST(kStaticLightmap), Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    // The shift is for the newly loaded renderers; moving this one as well would give it the green
    // lightmap.
    EXPECT_EQ(left->GetLightmapIndexInt(kStaticLightmap), 0);
    EXPECT_EQ(unlit->GetLightmapIndices().indices[kStaticLightmap], 0xFFFF);
    // The texture's stored lightmap format is what the decode values read; the bound pair is
    // the texture's own.
    EXPECT_EQ(settings->GetLightmapTextures(1).lightmap, settings->GetLightmaps()[1].m_Lightmap->GetTextureID());
    const Texture2D* green = settings->GetLightmaps()[1].m_Lightmap;
    ASSERT_NE(green, nullptr);
    // The 2 is the m_LightmapFormat written for the green texture in the shared assets.
    EXPECT_EQ(green->GetUsageMode(), 2);
}
} // namespace LightmapSceneContentTests
