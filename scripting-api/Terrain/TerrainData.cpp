/*
 * Connects the script-side terrain asset to the native one and its parts: the heightmap and the
 * splat (alphamap), detail and tree databases. An instance member resolves its script object with
 * Native() and passes the call to one of those parts, the block and single-tree calls by way of
 * TerrainBindings, which works on a native asset directly. Bad shapes and null arrays raise a
 * script exception, while numbers found not to be finite are logged and the call is dropped. Array
 * setters finish their checks before they write, so a refused call leaves the asset as it was.
 */
#include "scripting-api/Terrain/TerrainData.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Texture2D.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
// base + extent within 0..limit, in 64 bits; negative extents refused.
bool RectangleFits(int64_t base, int64_t extent, int64_t limit)
{
    // The sum is taken in 64 bits because two ints can overflow: base 2147483647 with extent 1
    // gives 2147483648, which 32 bits could not hold. With a limit of 513, base 512 and extent 1
    // end at 513 and fit. An extent of 0 also fits, even at base 513, so callers handle the empty
    // block themselves.
    return base >= 0 && extent >= 0 && base + extent <= limit;
}

// The array's element count matches its shape (a script array always does; a malformed
// native-side one is refused rather than overrun).
template<class Array>
bool ShapeMatches(const Array& array, int64_t elements)
{
    // The sign tests are needed as well as the product: -2 rows by -3 columns makes 6 elements and
    // would match an array of 6. An array of 2 rows and 3 columns with 5 values is refused.
    return array.rows >= 0 && array.columns >= 0 && static_cast<int64_t>(array.values.size()) == elements;
}

// Scans the whole block before anything is written, so one NaN or infinity refuses all of it. The
// scan stops at the first bad value and logs one line, however many there are. An empty block
// passes.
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
    // The downcast relies on this wrapper being connected to a terrain asset, which
    // CreateTerrainDataInto does for new ones. The result is a reference, so callers do not test
    // it for null.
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

// Reads a block of heights with x running along columns and y along rows. A width or height of 0
// inside the bounds gives an array with that shape and no values.
Array2D<float> TerrainBindings::GetHeights(const ::TerrainData& native, int xBase, int yBase, int width, int height)
{
    const Heightmap& map = native.GetHeightmap();
    // The check has to come before the resize: a negative width cast to size_t would ask for an
    // enormous buffer. A map 513 wide takes xBase 500 with width 13 (it ends at 513) and refuses
    // width 14.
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

void TerrainBindings::SetHeights(::TerrainData& native, int xBase, int yBase, const Array2D<float>& heights,
                                 bool delayLod)
{
    Heightmap& map = native.GetHeightmap();
    const int64_t endX = int64_t(xBase) + heights.columns;
    const int64_t endY = int64_t(yBase) + heights.rows;
    if (!ShapeMatches(heights, int64_t(heights.rows) * heights.columns))
        Scripting::RaiseArgumentException(
            "TerrainData.SetHeights: the heights array does not hold its rows and columns.");
    if (!RectangleFits(xBase, heights.columns, map.GetWidth()) ||
        !RectangleFits(yBase, heights.rows, map.GetHeightResolution()))
        Scripting::RaiseArgumentException("X or Y base out of bounds. Setting up to %lldx%lld while map size is %dx%d",
                                          static_cast<long long>(endX), static_cast<long long>(endY), map.GetWidth(),
                                          map.GetHeightResolution());
    // An empty block inside the map does nothing, not even the tree pass. Values that are not
    // finite are logged by AllFinite and the heights stay as they were.
    if (heights.values.empty() || !AllFinite(heights.values, "SetHeights"))
        return;
    map.SetHeights(xBase, yBase, heights.columns, heights.rows, heights.values.data(), heights.values.size(), delayLod);
    // The tree pass runs after the heights are written so that it works from the new ones. On the
    // delayed path it is skipped, which spares it for a run of blocks; RecalculateTreePositions
    // runs the same pass on its own.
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

// Returns one value per layer for every cell, so a 2 by 2 block of a terrain with 4 layers holds
// 16 floats. The layer count is the database's, not the caller's choice.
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
    // Each factor is widened to size_t before the product, which an int could overflow on a large
    // map with many layers. With no layers the size is 0 and the database is not asked.
    out.values.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(out.layers));
    if (!out.values.empty())
        splats.GetAlphamaps(x, y, width, height, out.values.data(), out.values.size());
    return out;
}

void TerrainBindings::SetAlphamaps(::TerrainData& native, int x, int y, const Array3D& map)
{
    SplatDatabase& splats = native.GetSplatDatabase();
    // A block must carry every layer the terrain has; a subset cannot be written. With 4 layers
    // stored, an array with 3 raises whatever its rows and columns are.
    if (map.layers != splats.GetDepth())
        Scripting::RaiseArgumentException("Float array size wrong (layers should be %d)", splats.GetDepth());
    const int resolution = splats.GetAlphamapResolution();
    // The product starts in 64 bits, as three ints multiplied could overflow 32. A value count
    // that does not match raises the same message as a block outside the map.
    if (!ShapeMatches(map, int64_t(map.rows) * map.columns * map.layers) ||
        !RectangleFits(x, map.columns, resolution) || !RectangleFits(y, map.rows, resolution))
        Scripting::RaiseArgumentException("TerrainData.SetAlphamaps: the block lies outside the alphamap.");
    if (map.values.empty() || !AllFinite(map.values, "SetAlphamaps"))
        return;
    splats.SetAlphamaps(x, y, map.columns, map.rows, map.values.data(), map.values.size());
}

// Side length of the detail map in cells: 64 patches of 16 cells give 1024. Both axes use this one
// number, so it bounds x and y alike in the two layer calls below.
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
    // Layers are numbered from 0, so with 3 prototypes the valid ones are 0 to 2 and 3 raises.
    // With no prototypes each layer number raises, even for an empty block.
    if (layer < 0 || layer >= DetailLayerCount(native))
        Scripting::RaiseArgumentException("TerrainData.GetDetailLayer: there is no detail layer %d.", layer);
    Array2D<int> out;
    out.rows = height;
    out.columns = width;
    // Filled with zeros first, so a cell the database leaves unwritten reads as 0.
    out.values.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    if (!out.values.empty())
        native.GetDetailDatabase().GetLayer(xBase, yBase, width, height, layer, out.values.data(), out.values.size());
    return out;
}

void TerrainBindings::SetDetailLayer(::TerrainData& native, int xBase, int yBase, int layer,
                                     const Array2D<int>& details)
{
    const int size = DetailWidth(native);
    if (!ShapeMatches(details, int64_t(details.rows) * details.columns) ||
        !RectangleFits(xBase, details.columns, size) || !RectangleFits(yBase, details.rows, size))
        Scripting::RaiseArgumentException("TerrainData.SetDetailLayer: the block lies outside the detail map.");
    if (layer < 0 || layer >= DetailLayerCount(native))
        Scripting::RaiseArgumentException("TerrainData.SetDetailLayer: there is no detail layer %d.", layer);
    // Reached only after the checks, so an empty array with a bad layer or base still raises.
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
// Packs red into the lowest byte and alpha into the highest: (255, 128, 0, 255) becomes
// 0xFF0080FF. Each channel is made unsigned before its shift, as alpha shifted by 24 in a signed
// int would reach the sign bit.
uint32_t PackColor(const ColorRGBA32& c)
{
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
}

// Inverse of PackColor: the uint8_t casts keep only the low byte after each shift, so 0xFF0080FF
// gives back 255, 128, 0, 255.
ColorRGBA32 UnpackColor(uint32_t v)
{
    return ColorRGBA32(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
}

// Raises unless index is in 0 to count - 1, so an empty list refuses every index. The callers
// index the array straight after this, which depends on the raise not returning.
void CheckTreeIndex(int index, int count)
{
    if (index < 0 || index >= count)
        Scripting::RaiseOutOfRangeException("index");
}

// Copies a native tree into the script's layout, field by field, with both colours packed into
// integers. NativeTreeOf is the reverse and must be kept in step: a field added to one and not the
// other is lost on a round trip through get_treeInstances and set_treeInstances.
TreeInstance ScriptTreeOf(const ::TreeInstance& tree)
{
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

// Tests the six floats of a script tree and logs one line on failure. Colours are integers and
// cannot be non-finite, and the prototype index is not looked at here.
bool TreeIsFinite(const TreeInstance& tree, const char* call)
{
    if (std::isfinite(tree.m_Position.x) && std::isfinite(tree.m_Position.y) && std::isfinite(tree.m_Position.z) &&
        std::isfinite(tree.m_WidthScale) && std::isfinite(tree.m_HeightScale) && std::isfinite(tree.m_Rotation))
        return true;
    WarningString(
        (std::string("TerrainData.") + call + ": a tree whose position, scale or rotation is not finite was refused.")
            .c_str());
    return false;
}

::TreeInstance NativeTreeOf(const TreeInstance& tree)
{
    ::TreeInstance out;
    out.position = Vector3f(tree.m_Position.x, tree.m_Position.y, tree.m_Position.z);
    out.widthScale = tree.m_WidthScale;
    out.heightScale = tree.m_HeightScale;
    out.rotation = tree.m_Rotation;
    out.color = UnpackColor(tree.m_Color);
    out.lightmapColor = UnpackColor(tree.m_LightmapColor);
    out.index = tree.m_PrototypeIndex;
    return out;
}
} // namespace

// Returns a copy, so changing it does nothing to the terrain until it goes to SetTreeInstance.
TreeInstance TerrainBindings::GetTreeInstance(const ::TerrainData& native, int index)
{
    const dynamic_array<::TreeInstance>& trees = native.GetTreeDatabase().GetInstances();
    CheckTreeIndex(index, static_cast<int>(trees.size()));
    return ScriptTreeOf(trees[static_cast<size_t>(index)]);
}

// Updates one tree's scales, rotation and colours. Position and prototype are fixed: the instance
// passed in must carry the stored ones, so the usual way is to read the tree with GetTreeInstance,
// change it and pass it back.
void TerrainBindings::SetTreeInstance(::TerrainData& native, int index, const TreeInstance& instance)
{
    TreeDatabase& database = native.GetTreeDatabase();
    CheckTreeIndex(index, static_cast<int>(database.GetInstances().size()));
    const ::TreeInstance& stored = database.GetInstances()[static_cast<size_t>(index)];
    if (instance.m_PrototypeIndex != stored.index)
        Scripting::RaiseArgumentException("Cannot change the tree prototype.");
    // Exact comparison works because GetTreeInstance hands the stored floats out unchanged. A
    // position that has been through arithmetic may differ in its last bits and raise. A NaN never
    // compares equal, so it raises here and needs no test in the finite check below.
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
    // The tree starts as a copy of the stored one, so position, prototype and whatever else a
    // native tree holds carry over.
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

// The detail map is square, so there is one size to report.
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

// ---- Construction ----
namespace
{
// A fresh native asset, reset with an empty heightmap, bound to the script object given.
void CreateTerrainDataInto(TerrainData* wrapper)
{
    // A null script object raises before anything native is produced, so no asset is left without
    // a wrapper.
    if (wrapper == nullptr)
        ObjectRefBase::RaiseNullReference();
    auto* native = static_cast<::TerrainData*>(
        ::Object::Produce(::TerrainData::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // Order matters: the asset is reset and given its heightmap size, then bound to the wrapper,
    // and woken last, so that waking finds a complete object that already has its script side.
    native->Reset();
    native->GetHeightmap().SetResolution(0);
    Scripting::ConnectScriptingWrapperToObject(wrapper, native);
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The constructor's call on the new script object.
void TerrainData_Internal_Create(Object* self)
{
    // The script object already exists here, made by the script's constructor; Create below
    // allocates one itself. Both end in the same helper.
    CreateTerrainDataInto(static_cast<TerrainData*>(self));
}
} // namespace

// Makes a terrain asset from native code. The script object comes first, as the native one is
// bound to it, and a local reference holds it until it is returned.
ScriptRef<TerrainData> TerrainData::Create()
{
    ScriptRef<TerrainData> wrapper = Scripting::New<TerrainData>();
    CreateTerrainDataInto(wrapper.Get());
    return wrapper;
}

namespace
{
// The engine object a script reference names, or null for a null or dead one.
template<class Native>
Native* TerrainNativeOf(const ObjectRefBase& ref)
{
    // The dynamic_cast also turns an object of another type into null, so a caller gets the right
    // type or nothing. The prototype setters below store that null as an empty texture or prefab
    // slot.
    return ref ? dynamic_cast<Native*>(static_cast<::Object*>(ref.GetCachedPtr())) : nullptr;
}

// Null becomes an empty reference. The cast to Wrapper is not checked at run time, so the caller
// has to name the script class that fits the native object.
template<class Wrapper>
ObjectRef<Wrapper> TerrainWrapperOf(::Object* native)
{
    return native != nullptr ? ObjectRef<Wrapper>(static_cast<Wrapper*>(::Scripting::ScriptingWrapperFor(native)))
                             : ObjectRef<Wrapper>();
}

// The test for a single number, as AllFinite is for a block; call goes into the log text, so
// "size" reads as TerrainData.size. Callers with several numbers stop at the first failure, which
// leaves one log line for the whole call.
bool FiniteTerrainValue(float value, const char* call)
{
    if (std::isfinite(value))
        return true;
    WarningString((std::string("TerrainData.") + call + ": a value that is not finite was refused.").c_str());
    return false;
}

Vector3 TerrainScriptVector(const Vector3f& v)
{
    return Vector3(v.x, v.y, v.z);
}

Color TerrainScriptColor(const ColorRGBAf& c)
{
    return Color(c.r, c.g, c.b, c.a);
}

// Prototype arrays: a null element is refused whole, as a script array of prototypes with a
// hole would give the engine a prototype of nothing.
template<class Prototype>
void CheckNoNullElement(const PrototypeArray<Prototype>& value, const char* call)
{
    // Setters call this before they build their native list, so a raise leaves the stored
    // prototypes alone. An empty array passes and is handed on as an empty list.
    for (const ScriptRef<Prototype>& element : value)
        if (!element)
            Scripting::RaiseNullException("TerrainData.%s: the array holds a null prototype.", call);
}
} // namespace

// ---- Heightmap ----
int TerrainData::get_heightmapResolution() const
{
    return Native().GetHeightmap().GetWidth();
}

void TerrainData::set_heightmapResolution(int value) const
{
    Native().GetHeightmap().SetResolution(value);
}

Vector3 TerrainData::get_heightmapScale() const
{
    return TerrainScriptVector(Native().GetHeightmap().GetScale());
}

Vector3 TerrainData::get_size() const
{
    return TerrainScriptVector(Native().GetHeightmap().GetSize());
}

void TerrainData::set_size(const Vector3& value) const
{
    ::TerrainData& native = Native();
    // All three parts must pass before the size is set, so a bad y does not leave a new x behind.
    // For (NaN, NaN, 1) the log gets one line, as && stops at x.
    if (FiniteTerrainValue(value.x, "size") && FiniteTerrainValue(value.y, "size") &&
        FiniteTerrainValue(value.z, "size"))
        native.GetHeightmap().SetSize(Vector3f(value.x, value.y, value.z));
}

float TerrainData::get_thickness() const
{
    return Native().GetHeightmap().GetThickness();
}

void TerrainData::set_thickness(float value) const
{
    ::TerrainData& native = Native();
    // Native() has already run by this point, so the object itself is checked before the value is.
    if (FiniteTerrainValue(value, "thickness"))
        native.GetHeightmap().SetThickness(value);
}

float TerrainData::GetHeight(int x, int y) const
{
    return Native().GetHeightmap().GetHeight(x, y);
}

// A coordinate that is not finite returns 0, which the caller cannot tell from a real height of 0
// except by the log line.
float TerrainData::GetInterpolatedHeight(float x, float y) const
{
    const ::TerrainData& native = Native();
    if (!FiniteTerrainValue(x, "GetInterpolatedHeight") || !FiniteTerrainValue(y, "GetInterpolatedHeight"))
        return 0.0f;
    return native.GetHeightmap().GetInterpolatedHeight(x, y);
}

Vector3 TerrainData::GetInterpolatedNormal(float x, float y) const
{
    const ::TerrainData& native = Native();
    if (!FiniteTerrainValue(x, "GetInterpolatedNormal") || !FiniteTerrainValue(y, "GetInterpolatedNormal"))
        return Vector3();
    return TerrainScriptVector(native.GetHeightmap().GetInterpolatedNormal(x, y));
}

float TerrainData::GetSteepness(float x, float y) const
{
    const ::TerrainData& native = Native();
    if (!FiniteTerrainValue(x, "GetSteepness") || !FiniteTerrainValue(y, "GetSteepness"))
        return 0.0f;
    return native.GetHeightmap().GetSteepness(x, y);
}

int TerrainData::GetAdjustedSize(int size)
{
    return Heightmap::GetAdjustedSize(size);
}

// ---- Details ----
int TerrainData::get_detailResolution() const
{
    return get_detailWidth();
}

int TerrainData::get_detailResolutionPerPatch() const
{
    return Native().GetDetailDatabase().GetResolutionPerPatch();
}

// Afterwards get_detailResolution returns patches times cells per patch as the database holds
// them, not detailResolution as it was passed.
void TerrainData::SetDetailResolution(int detailResolution, int resolutionPerPatch) const
{
    Native().GetDetailDatabase().SetDetailResolution(detailResolution, resolutionPerPatch);
}

// Builds new script prototypes on each call. Changing one has no effect on the terrain until the
// array is assigned back through set_detailPrototypes.
PrototypeArray<DetailPrototype> TerrainData::get_detailPrototypes() const
{
    PrototypeArray<DetailPrototype> out;
    for (const ::DetailPrototype& p : Native().GetDetailDatabase().GetDetailPrototypes())
    {
        ScriptRef<DetailPrototype> s = Scripting::New<DetailPrototype>();
        s->prototype = GameObjectRef(TerrainWrapperOf<Object>(p.prototype).GetWrapper());
        s->prototypeTexture = TerrainWrapperOf<Texture2D>(p.prototypeTexture);
        s->healthyColor = TerrainScriptColor(p.healthyColor);
        s->dryColor = TerrainScriptColor(p.dryColor);
        s->minWidth = p.minWidth;
        s->maxWidth = p.maxWidth;
        s->minHeight = p.minHeight;
        s->maxHeight = p.maxHeight;
        s->noiseSpread = p.noiseSpread;
        s->bendFactor = p.bendFactor;
        s->renderMode = p.renderMode;
        s->usePrototypeMesh = p.usePrototypeMesh;
        out.push_back(std::move(s));
    }
    return out;
}

// Replaces the whole list, in the order given. The native list is built aside and handed over in
// one call. Layer numbers are checked against the length of the stored list, so a shorter one
// narrows what GetDetailLayer and SetDetailLayer accept.
void TerrainData::set_detailPrototypes(const PrototypeArray<DetailPrototype>& value) const
{
    ::TerrainData& native = Native();
    CheckNoNullElement(value, "detailPrototypes");
    dynamic_array<::DetailPrototype> prototypes(kMemTempAlloc);
    for (const ScriptRef<DetailPrototype>& s : value)
    {
        ::DetailPrototype p;
        p.prototype = TerrainNativeOf<Orvane::GameObject>(s->prototype);
        p.prototypeTexture = TerrainNativeOf<::Texture2D>(s->prototypeTexture);
        p.healthyColor = ColorRGBAf(s->healthyColor.r, s->healthyColor.g, s->healthyColor.b, s->healthyColor.a);
        p.dryColor = ColorRGBAf(s->dryColor.r, s->dryColor.g, s->dryColor.b, s->dryColor.a);
        p.minWidth = s->minWidth;
        p.maxWidth = s->maxWidth;
        p.minHeight = s->minHeight;
        p.maxHeight = s->maxHeight;
        p.noiseSpread = s->noiseSpread;
        p.bendFactor = s->bendFactor;
        p.renderMode = s->renderMode;
        p.usePrototypeMesh = s->usePrototypeMesh;
        prototypes.push_back(std::move(p));
    }
    native.GetDetailDatabase().SetDetailPrototypes(prototypes);
}

void TerrainData::RefreshPrototypes() const
{
    ::TerrainData& native = Native();
    // Covers the details and the trees; splat prototypes are not refreshed by this call.
    native.GetDetailDatabase().RefreshPrototypes();
    native.GetTreeDatabase().RefreshPrototypes();
}

void TerrainData::RemoveDetailPrototype(int index) const
{
    Native().GetDetailDatabase().RemoveDetailPrototype(index);
}

std::vector<int> TerrainData::GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight) const
{
    const DetailDatabase& details = Native().GetDetailDatabase();
    // The output holds every prototype index, the most the database can name.
    std::vector<int> out(details.GetDetailPrototypes().size());
    // The database writes into the vector and returns a count, so the vector is sized for the
    // largest answer first and cut afterwards.
    const int count = details.GetSupportedLayers(xBase, yBase, totalWidth, totalHeight, out.data());
    // With 5 prototypes and a count of 2 the result keeps the first 2 entries. The clamp holds the
    // count to 0 to 5, since a negative one cast to size_t would be huge and a larger one would
    // add zeros that read as layer 0.
    out.resize(static_cast<size_t>(std::clamp(count, 0, static_cast<int>(out.size()))));
    return out;
}

void TerrainData::ResetDirtyDetails() const
{
    Native().GetDetailDatabase().ResetDirtyDetails();
}

// Generates a getter and a setter that work straight on a detail database field. The #name text
// serves as the log name: wavingGrassSpeed gives get_wavingGrassSpeed, set_wavingGrassSpeed and a
// warning that starts with TerrainData.wavingGrassSpeed.
#define ORVANE_GRASS_SETTING(name, field)                                                                              \
    float TerrainData::get_##name() const                                                                              \
    {                                                                                                                  \
        return Native().GetDetailDatabase().field;                                                                     \
    }                                                                                                                  \
    void TerrainData::set_##name(float value) const                                                                    \
    {                                                                                                                  \
        ::TerrainData& native = Native();                                                                              \
        if (FiniteTerrainValue(value, #name))                                                                          \
            native.GetDetailDatabase().field = value;                                                                  \
    }
// The macro adds the get_ and set_ prefixes, so a search for set_wavingGrassAmount finds its
// registration but not its definition.
ORVANE_GRASS_SETTING(wavingGrassStrength, m_WavingGrassStrength)
ORVANE_GRASS_SETTING(wavingGrassAmount, m_WavingGrassAmount)
ORVANE_GRASS_SETTING(wavingGrassSpeed, m_WavingGrassSpeed)
#undef ORVANE_GRASS_SETTING

Color TerrainData::get_wavingGrassTint() const
{
    return TerrainScriptColor(Native().GetDetailDatabase().m_WavingGrassTint);
}

void TerrainData::set_wavingGrassTint(const Color& value) const
{
    Native().GetDetailDatabase().m_WavingGrassTint = ColorRGBAf(value.r, value.g, value.b, value.a);
}

// ---- Trees ----
PrototypeArray<TreePrototype> TerrainData::get_treePrototypes() const
{
    PrototypeArray<TreePrototype> out;
    for (const ::TreePrototype& p : Native().GetTreeDatabase().GetTreePrototypes())
    {
        ScriptRef<TreePrototype> s = Scripting::New<TreePrototype>();
        s->prefab = GameObjectRef(TerrainWrapperOf<Object>(p.prefab).GetWrapper());
        s->bendFactor = p.bendFactor;
        out.push_back(std::move(s));
    }
    return out;
}

void TerrainData::set_treePrototypes(const PrototypeArray<TreePrototype>& value) const
{
    ::TerrainData& native = Native();
    CheckNoNullElement(value, "treePrototypes");
    dynamic_array<::TreePrototype> prototypes(kMemTempAlloc);
    for (const ScriptRef<TreePrototype>& s : value)
    {
        ::TreePrototype p;
        p.prefab = TerrainNativeOf<Orvane::GameObject>(s->prefab);
        p.bendFactor = s->bendFactor;
        prototypes.push_back(p);
    }
    native.GetTreeDatabase().SetTreePrototypes(prototypes);
}

void TerrainData::RemoveTreePrototype(int index) const
{
    Native().GetTreeDatabase().RemoveTreePrototype(index);
}

void TerrainData::RecalculateTreePositions() const
{
    Native().GetTreeDatabase().RecalculateTreePositions();
}

// Copies every tree by value; position i here is the index GetTreeInstance and SetTreeInstance
// take.
std::vector<TreeInstance> TerrainData::get_treeInstances() const
{
    std::vector<TreeInstance> out;
    for (const ::TreeInstance& tree : Native().GetTreeDatabase().GetInstances())
        out.push_back(ScriptTreeOf(tree));
    return out;
}

void TerrainData::set_treeInstances(const std::vector<TreeInstance>* value) const
{
    ::TerrainData& native = Native();
    // The array comes as a pointer so that a null script array can be told from an empty one: null
    // raises, while empty removes all the trees.
    if (value == nullptr)
        ObjectRefBase::RaiseNullReference();
    // All trees are tested before the first is stored. One bad tree among a thousand refuses the
    // whole array, and the old trees stay, because the list is cleared only after this loop.
    for (const TreeInstance& tree : *value)
        if (!TreeIsFinite(tree, "treeInstances"))
            return;
    TreeDatabase& database = native.GetTreeDatabase();
    dynamic_array<::TreeInstance>& instances = database.GetInstances();
    instances.clear();
    for (const TreeInstance& tree : *value)
        instances.push_back(NativeTreeOf(tree));
    // Must stay last: the array was refilled directly, and this is the one call that tells the
    // database so.
    database.UpdateTreeInstances();
}

void TerrainData::AddTree(const TreeInstance& instance) const
{
    ::TerrainData& native = Native();
    if (TreeIsFinite(instance, "AddTree"))
        native.GetTreeDatabase().AddTree(NativeTreeOf(instance));
}

void TerrainData::RemoveTrees(const Vector2& position, float radius, int prototypeIndex) const
{
    ::TerrainData& native = Native();
    // Both coordinates and the radius have to be finite, or nothing is removed.
    if (FiniteTerrainValue(position.x, "RemoveTrees") && FiniteTerrainValue(position.y, "RemoveTrees") &&
        FiniteTerrainValue(radius, "RemoveTrees"))
        native.GetTreeDatabase().RemoveTrees(Vector2f(position.x, position.y), radius, prototypeIndex);
}

bool TerrainData::NeedUpgradeScaledTreePrototypes() const
{
    return Native().GetTreeDatabase().NeedUpgradeScaledPrototypes();
}

void TerrainData::UpgradeScaledTreePrototype() const
{
    // The upgrade is one flag: prefab scale stops being ignored. No prototype or instance is
    // rewritten here.
    Native().GetTreeDatabase().SetIgnorePrefabScale(false);
}

// ---- Alphamaps ----
int TerrainData::get_alphamapResolution() const
{
    return Native().GetSplatDatabase().GetAlphamapResolution();
}

void TerrainData::set_alphamapResolution(int value) const
{
    Native().GetSplatDatabase().SetAlphamapResolution(value);
}

int TerrainData::get_baseMapResolution() const
{
    return Native().GetSplatDatabase().GetBaseMapResolution();
}

void TerrainData::set_baseMapResolution(int value) const
{
    Native().GetSplatDatabase().SetBaseMapResolution(value);
}

PrototypeArray<SplatPrototype> TerrainData::get_splatPrototypes() const
{
    // Only the two textures stay shared with the terrain; tiling, specular and smoothness are
    // copies, so a change to them counts once the array is assigned.
    PrototypeArray<SplatPrototype> out;
    for (const ::SplatPrototype& p : Native().GetSplatDatabase().GetSplatPrototypes())
    {
        ScriptRef<SplatPrototype> s = Scripting::New<SplatPrototype>();
        s->texture = TerrainWrapperOf<Texture2D>(p.texture);
        s->normalMap = TerrainWrapperOf<Texture2D>(p.normalMap);
        s->tileSize = Vector2(p.tileSize.x, p.tileSize.y);
        s->tileOffset = Vector2(p.tileOffset.x, p.tileOffset.y);
        s->specularMetallic =
            Vector4(p.specularMetallic.x, p.specularMetallic.y, p.specularMetallic.z, p.specularMetallic.w);
        s->smoothness = p.smoothness;
        out.push_back(std::move(s));
    }
    return out;
}

void TerrainData::set_splatPrototypes(const PrototypeArray<SplatPrototype>& value) const
{
    ::TerrainData& native = Native();
    CheckNoNullElement(value, "splatPrototypes");
    dynamic_array<::SplatPrototype> prototypes(kMemTempAlloc);
    for (const ScriptRef<SplatPrototype>& s : value)
    {
        ::SplatPrototype p;
        // A reference that is null or is not a Texture2D becomes null, so a splat without a normal
        // map is stored with an empty slot.
        p.texture = TerrainNativeOf<::Texture2D>(s->texture);
        p.normalMap = TerrainNativeOf<::Texture2D>(s->normalMap);
        p.tileSize = Vector2f(s->tileSize.x, s->tileSize.y);
        p.tileOffset = Vector2f(s->tileOffset.x, s->tileOffset.y);
        p.specularMetallic =
            Vector4f(s->specularMetallic.x, s->specularMetallic.y, s->specularMetallic.z, s->specularMetallic.w);
        p.smoothness = s->smoothness;
        prototypes.push_back(p);
    }
    native.GetSplatDatabase().SetSplatPrototypes(prototypes);
}

int TerrainData::get_alphamapTextureCount() const
{
    return Native().GetSplatDatabase().GetAlphamapCount();
}

ObjectRef<Texture2D> TerrainData::GetAlphamapTexture(int index) const
{
    const SplatDatabase& splats = Native().GetSplatDatabase();
    // An index out of range gives an empty reference, not an exception, in contrast to the tree
    // calls.
    if (index < 0 || index >= splats.GetAlphamapCount())
        return ObjectRef<Texture2D>();
    return TerrainWrapperOf<Texture2D>(splats.GetAlphaTexture(index));
}

// Goes through GetAlphamapTexture for each index, so entry i is texture i, and one without a
// texture keeps its place as an empty reference.
std::vector<ObjectRef<Texture2D>> TerrainData::get_alphamapTextures() const
{
    std::vector<ObjectRef<Texture2D>> out;
    const int count = get_alphamapTextureCount();
    for (int i = 0; i < count; ++i)
        out.push_back(GetAlphamapTexture(i));
    return out;
}

void TerrainData::RecalculateBasemapIfDirty() const
{
    Native().GetSplatDatabase().RecalculateBasemapIfDirty();
}

void TerrainData::SetBasemapDirty(bool dirty) const
{
    Native().GetSplatDatabase().SetBaseMapDirty(dirty);
}

// ---- Users ----
bool TerrainData::HasUser(const GameObjectRef& user) const
{
    // The user is passed as its native GameObject; a null or dead reference, or one of another
    // type, arrives as null. AddUser and RemoveUser convert the same way, so the three agree on
    // what counts as the same user.
    return Native().HasUser(TerrainNativeOf<Orvane::GameObject>(user));
}

void TerrainData::AddUser(const GameObjectRef& user) const
{
    Native().AddUser(TerrainNativeOf<Orvane::GameObject>(user));
}

void TerrainData::RemoveUser(const GameObjectRef& user) const
{
    Native().RemoveUser(TerrainNativeOf<Orvane::GameObject>(user));
}

void TerrainData::Register()
{
    EngineClassBuilder("OrvaneEngine", "TerrainData").Parent(EngineClass("Object")).Sealed().CppType<TerrainData>();
    EngineClassBuilder("OrvaneEngine", "TreePrototype").Sealed().CppType<TreePrototype>();
    EngineClassBuilder("OrvaneEngine", "DetailPrototype").Sealed().CppType<DetailPrototype>();
    EngineClassBuilder("OrvaneEngine", "SplatPrototype").Sealed().CppType<SplatPrototype>();
    // The strings are the names the calls are bound under, and several differ from the C++ ones:
    // SetHeights is Internal_SetHeights and get_size is INTERNAL_get_size. Static entries act on
    // no asset of their own, so Internal_Create receives the new script object as an argument.
    FaceCalls("OrvaneEngine.TerrainData")
        .Bind<&TerrainData::get_heightmapWidth>("get_heightmapWidth")
        .Bind<&TerrainData::get_heightmapHeight>("get_heightmapHeight")
        .Bind<&TerrainData::get_heightmapResolution>("get_heightmapResolution")
        .Bind<&TerrainData::set_heightmapResolution>("set_heightmapResolution")
        .Bind<&TerrainData::get_heightmapScale>("INTERNAL_get_heightmapScale")
        .Bind<&TerrainData::get_size>("INTERNAL_get_size")
        .Bind<&TerrainData::set_size>("INTERNAL_set_size")
        .Bind<&TerrainData::get_thickness>("get_thickness")
        .Bind<&TerrainData::set_thickness>("set_thickness")
        .Bind<&TerrainData::GetHeight>("GetHeight")
        .Bind<&TerrainData::GetInterpolatedHeight>("GetInterpolatedHeight")
        .Bind<&TerrainData::GetInterpolatedNormal>("INTERNAL_CALL_GetInterpolatedNormal")
        .Bind<&TerrainData::GetSteepness>("GetSteepness")
        .Bind<&TerrainData::GetHeights>("GetHeights")
        .Bind<&TerrainData::SetHeights>("Internal_SetHeights")
        .Bind<&TerrainData::SetHeightsDelayLOD>("Internal_SetHeightsDelayLOD")
        .Bind<&TerrainData::get_alphamapLayers>("get_alphamapLayers")
        .Bind<&TerrainData::get_alphamapWidth>("get_alphamapWidth")
        .Bind<&TerrainData::get_alphamapHeight>("get_alphamapHeight")
        .Bind<&TerrainData::GetAlphamaps>("GetAlphamaps")
        .Bind<&TerrainData::SetAlphamaps>("Internal_SetAlphamaps")
        .Bind<&TerrainData::get_detailWidth>("get_detailWidth")
        .Bind<&TerrainData::get_detailHeight>("get_detailHeight")
        .Bind<&TerrainData::get_detailResolution>("get_detailResolution")
        .Bind<&TerrainData::get_detailResolutionPerPatch>("get_detailResolutionPerPatch")
        .Bind<&TerrainData::SetDetailResolution>("SetDetailResolution")
        .Bind<&TerrainData::get_detailPrototypes>("get_detailPrototypes")
        .Bind<&TerrainData::set_detailPrototypes>("set_detailPrototypes")
        .Bind<&TerrainData::RefreshPrototypes>("RefreshPrototypes")
        .Bind<&TerrainData::RemoveDetailPrototype>("RemoveDetailPrototype")
        .Bind<&TerrainData::GetSupportedLayers>("GetSupportedLayers")
        .Bind<&TerrainData::ResetDirtyDetails>("ResetDirtyDetails")
        .Bind<&TerrainData::get_wavingGrassStrength>("get_wavingGrassStrength")
        .Bind<&TerrainData::set_wavingGrassStrength>("set_wavingGrassStrength")
        .Bind<&TerrainData::get_wavingGrassAmount>("get_wavingGrassAmount")
        .Bind<&TerrainData::set_wavingGrassAmount>("set_wavingGrassAmount")
        .Bind<&TerrainData::get_wavingGrassSpeed>("get_wavingGrassSpeed")
        .Bind<&TerrainData::set_wavingGrassSpeed>("set_wavingGrassSpeed")
        .Bind<&TerrainData::get_wavingGrassTint>("INTERNAL_get_wavingGrassTint")
        .Bind<&TerrainData::set_wavingGrassTint>("INTERNAL_set_wavingGrassTint")
        .Bind<&TerrainData::GetDetailLayer>("GetDetailLayer")
        .Bind<&TerrainData::SetDetailLayer>("Internal_SetDetailLayer")
        .Bind<&TerrainData::get_treeInstanceCount>("get_treeInstanceCount")
        .Bind<&TerrainData::GetTreeInstance>("INTERNAL_CALL_GetTreeInstance")
        .Bind<&TerrainData::SetTreeInstance>("INTERNAL_CALL_SetTreeInstance")
        .Bind<&TerrainData::get_treePrototypes>("get_treePrototypes")
        .Bind<&TerrainData::set_treePrototypes>("set_treePrototypes")
        .Bind<&TerrainData::RemoveTreePrototype>("RemoveTreePrototype")
        .Bind<&TerrainData::RecalculateTreePositions>("RecalculateTreePositions")
        .Bind<&TerrainData::get_treeInstances>("get_treeInstances")
        .Bind<&TerrainData::set_treeInstances>("set_treeInstances")
        .Bind<&TerrainData::AddTree>("AddTree")
        .Bind<&TerrainData::RemoveTrees>("INTERNAL_CALL_RemoveTrees")
        .Bind<&TerrainData::NeedUpgradeScaledTreePrototypes>("NeedUpgradeScaledTreePrototypes")
        .Bind<&TerrainData::UpgradeScaledTreePrototype>("UpgradeScaledTreePrototype")
        .Bind<&TerrainData::get_alphamapResolution>("get_alphamapResolution")
        .Bind<&TerrainData::set_alphamapResolution>("set_alphamapResolution")
        .Bind<&TerrainData::get_baseMapResolution>("get_baseMapResolution")
        .Bind<&TerrainData::set_baseMapResolution>("set_baseMapResolution")
        .Bind<&TerrainData::get_splatPrototypes>("get_splatPrototypes")
        .Bind<&TerrainData::set_splatPrototypes>("set_splatPrototypes")
        .Bind<&TerrainData::get_alphamapTextureCount>("get_alphamapTextureCount")
        .Bind<&TerrainData::GetAlphamapTexture>("GetAlphamapTexture")
        .Bind<&TerrainData::RecalculateBasemapIfDirty>("RecalculateBasemapIfDirty")
        .Bind<&TerrainData::SetBasemapDirty>("SetBasemapDirty")
        .Bind<&TerrainData::HasUser>("HasUser")
        .Bind<&TerrainData::AddUser>("AddUser")
        .Bind<&TerrainData::RemoveUser>("RemoveUser")
        .Static<&TerrainData::GetAdjustedSize>("GetAdjustedSize")
        .Static<&TerrainData_Internal_Create>("Internal_Create");
}
} // namespace OrvaneEngine
