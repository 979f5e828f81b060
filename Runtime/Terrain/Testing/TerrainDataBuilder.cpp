/*
 * Builds terrain assets and supporting objects for tests from plain parameters. A HeightFunction
 * maps integer sample coordinates to a height, and Build evaluates it over a whole heightmap once
 * resolution and size are set. Objects come from Object::Produce and are returned by reference or
 * pointer, so nothing here frees them when a variable goes out of scope. ReleaseTerrainsAndAssets
 * destroys the game objects of terrains and then cleans up the databases of the terrain data.
 */
#include "Runtime/Terrain/Testing/TerrainDataBuilder.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"

#include <cmath>
#include <memory>
#include <vector>

namespace TerrainTesting
{
HeightFunction Flat(float height)
{
    return [height](int, int) { return height; };
}

// Here last is the sample index where high is reached and must not be 0. Ramp(0.2, 0.6, 32) gives
// 0.4 at x = 16; larger x is not clamped, so x = 64 gives 1.0.
HeightFunction Ramp(float low, float high, int last)
{
    return [=](int x, int) { return low + (high - low) * float(x) / float(last); };
}

HeightFunction Spike(int x, int y, float base, float top)
{
    return [=](int i, int j) { return i == x && j == y ? top : base; };
}

// Oscillates around 0.5, so heights stay within 0..1 while the amplitude is at most 0.5 in
// magnitude. Column 0 is flat at 0.5 because the sine is 0 there.
HeightFunction Sinusoid(float amplitude, float periodsX, float periodsY, int last)
{
    return [=](int x, int y)
    {
        const float twoPi = 6.28318531f;
        return 0.5f + amplitude * std::sin(twoPi * periodsX * float(x) / float(last)) *
                          std::cos(twoPi * periodsY * float(y) / float(last));
    };
}

namespace
{
// Fills a row-major array with x running fastest. The offset shifts only the coordinate given to
// the function, not where the sample is stored.
void WriteHeights(TerrainData& data, const HeightFunction& heights, int xOffset)
{
    Heightmap& map = data.GetHeightmap();
    const int w = map.GetWidth(), h = map.GetHeightResolution();
    std::vector<float> values(size_t(w) * size_t(h));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            values[size_t(j) * size_t(w) + size_t(i)] = heights(i + xOffset, j);
    map.SetHeights(0, 0, w, h, values.data(), values.size(), false);
}
TerrainData& Build(int resolution, const Vector3f& size, const HeightFunction& heights, const char* name, int xOffset)
{
    auto* data =
        static_cast<TerrainData*>(Object::Produce(TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    data->SetName(name);
    // The resolution has to be set before WriteHeights, which reads the grid dimensions back from
    // the heightmap.
    data->GetHeightmap().SetResolution(resolution);
    data->GetHeightmap().SetSize(size);
    WriteHeights(*data, heights, xOffset);
    return *data;
}
} // namespace

TerrainData& BuildTerrainData(int resolution, const Vector3f& size, const HeightFunction& heights, const char* name)
{
    return Build(resolution, size, heights, name, 0);
}

std::pair<TerrainData*, TerrainData*> BuildTerrainPair(int resolution, const Vector3f& size,
                                                       const HeightFunction& heights)
{
    TerrainData& first = Build(resolution, size, heights, "Left", 0);
    // The offset of width - 1 makes the border column common to both: at a width of 33, column 32
    // of the left and column 0 of the right both sample x = 32. A ramp across the pair therefore
    // needs last = 64. The two are not linked as neighbours here.
    TerrainData& second = Build(resolution, size, heights, "Right", first.GetHeightmap().GetWidth() - 1);
    return {&first, &second};
}
void ReleaseTerrainsAndAssets()
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindObjectsOfType(Terrain::kClassID, found, false);
    // Instance IDs are gathered first because destroying a game object also destroys its
    // components, leaving pointers in the found list stale. Looking each ID up again skips objects
    // that went away with an earlier one.
    std::vector<int> gameObjects;
    for (Object* object : found)
        if (Orvane::GameObject* go = static_cast<Terrain*>(object)->GetGameObjectPtr())
            gameObjects.push_back(go->GetInstanceID());
    for (int id : gameObjects)
        if (Object* go = Object::IDToPointer(id))
            DestroyObjectHighLevel(go);
    found.clear();
    Object::FindObjectsOfType(TerrainData::kClassID, found, false);
    for (Object* object : found)
    {
        static_cast<TerrainData*>(object)->GetSplatDatabase().MainThreadCleanup();
        static_cast<TerrainData*>(object)->GetDetailDatabase().MainThreadCleanup();
    }
}

// Gives one prototype of each of two kinds, with the mesh tree at index 0 and the LOD group tree
// at index 1. The first has bounds by centre and extent, spanning y from 0 to 4; the second keeps
// its default bounds.
TreeBinaryTreeBuilder::Prototypes MakeTreePrototypes()
{
    TreeBinaryTreeBuilder::Prototypes prototypes;
    prototypes.push_back(std::make_unique<TreeDatabase::Prototype>());
    prototypes.back()->kind = TreeDatabase::Prototype::kMeshTree;
    prototypes.back()->bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
    prototypes.push_back(std::make_unique<TreeDatabase::Prototype>());
    prototypes.back()->kind = TreeDatabase::Prototype::kLODGroupTree;
    return prototypes;
}

TimeManager& StartSteadyTimeManager()
{
    auto* time =
        static_cast<TimeManager*>(Object::Produce(TimeManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    // Set before the first Update, so that update already runs with the capture rate.
    time->SetCaptureFramerate(50);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    time->Update();
    return *time;
}

// Saves the current flags before forcing them on. A second Enable without a Restore would save the
// forced values and lose the real ones.
void RenderTextureCapsOverride::Enable()
{
    savedRenderToTexture = GetGraphicsCaps().hasRenderToTexture;
    savedMipMapped = GetGraphicsCaps().hasMipMappedRenderTextures;
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().hasMipMappedRenderTextures = true;
}

// Needs an earlier Enable, since it writes back whatever that call saved.
void RenderTextureCapsOverride::Restore() const
{
    GetGraphicsCaps().hasRenderToTexture = savedRenderToTexture;
    GetGraphicsCaps().hasMipMappedRenderTextures = savedMipMapped;
}
Mesh& MakeUprightQuadMesh(float halfWidth, float bottom, float top)
{
    auto* mesh = static_cast<Mesh*>(Object::Produce(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Corners run bottom left, bottom right, top right, top left in the plane z = 0; the two
    // triangles below share the diagonal from corner 0 to corner 2.
    const Vector3f corners[] = {Vector3f(-halfWidth, bottom, 0), Vector3f(halfWidth, bottom, 0),
                                Vector3f(halfWidth, top, 0), Vector3f(-halfWidth, top, 0)};
    mesh->SetVertices(corners, 4);
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return *mesh;
}
} // namespace TerrainTesting
