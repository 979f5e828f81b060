/*
 * Implements a script's renderer handle as a thin layer over the native renderer. Members go
 * through Native, which raises for a null or destroyed object, then convert values between script
 * and engine forms with the helpers at the top; other renderer faces share those helpers. Since
 * the handle holds no state, two handles of one renderer see each other's changes at once.
 * Materials and property blocks need more care: some getters create material instances, and
 * setters that address a slot first make sure it exists.
 */
#include "scripting-api/RendererRef.h"

#include "Runtime/Camera/ReflectionProbes.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Renderer/Renderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Material.h"
#include "scripting-api/MaterialPropertyBlock.h"
#include "scripting-api/RendererFaceSupport.h"

#include <bit>

namespace OrvaneEngine
{
// ---- Conversions shared by the renderer faces ----

Matrix4x4 ScriptMatrixOf(const Matrix4x4f& m)
{
    // The bit copy moves the elements without reordering them, so both types must keep the same
    // element order as well as the same size; this assertion checks the size only.
    static_assert(sizeof(Matrix4x4) == sizeof(Matrix4x4f), "script matrices are the engine's layout");
    return std::bit_cast<Matrix4x4>(m);
}

Matrix4x4f EngineMatrixOf(const Matrix4x4& m)
{
    return std::bit_cast<Matrix4x4f>(m);
}

// The engine box stores half sizes and the script constructor takes full ones, hence the doubling:
// an extent of (1, 2, 3) becomes a size of (2, 4, 6).
Bounds ScriptBoundsOf(const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    return Bounds(Vector3(c.x, c.y, c.z), Vector3(e.x * 2.0f, e.y * 2.0f, e.z * 2.0f));
}

Vector4 ScriptVectorOf(const Vector4f& v)
{
    return Vector4(v.x, v.y, v.z, v.w);
}

Vector4f EngineVectorOf(const Vector4& v)
{
    return Vector4f(v.x, v.y, v.z, v.w);
}

// No halving is needed in this direction, because get_extents already gives half sizes, which is
// what the engine box takes.
AABB EngineBoundsOf(const Bounds& bounds)
{
    const Vector3& c = bounds.get_center();
    const Vector3& e = bounds.get_extents();
    return AABB(Vector3f(c.x, c.y, c.z), Vector3f(e.x, e.y, e.z));
}

TransformRef ScriptTransformOf(::Transform* transform)
{
    if (transform == nullptr)
        return TransformRef();
    return TransformRef(ObjectRefBase(static_cast<Object*>(::Scripting::ScriptingWrapperFor(transform))));
}

::Transform* EngineTransformOf(const TransformRef& transform)
{
    // A null or destroyed transform stores no reference.
    if (!transform)
        return nullptr;
    return static_cast<::Transform*>(static_cast<::Object*>(transform.GetCachedPtr()));
}

// ---- Renderer ----

RendererRef RendererRef::From(::Renderer* renderer)
{
    return FaceOf<RendererRef>(renderer);
}

::Renderer& RendererRef::Native() const
{
    // The cast to Renderer is unchecked, so a handle must only ever be made for a renderer; the
    // call inside it deals with null and destroyed objects.
    return static_cast<::Renderer&>(NativeObjectOrRaise(GetWrapper()));
}

bool RendererRef::get_enabled() const
{
    return Native().GetEnabled();
}

void RendererRef::set_enabled(bool value) const
{
    Native().SetEnabled(value);
}

bool RendererRef::get_isVisible() const
{
    return Native().IsVisibleInScene();
}

// The renderer is resolved before the manager is looked at, so a dead handle raises even when
// there is no probe manager.
void RendererRef::GetClosestReflectionProbes(std::vector<ReflectionProbeBlendInfo>& result) const
{
    ::Renderer& renderer = Native();
    ReflectionProbes* manager = GetReflectionProbesPtr();
    // Usage off: the manager answers nothing and the list keeps what it held.
    if (manager == nullptr || renderer.GetReflectionProbeUsage() == 0)
        return;
    AABB bounds;
    // The ranking works on the world box, so the result depends on where the renderer is now.
    renderer.GetWorldAABB(bounds);
    std::vector<::ReflectionProbeBlendInfo> ranked;
    manager->GetClosestProbes(bounds, renderer.GetProbeAnchor(), renderer.GetReflectionProbeUsage(), ranked);
    // The caller's list takes exactly the ranked length. If the manager ranks no probe the list is
    // emptied, unlike the early return above, which leaves old entries in place.
    result.resize(ranked.size());
    for (size_t i = 0; i < ranked.size(); ++i)
    {
        result[i].probe = FaceOf<ReflectionProbeRef>(ranked[i].probe);
        result[i].weight = ranked[i].weight;
    }
}

Bounds RendererRef::get_bounds() const
{
    AABB box;
    Native().GetWorldAABB(box);
    return ScriptBoundsOf(box);
}

Matrix4x4 RendererRef::get_worldToLocalMatrix() const
{
    return ScriptMatrixOf(Native().GetWorldToLocalMatrix());
}

Matrix4x4 RendererRef::get_localToWorldMatrix() const
{
    return ScriptMatrixOf(Native().GetLocalToWorldMatrix());
}

namespace
{
// A handle that was destroyed gives the slot no material, as a null one does.
PPtr<Orvane::Material> NativeOf(const Material* value)
{
    return PPtr<Orvane::Material>(value != nullptr ? value->Native() : nullptr);
}
} // namespace

// Reading has a side effect: the slot may receive a new instance, so use get_sharedMaterial for a
// look that must not change the renderer.
Material* RendererRef::get_material() const
{
    return Material::Of(Native().GetAndAssignInstantiatedMaterial(0, false));
}

Material* RendererRef::get_sharedMaterial() const
{
    const ::Renderer& native = Native();
    // Slot 0 may only be read once a slot is known to exist.
    if (native.GetMaterialCount() == 0)
        return nullptr;
    return Material::Of(native.GetMaterial(0));
}

void RendererRef::set_sharedMaterial(Material* value) const
{
    ::Renderer& native = Native();
    // Grows only from zero, so a renderer with three slots keeps slots 1 and 2 and has just slot 0
    // replaced.
    if (native.GetMaterialCount() < 1)
        native.SetMaterialCount(1);
    native.SetMaterial(NativeOf(value), 0);
}

// Each slot goes through the instantiating call, so on a renderer with four shared materials one
// read can create four instances.
std::vector<Material*> RendererRef::get_materials() const
{
    ::Renderer& native = Native();
    std::vector<Material*> out(static_cast<size_t>(native.GetMaterialCount()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Material::Of(native.GetAndAssignInstantiatedMaterial(static_cast<int>(i), false));
    return out;
}

// Returns what the slots hold without instantiating, so changes to these materials can show on
// other renderers that use them.
std::vector<Material*> RendererRef::get_sharedMaterials() const
{
    const ::Renderer& native = Native();
    std::vector<Material*> out(static_cast<size_t>(native.GetMaterialCount()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = Material::Of(native.GetMaterial(static_cast<int>(i)));
    return out;
}

void RendererRef::set_sharedMaterials(const std::optional<std::vector<Material*>>& value) const
{
    ::Renderer& native = Native();
    // A missing array and an empty one are different cases: the first raises here before any slot
    // is touched, the second goes on and sets the slot count to 0.
    if (!value.has_value())
        throw System::NullReferenceException("material array is null");
    // The count is set first so that each index below has a slot. It also shrinks: a one-element
    // array given to a renderer with three slots leaves one.
    native.SetMaterialCount(static_cast<int>(value->size()));
    for (size_t i = 0; i < value->size(); ++i)
        native.SetMaterial(NativeOf((*value)[i]), static_cast<int>(i));
}

Rendering::ShadowCastingMode RendererRef::get_shadowCastingMode() const
{
    return static_cast<Rendering::ShadowCastingMode>(Native().GetShadowCastingMode());
}

// The mode is narrowed to the single byte the native renderer takes.
void RendererRef::set_shadowCastingMode(Rendering::ShadowCastingMode value) const
{
    Native().SetShadowCastingMode(static_cast<uint8_t>(value));
}

bool RendererRef::get_castShadows() const
{
    return Native().GetShadowCastingMode() != 0;
}

// Writing back what get_castShadows returned can lose detail, since every mode but 0 reads as true
// and true is stored as 1: mode 2 would come back as 1.
void RendererRef::set_castShadows(bool value) const
{
    Native().SetShadowCastingMode(value ? 1 : 0);
}

bool RendererRef::get_receiveShadows() const
{
    return Native().GetReceiveShadows();
}

void RendererRef::set_receiveShadows(bool value) const
{
    Native().SetReceiveShadows(value);
}

// The static and realtime lightmap members call the same native accessors and differ only in the
// selector passed, kStaticLightmap here and kDynamicLightmap for realtime. The scale and offset
// pairs follow the same pattern.
int RendererRef::get_lightmapIndex() const
{
    return Native().GetLightmapIndexInt(kStaticLightmap);
}

void RendererRef::set_lightmapIndex(int value) const
{
    Native().SetLightmapIndexInt(value, kStaticLightmap);
}

int RendererRef::get_realtimeLightmapIndex() const
{
    return Native().GetLightmapIndexInt(kDynamicLightmap);
}

void RendererRef::set_realtimeLightmapIndex(int value) const
{
    Native().SetLightmapIndexInt(value, kDynamicLightmap);
}

Vector4 RendererRef::get_lightmapScaleOffset() const
{
    return ScriptVectorOf(Native().GetLightmapST(kStaticLightmap));
}

void RendererRef::set_lightmapScaleOffset(const Vector4& value) const
{
    Native().SetLightmapST(EngineVectorOf(value), kStaticLightmap);
}

Vector4 RendererRef::get_realtimeLightmapScaleOffset() const
{
    return ScriptVectorOf(Native().GetLightmapST(kDynamicLightmap));
}

void RendererRef::set_realtimeLightmapScaleOffset(const Vector4& value) const
{
    Native().SetLightmapST(EngineVectorOf(value), kDynamicLightmap);
}

bool RendererRef::get_useLightProbes() const
{
    return Native().GetLightProbeUsage() != 0;
}

// Reduces the usage to 0 or 1, while the getter accepts any non-zero usage as true.
void RendererRef::set_useLightProbes(bool value) const
{
    Native().SetLightProbeUsage(value ? 1 : 0);
}

TransformRef RendererRef::get_probeAnchor() const
{
    return ScriptTransformOf(Native().GetProbeAnchor());
}

// An empty or destroyed handle converts to a null pointer, which clears the anchor.
void RendererRef::set_probeAnchor(const TransformRef& value) const
{
    ::Renderer& native = Native();
    native.SetProbeAnchor(PPtr<::Transform>(EngineTransformOf(value)));
}

int RendererRef::get_reflectionProbeUsage() const
{
    return Native().GetReflectionProbeUsage();
}

void RendererRef::set_reflectionProbeUsage(int value) const
{
    Native().SetReflectionProbeUsage(value);
}

void RendererRef::SetPropertyBlock(const MaterialPropertyBlock* properties) const
{
    ::Renderer& native = Native();
    if (properties == nullptr)
    {
        native.ClearCustomProperties();
        return;
    }
    ShaderPropertySheet& sheet = properties->Sheet();
    // Comes before the copy so that the hash is worked out from the block's present contents. It
    // updates the block's own sheet even though the block arrives as const.
    sheet.ComputeHash();
    native.CopyCustomPropertiesFrom(sheet);
}

// A dead renderer raises before a null block does, because the renderer is resolved first.
void RendererRef::GetPropertyBlock(MaterialPropertyBlock* dest) const
{
    const ::Renderer& native = Native();
    if (dest == nullptr)
        throw System::NullReferenceException("dest property block is null");
    const ShaderPropertySheet* own = native.GetCustomProperties();
    if (own == nullptr)
    {
        // Clearing matters when one block is reused across renderers: otherwise it would still
        // show the properties of the renderer read before.
        dest->Clear();
        return;
    }
    dest->Sheet().CopyFrom(*own);
}

std::string RendererRef::get_sortingLayerName() const
{
    return Native().GetSortingLayerName();
}

void RendererRef::set_sortingLayerName(const std::string& value) const
{
    Native().SetSortingLayerName(value);
}

int RendererRef::get_sortingLayerID() const
{
    return Native().GetSortingLayerID();
}

void RendererRef::set_sortingLayerID(int value) const
{
    Native().SetSortingLayerID(value);
}

int RendererRef::get_sortingOrder() const
{
    return Native().GetSortingOrder();
}

// Stored in 16 bits, so the usable range is -32768 to 32767; 40000 would be kept as -25536.
void RendererRef::set_sortingOrder(int value) const
{
    Native().SetSortingOrder(static_cast<int16_t>(value));
}

// Zero is the value that get_isPartOfStaticBatch reads as not being in a batch.
int RendererRef::get_staticBatchIndex() const
{
    return Native().GetStaticBatchIndex();
}

TransformRef RendererRef::get_staticBatchRootTransform() const
{
    return ScriptTransformOf(Native().GetStaticBatchRoot());
}

// An empty handle clears the root, by the same conversion as the probe anchor.
void RendererRef::set_staticBatchRootTransform(const TransformRef& value) const
{
    ::Renderer& native = Native();
    native.SetStaticBatchRoot(PPtr<::Transform>(EngineTransformOf(value)));
}

void RendererRef::SetSubsetIndex(int index, int subset) const
{
    ::Renderer& native = Native();
    // Only ever grows: index 2 on a renderer with one slot makes three, while index 0 on a
    // renderer with three changes no count. Slots added this way get no material here.
    if (native.GetMaterialCount() < index + 1)
        native.SetMaterialCount(index + 1);
    native.SetSubsetIndex(index, subset);
}

void RendererRef::Register()
{
    // Held in a named variable because the helper takes the builder by non-const reference, which
    // a temporary cannot bind to. The factory it installs makes plain Component objects, so
    // renderer behaviour belongs in this handle and not in the object.
    ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", "Renderer").Parent(EngineClass("Component"));
    RegisterRendererFaceClass(builder);
}
} // namespace OrvaneEngine
