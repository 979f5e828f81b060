#pragma once
// Test tool shared by the terrain tests: terrain assets at a given resolution and size whose
// heights follow an analytic function, written through SetHeights as a script would.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <functional>
#include <utility>

class Mesh;

class TerrainData;
class TimeManager;

namespace TerrainTesting
{
// The height, as a fraction of the full height, of grid sample (x, y); x and y may run past
// one asset's grid when the function spans two neighbouring assets.
using HeightFunction = std::function<float(int x, int y)>;

HeightFunction Flat(float height);
// Rises linearly along x from low at x = 0 to high at x = last.
HeightFunction Ramp(float low, float high, int last);
// base everywhere but sample (x, y), which is raised to top.
HeightFunction Spike(int x, int y, float base, float top);
// 0.5 + amplitude * sin(2 pi periodsX x / last) * cos(2 pi periodsY y / last).
HeightFunction Sinusoid(float amplitude, float periodsX, float periodsY, int last);

// A new asset (resolution as SetResolution takes it, size in world units) with the heights.
TerrainData& BuildTerrainData(int resolution, const Vector3f& size, const HeightFunction& heights,
                              const char* name = "Terrain");
// Two assets side by side along x that share an edge: the second one's column 0 is the first
// one's last column, and both follow the one function over the combined grid.
std::pair<TerrainData*, TerrainData*> BuildTerrainPair(int resolution, const Vector3f& size,
                                                       const HeightFunction& heights);
// Before a fixture deletes every object without its destruction protocol: the terrains' game
// objects are destroyed and every asset gives up the textures it made, as a real destruction does.
void ReleaseTerrainsAndAssets();
// A time manager stepping 50 frames a second, installed and advanced to its first frame; the
// fixture removes it from the manager context at tear-down.
TimeManager& StartSteadyTimeManager();
// Render textures, plain and mip-mapped, counted as supported until Restore puts back what the
// caps said. Enabled in SetUp after the shader fixture has reset the caps.
struct RenderTextureCapsOverride
{
    void Enable();
    void Restore() const;
    bool savedRenderToTexture = false;
    bool savedMipMapped = false;
};

// Prepared prototypes without an asset: 0 a legacy mesh tree 2 wide and 4 high standing on its
// origin, 1 an LOD-group tree.
TreeBinaryTreeBuilder::Prototypes MakeTreePrototypes();

// An upright quad in the z = 0 plane, x from -halfWidth to halfWidth and y from bottom to top, as
// one triangle sub-mesh.
Mesh& MakeUprightQuadMesh(float halfWidth, float bottom, float top);
} // namespace TerrainTesting
