#pragma once
// RendererRef: a script's handle of a renderer (the script class "Renderer"), the base of every
// drawable component's face. Each member reads or writes one field of the native renderer or
// calls one of its operations; the handle keeps nothing. A null or destroyed renderer raises
// the null-reference exception in every member. Materials are passed as script material handles;
// a destroyed handle sets no material.
#include "scripting-api/Bounds.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/ReflectionProbe.h"
#include "scripting-api/ShadowCastingMode.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector4.h"

#include <optional>
#include <string>
#include <vector>

class Renderer;

namespace OrvaneEngine
{
class Material;
class MaterialPropertyBlock;

// One probe of a renderer's reflection blend and its weight.
struct ReflectionProbeBlendInfo
{
    ReflectionProbeRef probe;
    float weight = 0.0f;
};

class RendererRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    static RendererRef From(::Renderer* renderer);
    ::Renderer& Native() const;

    bool get_enabled() const;
    void set_enabled(bool value) const;
    bool get_isVisible() const;
    // The world box of the renderer's transform information.
    Bounds get_bounds() const;
    Matrix4x4 get_worldToLocalMatrix() const;
    Matrix4x4 get_localToWorldMatrix() const;

    // ---- Materials ----
    // The renderer's own copy of slot 0, made and assigned on first use.
    Material* get_material() const;
    // Both setters give the renderer at least one slot and set slot 0 (null allowed).
    void set_material(Material* value) const { set_sharedMaterial(value); }
    // Null without any slot.
    Material* get_sharedMaterial() const;
    void set_sharedMaterial(Material* value) const;
    // One element per slot: the renderer's own copy of each.
    std::vector<Material*> get_materials() const;
    std::vector<Material*> get_sharedMaterials() const;
    // A null array raises NullReferenceException "material array is null"; otherwise the slot
    // count becomes the array's length and slot i holds element i.
    void set_materials(const std::optional<std::vector<Material*>>& value) const { set_sharedMaterials(value); }
    void set_sharedMaterials(const std::optional<std::vector<Material*>>& value) const;

    // ---- Shadows, lightmaps and probes ----
    Rendering::ShadowCastingMode get_shadowCastingMode() const;
    void set_shadowCastingMode(Rendering::ShadowCastingMode value) const;
    // True for any mode but off; true sets the mode on, false off.
    bool get_castShadows() const;
    void set_castShadows(bool value) const;
    bool get_receiveShadows() const;
    void set_receiveShadows(bool value) const;
    int get_lightmapIndex() const;
    void set_lightmapIndex(int value) const;
    int get_realtimeLightmapIndex() const;
    void set_realtimeLightmapIndex(int value) const;
    Vector4 get_lightmapScaleOffset() const;
    void set_lightmapScaleOffset(const Vector4& value) const;
    Vector4 get_realtimeLightmapScaleOffset() const;
    void set_realtimeLightmapScaleOffset(const Vector4& value) const;
    bool get_useLightProbes() const;
    void set_useLightProbes(bool value) const;
    TransformRef get_probeAnchor() const;
    void set_probeAnchor(const TransformRef& value) const;
    int get_reflectionProbeUsage() const;
    void set_reflectionProbeUsage(int value) const;

    // ---- Per-renderer properties ----
    // Null removes them.
    void SetPropertyBlock(const MaterialPropertyBlock* properties) const;
    // A null block raises NullReferenceException "dest property block is null"; the block is
    // cleared when the renderer has none, else it receives a copy of them.
    void GetPropertyBlock(MaterialPropertyBlock* dest) const;

    // ---- Sorting ----
    std::string get_sortingLayerName() const;
    void set_sortingLayerName(const std::string& value) const;
    int get_sortingLayerID() const;
    void set_sortingLayerID(int value) const;
    int get_sortingOrder() const;
    void set_sortingOrder(int value) const;

    // ---- Static batching ----
    bool get_isPartOfStaticBatch() const { return get_staticBatchIndex() != 0; }
    int get_staticBatchIndex() const;
    TransformRef get_staticBatchRootTransform() const;
    void set_staticBatchRootTransform(const TransformRef& value) const;
    // Gives the renderer at least index + 1 slots, then draws sub-mesh subset for slot index.
    void SetSubsetIndex(int index, int subset) const;

    // ---- Probes ----
    // The reflection probes the renderer blends, heaviest first, with their weights; the list is
    // left alone when the renderer uses no probes or there is no probe manager.
    void GetClosestReflectionProbes(std::vector<ReflectionProbeBlendInfo>& result) const;

    static void Register();
};
} // namespace OrvaneEngine
