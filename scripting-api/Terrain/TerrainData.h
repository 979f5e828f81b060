#pragma once
// TerrainData: the script face of a terrain asset. Every rectangle a script names is checked
// here, in 64-bit sums so no int32 overflow slips past, against the heightmap, the alphamap or
// the detail map, and every layer index against its count, before any native call; the
// databases' own checks stay as a second line. Heights and weights that are NaN or infinite are
// refused with a log line; finite ones outside 0..1 keep the databases' clamps. A refused call
// raises the script exception and changes nothing.
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class TerrainData;

namespace OrvaneEngine
{
// A script's rectangular array: element (row, column) at row * columns + column.
template<class T>
struct Array2D
{
    int rows = 0;
    int columns = 0;
    std::vector<T> values;
};

// Alphamap weights: element (row, column, layer) at (row * columns + column) * layers + layer.
struct Array3D
{
    int rows = 0;
    int columns = 0;
    int layers = 0;
    std::vector<float> values;
};

struct TreeInstance
{
    Vector3 m_Position;
    float m_WidthScale = 1.0f;
    float m_HeightScale = 1.0f;
    float m_Rotation = 0.0f;
    uint32_t m_Color = 0xffffffffu;
    uint32_t m_LightmapColor = 0xffffffffu;
    int32_t m_PrototypeIndex = 0;
    float m_TemporaryDistance = 0.0f;
};

static_assert(std::is_standard_layout_v<TreeInstance>);
static_assert(sizeof(TreeInstance) == 40);
static_assert(offsetof(TreeInstance, m_WidthScale) == 12 && offsetof(TreeInstance, m_Color) == 24 &&
              offsetof(TreeInstance, m_PrototypeIndex) == 32 && offsetof(TreeInstance, m_TemporaryDistance) == 36);

// The checked calls over a native asset, which the face's members forward to (and which reach
// an asset without a script wrapper, as the bindings' fuzz target does).
namespace TerrainBindings
{
int DetailWidth(const ::TerrainData& native);
int DetailLayerCount(const ::TerrainData& native);
Array2D<float> GetHeights(const ::TerrainData& native, int xBase, int yBase, int width, int height);
void SetHeights(::TerrainData& native, int xBase, int yBase, const Array2D<float>& heights, bool delayLod);
Array3D GetAlphamaps(::TerrainData& native, int x, int y, int width, int height);
void SetAlphamaps(::TerrainData& native, int x, int y, const Array3D& map);
Array2D<int> GetDetailLayer(const ::TerrainData& native, int xBase, int yBase, int width, int height, int layer);
void SetDetailLayer(::TerrainData& native, int xBase, int yBase, int layer, const Array2D<int>& details);
TreeInstance GetTreeInstance(const ::TerrainData& native, int index);
void SetTreeInstance(::TerrainData& native, int index, const TreeInstance& instance);
} // namespace TerrainBindings

class TerrainData : public Object
{
public:
    ::TerrainData& Native() const;
    static TerrainData* From(::TerrainData* native);

    int get_heightmapWidth() const;
    int get_heightmapHeight() const;
    // "Trying to access out-of-bounds terrain height information." for a block past the map.
    Array2D<float> GetHeights(int xBase, int yBase, int width, int height) const;
    void SetHeights(int xBase, int yBase, const Array2D<float>& heights) const;
    void SetHeightsDelayLOD(int xBase, int yBase, const Array2D<float>& heights) const;

    int get_alphamapLayers() const;
    int get_alphamapWidth() const;
    int get_alphamapHeight() const;
    // "Invalid argument for GetAlphaMaps" for a negative argument or a block past the map.
    Array3D GetAlphamaps(int x, int y, int width, int height) const;
    void SetAlphamaps(int x, int y, const Array3D& map) const;

    int get_detailWidth() const;
    int get_detailHeight() const;
    int get_detailLayerCount() const;
    Array2D<int> GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;
    void SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& details) const;

    int get_treeInstanceCount() const;
    TreeInstance GetTreeInstance(int index) const;
    // Only the scales, rotation and colours may change: "Cannot change the tree prototype."
    // and "Cannot change the tree position." otherwise.
    void SetTreeInstance(int index, const TreeInstance& instance) const;

    static void Register();
};
} // namespace OrvaneEngine
