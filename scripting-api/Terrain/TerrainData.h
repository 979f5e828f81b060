#pragma once
// TerrainData: the script face of a terrain asset. Every rectangle a script names is checked
// here, in 64-bit sums so no int32 overflow slips past, against the heightmap, the alphamap or
// the detail map, and every layer index against its count, before any native call; the
// databases' own checks stay as a second line. Heights and weights that are NaN or infinite are
// refused with a log line; finite ones outside 0..1 keep the databases' clamps. A refused call
// raises the script exception and changes nothing.
#include "scripting-api/Color.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class TerrainData;
namespace Orvane
{
class GameObject;
}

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

class Texture2D;

// What a terrain paints with. These are plain script objects: when an array of them crosses,
// the engine reads and writes their fields (in this order) into its own prototypes.
class TreePrototype : public MonoObject
{
public:
    GameObjectRef get_prefab() const { return prefab; }
    void set_prefab(const GameObjectRef& value) { prefab = value; }
    float get_bendFactor() const { return bendFactor; }
    void set_bendFactor(float value) { bendFactor = value; }

    GameObjectRef prefab;
    float bendFactor = 0.0f;
};

enum class DetailRenderMode : int
{
    GrassBillboard = 0,
    VertexLit = 1,
    Grass = 2,
};

class DetailPrototype : public MonoObject
{
public:
    GameObjectRef get_prototype() const { return prototype; }
    void set_prototype(const GameObjectRef& value) { prototype = value; }
    ObjectRef<Texture2D> get_prototypeTexture() const { return prototypeTexture; }
    void set_prototypeTexture(const ObjectRef<Texture2D>& value) { prototypeTexture = value; }
    Color get_healthyColor() const { return healthyColor; }
    void set_healthyColor(const Color& value) { healthyColor = value; }
    Color get_dryColor() const { return dryColor; }
    void set_dryColor(const Color& value) { dryColor = value; }
    float get_minWidth() const { return minWidth; }
    void set_minWidth(float value) { minWidth = value; }
    float get_maxWidth() const { return maxWidth; }
    void set_maxWidth(float value) { maxWidth = value; }
    float get_minHeight() const { return minHeight; }
    void set_minHeight(float value) { minHeight = value; }
    float get_maxHeight() const { return maxHeight; }
    void set_maxHeight(float value) { maxHeight = value; }
    float get_noiseSpread() const { return noiseSpread; }
    void set_noiseSpread(float value) { noiseSpread = value; }
    float get_bendFactor() const { return bendFactor; }
    void set_bendFactor(float value) { bendFactor = value; }
    DetailRenderMode get_renderMode() const { return static_cast<DetailRenderMode>(renderMode); }
    void set_renderMode(DetailRenderMode value) { renderMode = static_cast<int32_t>(value); }
    bool get_usePrototypeMesh() const { return usePrototypeMesh != 0; }
    void set_usePrototypeMesh(bool value) { usePrototypeMesh = value ? 1 : 0; }

    GameObjectRef prototype;
    ObjectRef<Texture2D> prototypeTexture;
    Color healthyColor{0.2627451f, 0.9764706f, 0.16470589f, 1.0f};
    Color dryColor{0.8039216f, 0.7372549f, 0.101960786f, 1.0f};
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 0.1f;
    float bendFactor = 0.1f;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;
};

class SplatPrototype : public MonoObject
{
public:
    ObjectRef<Texture2D> get_texture() const { return texture; }
    void set_texture(const ObjectRef<Texture2D>& value) { texture = value; }
    ObjectRef<Texture2D> get_normalMap() const { return normalMap; }
    void set_normalMap(const ObjectRef<Texture2D>& value) { normalMap = value; }
    Vector2 get_tileSize() const { return tileSize; }
    void set_tileSize(const Vector2& value) { tileSize = value; }
    Vector2 get_tileOffset() const { return tileOffset; }
    void set_tileOffset(const Vector2& value) { tileOffset = value; }
    // The colour's alpha is not kept: the fourth component is the metallic value.
    Color get_specular() const { return Color(specularMetallic.x, specularMetallic.y, specularMetallic.z); }
    void set_specular(const Color& value)
    {
        specularMetallic.x = value.r;
        specularMetallic.y = value.g;
        specularMetallic.z = value.b;
    }
    float get_metallic() const { return specularMetallic.w; }
    void set_metallic(float value) { specularMetallic.w = value; }
    float get_smoothness() const { return smoothness; }
    void set_smoothness(float value) { smoothness = value; }

    ObjectRef<Texture2D> texture;
    ObjectRef<Texture2D> normalMap;
    Vector2 tileSize{15.0f, 15.0f};
    Vector2 tileOffset{0.0f, 0.0f};
    Vector4 specularMetallic{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothness = 0.0f;
};

template<class Prototype>
using PrototypeArray = std::vector<ScriptRef<Prototype>>;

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
    // The script constructor: a new reset asset with an empty heightmap, tied to a new script
    // object.
    static ScriptRef<TerrainData> Create();

    int get_heightmapWidth() const;
    int get_heightmapHeight() const;
    int get_heightmapResolution() const;
    void set_heightmapResolution(int value) const;
    Vector3 get_heightmapScale() const;
    Vector3 get_size() const;
    // Sizes and thicknesses that are not finite are refused with a log line.
    void set_size(const Vector3& value) const;
    float get_thickness() const;
    void set_thickness(float value) const;
    float GetHeight(int x, int y) const;
    float GetInterpolatedHeight(float x, float y) const;
    Vector3 GetInterpolatedNormal(float x, float y) const;
    float GetSteepness(float x, float y) const;
    static int GetAdjustedSize(int size);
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
    int get_detailResolution() const;
    int get_detailResolutionPerPatch() const;
    void SetDetailResolution(int detailResolution, int resolutionPerPatch) const;
    // A new array of new script objects; writing converts the array and replaces the engine's.
    PrototypeArray<DetailPrototype> get_detailPrototypes() const;
    void set_detailPrototypes(const PrototypeArray<DetailPrototype>& value) const;
    void RefreshPrototypes() const;
    void RemoveDetailPrototype(int index) const;
    std::vector<int> GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight) const;
    void ResetDirtyDetails() const;
    float get_wavingGrassStrength() const;
    void set_wavingGrassStrength(float value) const;
    float get_wavingGrassAmount() const;
    void set_wavingGrassAmount(float value) const;
    float get_wavingGrassSpeed() const;
    void set_wavingGrassSpeed(float value) const;
    Color get_wavingGrassTint() const;
    void set_wavingGrassTint(const Color& value) const;
    Array2D<int> GetDetailLayer(int xBase, int yBase, int width, int height, int layer) const;
    void SetDetailLayer(int xBase, int yBase, int layer, const Array2D<int>& details) const;

    int get_treeInstanceCount() const;
    TreeInstance GetTreeInstance(int index) const;
    // Only the scales, rotation and colours may change: "Cannot change the tree prototype."
    // and "Cannot change the tree position." otherwise.
    void SetTreeInstance(int index, const TreeInstance& instance) const;
    PrototypeArray<TreePrototype> get_treePrototypes() const;
    void set_treePrototypes(const PrototypeArray<TreePrototype>& value) const;
    void RemoveTreePrototype(int index) const;
    void RecalculateTreePositions() const;
    std::vector<TreeInstance> get_treeInstances() const;
    // A null array (nullptr) raises the null-reference exception.
    void set_treeInstances(const std::vector<TreeInstance>* value) const;
    void AddTree(const TreeInstance& instance) const;
    void RemoveTrees(const Vector2& position, float radius, int prototypeIndex) const;
    bool NeedUpgradeScaledTreePrototypes() const;
    void UpgradeScaledTreePrototype() const;

    int get_alphamapResolution() const;
    void set_alphamapResolution(int value) const;
    int get_baseMapResolution() const;
    void set_baseMapResolution(int value) const;
    PrototypeArray<SplatPrototype> get_splatPrototypes() const;
    void set_splatPrototypes(const PrototypeArray<SplatPrototype>& value) const;
    int get_alphamapTextureCount() const;
    // Null for an index outside the textures.
    ObjectRef<Texture2D> GetAlphamapTexture(int index) const;
    std::vector<ObjectRef<Texture2D>> get_alphamapTextures() const;
    void RecalculateBasemapIfDirty() const;
    void SetBasemapDirty(bool dirty) const;

    bool HasUser(const GameObjectRef& user) const;
    void AddUser(const GameObjectRef& user) const;
    void RemoveUser(const GameObjectRef& user) const;

    static void Register();
};
} // namespace OrvaneEngine
