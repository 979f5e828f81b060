#include "scripting-api/Terrain/TerrainData.h"

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"

#include <cmath>

namespace OrvaneEngine
{
namespace
{
// base + extent within 0..limit, in 64 bits; negative extents refused.
bool RectangleFits(int64_t base, int64_t extent, int64_t limit)
{
    return base >= 0 && extent >= 0 && base + extent <= limit;
}

// The array's element count matches its shape (a script array always does; a malformed
// native-side one is refused rather than overrun).
template<class Array>
bool ShapeMatches(const Array& array, int64_t elements)
{
    return array.rows >= 0 && array.columns >= 0 && static_cast<int64_t>(array.values.size()) == elements;
}

bool AllFinite(const std::vector<float>& values, const char* call)
{
    for (float v : values)
    {
        if (!std::isfinite(v))
        {
            WarningString((std::string("TerrainData.") + call + ": a value that is not finite was refused.").c_str());
            return false;
        }
    }
    return true;
}
} // namespace

::TerrainData& TerrainData::Native() const
{
    return static_cast<::TerrainData&>(ObjectRefBase::NativeObjectOrRaise(this));
}

TerrainData* TerrainData::From(::TerrainData* native)
{
    return native != nullptr ? static_cast<TerrainData*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

int TerrainData::get_heightmapWidth() const
{
    return Native().GetHeightmap().GetWidth();
}

int TerrainData::get_heightmapHeight() const
{
    return Native().GetHeightmap().GetHeightResolution();
}

Array2D<float> TerrainBindings::GetHeights(const ::TerrainData& native, int xBase, int yBase, int width, int height)
{
    const Heightmap& map = native.GetHeightmap();
    if (!RectangleFits(xBase, width, map.GetWidth()) || !RectangleFits(yBase, height, map.GetHeightResolution()))
        Scripting::RaiseArgumentException("Trying to access out-of-bounds terrain height information.");
    Array2D<float> out;
    out.rows = height;
    out.columns = width;
    out.values.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!out.values.empty())
        map.GetHeights(xBase, yBase, width, height, out.values.data(), out.values.size());
    return out;
}

void TerrainBindings::SetHeights(::TerrainData& native, int xBase, int yBase, const Array2D<float>& heights, bool delayLod)
{
    Heightmap& map = native.GetHeightmap();
    const int64_t endX = int64_t(xBase) + heights.columns;
    const int64_t endY = int64_t(yBase) + heights.rows;
    if (!ShapeMatches(heights, int64_t(heights.rows) * heights.columns))
        Scripting::RaiseArgumentException("TerrainData.SetHeights: the heights array does not hold its rows and columns.");
    if (!RectangleFits(xBase, heights.columns, map.GetWidth()) ||
        !RectangleFits(yBase, heights.rows, map.GetHeightResolution()))
        Scripting::RaiseArgumentException("X or Y base out of bounds. Setting up to %lldx%lld while map size is %dx%d",
                               static_cast<long long>(endX), static_cast<long long>(endY), map.GetWidth(),
                               map.GetHeightResolution());
    if (heights.values.empty() || !AllFinite(heights.values, "SetHeights"))
        return;
    map.SetHeights(xBase, yBase, heights.columns, heights.rows, heights.values.data(), heights.values.size(),
                   delayLod);
    if (!delayLod)
        native.GetTreeDatabase().RecalculateTreePositions();
}

int TerrainData::get_alphamapLayers() const
{
    return Native().GetSplatDatabase().GetDepth();
}

int TerrainData::get_alphamapWidth() const
{
    return Native().GetAlphamapWidth();
}

int TerrainData::get_alphamapHeight() const
{
    return Native().GetAlphamapHeight();
}

Array3D TerrainBindings::GetAlphamaps(::TerrainData& native, int x, int y, int width, int height)
{
    SplatDatabase& splats = native.GetSplatDatabase();
    const int resolution = splats.GetAlphamapResolution();
    if (!RectangleFits(x, width, resolution) || !RectangleFits(y, height, resolution))
        Scripting::RaiseArgumentException("Invalid argument for GetAlphaMaps");
    Array3D out;
    out.rows = height;
    out.columns = width;
    out.layers = splats.GetDepth();
    out.values.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(out.layers));
    if (!out.values.empty())
        splats.GetAlphamaps(x, y, width, height, out.values.data(), out.values.size());
    return out;
}

void TerrainBindings::SetAlphamaps(::TerrainData& native, int x, int y, const Array3D& map)
{
    SplatDatabase& splats = native.GetSplatDatabase();
    if (map.layers != splats.GetDepth())
        Scripting::RaiseArgumentException("Float array size wrong (layers should be %d)", splats.GetDepth());
    const int resolution = splats.GetAlphamapResolution();
    if (!ShapeMatches(map, int64_t(map.rows) * map.columns * map.layers) ||
        !RectangleFits(x, map.columns, resolution) || !RectangleFits(y, map.rows, resolution))
        Scripting::RaiseArgumentException("TerrainData.SetAlphamaps: the block lies outside the alphamap.");
    if (map.values.empty() || !AllFinite(map.values, "SetAlphamaps"))
        return;
    splats.SetAlphamaps(x, y, map.columns, map.rows, map.values.data(), map.values.size());
}

int TerrainBindings::DetailWidth(const ::TerrainData& native)
{
    const DetailDatabase& details = native.GetDetailDatabase();
    return details.GetPatchCount() * details.GetResolutionPerPatch();
}

int TerrainBindings::DetailLayerCount(const ::TerrainData& native)
{
    return static_cast<int>(native.GetDetailDatabase().GetDetailPrototypes().size());
}

Array2D<int> TerrainBindings::GetDetailLayer(const ::TerrainData& native, int xBase, int yBase, int width, int height,
                                             int layer)
{
    const int size = DetailWidth(native);
    if (!RectangleFits(xBase, width, size) || !RectangleFits(yBase, height, size))
        Scripting::RaiseArgumentException("TerrainData.GetDetailLayer: the block lies outside the detail map.");
    if (layer < 0 || layer >= DetailLayerCount(native))
        Scripting::RaiseArgumentException("TerrainData.GetDetailLayer: there is no detail layer %d.", layer);
    Array2D<int> out;
    out.rows = height;
    out.columns = width;
    out.values.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (!out.values.empty())
        native.GetDetailDatabase().GetLayer(xBase, yBase, width, height, layer, out.values.data(), out.values.size());
    return out;
}

void TerrainBindings::SetDetailLayer(::TerrainData& native, int xBase, int yBase, int layer, const Array2D<int>& details)
{
    const int size = DetailWidth(native);
    if (!ShapeMatches(details, int64_t(details.rows) * details.columns) ||
        !RectangleFits(xBase, details.columns, size) || !RectangleFits(yBase, details.rows, size))
        Scripting::RaiseArgumentException("TerrainData.SetDetailLayer: the block lies outside the detail map.");
    if (layer < 0 || layer >= DetailLayerCount(native))
        Scripting::RaiseArgumentException("TerrainData.SetDetailLayer: there is no detail layer %d.", layer);
    if (details.values.empty())
        return;
    native.GetDetailDatabase().SetLayer(xBase, yBase, details.columns, details.rows, layer, details.values.data(),
                                          details.values.size());
}

int TerrainData::get_treeInstanceCount() const
{
    return static_cast<int>(Native().GetTreeDatabase().GetInstances().size());
}

namespace
{
uint32_t PackColor(const ColorRGBA32& c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

ColorRGBA32 UnpackColor(uint32_t v)
{
    return ColorRGBA32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
}

void CheckTreeIndex(int index, int count)
{
    if (index < 0 || index >= count)
        Scripting::RaiseOutOfRangeException("index");
}
} // namespace

TreeInstance TerrainBindings::GetTreeInstance(const ::TerrainData& native, int index)
{
    const dynamic_array<::TreeInstance>& trees = native.GetTreeDatabase().GetInstances();
    CheckTreeIndex(index, static_cast<int>(trees.size()));
    const ::TreeInstance& tree = trees[static_cast<size_t>(index)];
    TreeInstance out;
    out.m_Position = Vector3(tree.position.x, tree.position.y, tree.position.z);
    out.m_WidthScale = tree.widthScale;
    out.m_HeightScale = tree.heightScale;
    out.m_Rotation = tree.rotation;
    out.m_Color = PackColor(tree.color);
    out.m_LightmapColor = PackColor(tree.lightmapColor);
    out.m_PrototypeIndex = tree.index;
    return out;
}

void TerrainBindings::SetTreeInstance(::TerrainData& native, int index, const TreeInstance& instance)
{
    TreeDatabase& database = native.GetTreeDatabase();
    CheckTreeIndex(index, static_cast<int>(database.GetInstances().size()));
    const ::TreeInstance& stored = database.GetInstances()[static_cast<size_t>(index)];
    if (instance.m_PrototypeIndex != stored.index)
        Scripting::RaiseArgumentException("Cannot change the tree prototype.");
    if (instance.m_Position.x != stored.position.x || instance.m_Position.y != stored.position.y ||
        instance.m_Position.z != stored.position.z)
        Scripting::RaiseArgumentException("Cannot change the tree position.");
    if (!std::isfinite(instance.m_WidthScale) || !std::isfinite(instance.m_HeightScale) ||
        !std::isfinite(instance.m_Rotation))
    {
        WarningString("TerrainData.SetTreeInstance: a scale or rotation that is not finite was refused.");
        return;
    }
    ::TreeInstance tree = stored;
    tree.widthScale = instance.m_WidthScale;
    tree.heightScale = instance.m_HeightScale;
    tree.rotation = instance.m_Rotation;
    tree.color = UnpackColor(instance.m_Color);
    tree.lightmapColor = UnpackColor(instance.m_LightmapColor);
    database.SetTree(index, tree);
}

// ---- The face's members over the bindings ----
int TerrainData::get_detailWidth() const
{
    return TerrainBindings::DetailWidth(Native());
}

int TerrainData::get_detailHeight() const
{
    return get_detailWidth();
}

int TerrainData::get_detailLayerCount() const
{
    return TerrainBindings::DetailLayerCount(Native());
}

Array2D<float> TerrainData::GetHeights(int xBase, int yBase, int width, int height) const
{
    return TerrainBindings::GetHeights(Native(), xBase, yBase, width, height);
}

void TerrainData::SetHeights(int xBase, int yBase, const Array2D<float>& heights) const
{
    TerrainBindings::SetHeights(Native(), xBase, yBase, heights, false);
}

void TerrainData::SetHeightsDelayLOD(int xBase, int yBase, const Array2D<float>& heights) const
{
    TerrainBindings::SetHeights(Native(), xBase, yBase, heights, true);
}

Array3D TerrainData::GetAlphamaps(int x, int y, int width, int height) const
{
    return TerrainBindings::GetAlphamaps(Native(), x, y, width, height);
}

void TerrainData::SetAlphamaps(int x, int y, const Array3D& map) const
{
    TerrainBindings::SetAlphamaps(Native(), x, y, map);
}

Array2D<int> TerrainData::GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const
{
    return TerrainBindings::GetDetailLayer(Native(), xBase, yBase, width, height, layer);
}

void TerrainData::SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& details) const
{
    TerrainBindings::SetDetailLayer(Native(), xBase, yBase, layer, details);
}

TreeInstance TerrainData::GetTreeInstance(int index) const
{
    return TerrainBindings::GetTreeInstance(Native(), index);
}

void TerrainData::SetTreeInstance(int index, const TreeInstance& instance) const
{
    TerrainBindings::SetTreeInstance(Native(), index, instance);
}

void TerrainData::Register()
{
    EngineClassBuilder("OrvaneEngine", "TerrainData").Parent(EngineClass("Object")).Sealed().CppType<TerrainData>();
}
} // namespace OrvaneEngine
