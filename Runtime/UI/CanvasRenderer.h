/*
 * Keeps one element's drawing state apart from the canvas's instruction list, so a change can be
 * noted as a bit in a mask and written out later. When the canvas rebuilds its list, it calls
 * AttachToCanvas for the main instruction before visiting the children and, if the renderer wants
 * one, for the pop instruction after them. Pending bits are synced only after that walk and before
 * the batch jobs are scheduled, because the jobs read the instructions. The free functions at the
 * end write materials and vertex data into a given instruction.
 */
#pragma once
// CanvasRenderer: the per-element half of the canvas UI. It keeps the element's mesh,
// materials, texture, colour and clipping, records which pieces changed in dirty bits, and
// writes them into its instruction(s) in the canvas's list when the canvas syncs it. A main
// instruction sits where the renderer stands in the hierarchy; an optional pop instruction
// follows all its descendants.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/SubMesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/UI/UIInstruction.h"

#include <cstdint>
#include <vector>

class Mesh;
class SharedMeshData;
namespace Orvane
{
class Material;
}

namespace UI
{
class Canvas;

// One bit per kind of change, so several can be pending in a single mask. The highest value is
// 0x800, which leaves four free bits in a uint16_t; going past them means widening this enum's
// type, m_DirtyBits, GetDirtyBits and RequestSync together.
enum CanvasRendererDirty : uint16_t
{
    kDirtyWorldRect = 0x001,
    kDirtyTransform = 0x002,
    kDirtyBounds = 0x004,
    kDirtyMaterial = 0x008,
    kDirtyClipRect = 0x010,
    kDirtyVertexPtr = 0x020,
    kDirtyColor = 0x040,
    kDirtyInheritedAlpha = 0x080,
    kDirtyDepth = 0x100,
    kDirtyCulling = 0x200,
    kDirtySyncWhileInactive = 0x400,
    kDirtyContent = 0x800,
};

enum CanvasRendererInstructionType
{
    kMainInstruction = 0,
    // Attached only if GetHasPopInstruction is true and the renderer still belongs to the canvas
    // being walked once its children are done.
    kPopInstruction = 1,
};

class CanvasRenderer : public Orvane::Component
{
    ORVANE_DECLARE_OBJECT(CanvasRenderer, Orvane::Component, 222, "CanvasRenderer")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    CanvasRenderer(MemLabelIdentifier label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void WillDestroyComponent() override;

    // ---- Element state ----
    void SetMesh(Mesh* mesh);
    // The mesh data taken at the last SetMesh; null when none.
    const SharedMeshData* GetSharedMeshDataForTests() const { return m_MeshData; }
    void SetMaterialCount(int count);
    int GetMaterialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetMaterial(Orvane::Material* material, int index);
    Orvane::Material* GetMaterial(int index) const;
    void SetPopMaterialCount(int count);
    int GetPopMaterialCount() const { return static_cast<int>(m_PopMaterials.size()); }
    void SetPopMaterial(Orvane::Material* material, int index);
    Orvane::Material* GetPopMaterial(int index) const;
    void SetTexture(Texture* texture);
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // The element's own alpha only. What it inherits is tracked under a separate bit,
    // kDirtyInheritedAlpha.
    float GetAlpha() const { return m_Color.a; }
    void SetAlpha(float alpha);
    void SetShouldCull(bool cull);
    bool GetShouldCull() const { return m_Cull; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool GetHasRectClipping() const { return m_ClippingEnabled; }
    void SetHasPopInstruction(bool flag);
    // Read while the canvas walks the hierarchy, so a new value shows in the instruction list only
    // after the next rebuild.
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    bool GetIsMask() const { return false; }
    void SetIsMask(bool) {}
    void Clear();
    int GetRelativeDepth() const;
    int GetAbsoluteDepth() const;
    bool GetHasMoved() const;

    // ---- Used by the canvas ----
    void AttachToCanvas(Canvas* canvas, CanvasRendererInstructionType type);
    void SetParentCanvas(Canvas* canvas);
    // The canvas compares this with itself before it adds the pop instruction, so it must name the
    // canvas that the main instruction went to.
    Canvas* GetCanvas() const { return m_Canvas; }
    void SetNextTransformChangedTriggeredByCanvas() { m_NextTransformChangeByCanvas = true; }
    void SyncDirtyElements();
    void UpdatePotentialMeshCounts();
    void OnTransformChanged(int mask);
    bool OnParentingChanged();
    // Requests two bits at once: 0x080 | 0x800 gives the mask 0x880.
    void OnCanvasGroupChanged() { RequestSync(kDirtyInheritedAlpha | kDirtyContent); }
    void OnCanvasHierarchyChanged();
    uint16_t GetDirtyBits() const { return m_DirtyBits; }
    CanvasHandle& GetMainHandle() { return m_MainHandle; }
    CanvasHandle& GetPopHandle() { return m_PopHandle; }
    int GetPotentialVertexCount() const { return m_PotentialVertexCount; }
    int GetPotentialIndexCount() const { return m_PotentialIndexCount; }

    static void InitializeClass();
    static void CleanupClass() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void RequestSync(uint16_t mask);
    // Takes the array by reference because the main and pop materials have the same type, so
    // either list can be passed.
    bool ResizeMaterialArray(std::vector<PPtr<Orvane::Material>>& materials, int count);
    void StoreMaterial(std::vector<PPtr<Orvane::Material>>& materials, Orvane::Material* material, int index);
    bool IsPixelPerfectCanvas() const;
    void ReleaseMesh();

    ColorRGBAf m_Color;
    SharedMeshData* m_MeshData;
    MinMaxAABB m_MeshBounds;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<PPtr<Orvane::Material>> m_Materials;
    std::vector<PPtr<Orvane::Material>> m_PopMaterials;
    // SetTexture receives a Texture, but the ID, the parameters and the alpha-only flag are what
    // is kept. DoSyncMaterials takes these three values, so it needs no Texture object.
    TextureID m_Texture;
    Vector4f m_TextureParams;
    bool m_AlphaOnlyTexture;
    uint16_t m_DirtyBits;
    bool m_Cull;
    // A flag of its own, so that an empty clip rectangle can be told apart from no clipping.
    bool m_ClippingEnabled;
    Rectf m_ClipRect;
    bool m_HasPopInstruction;
    Canvas* m_Canvas;
    int m_PotentialVertexCount;
    int m_PotentialIndexCount;
    bool m_NextTransformChangeByCanvas;
    // One handle holds a single instruction position and a single event index, so an element with
    // both instructions needs two.
    CanvasHandle m_MainHandle;
    CanvasHandle m_PopHandle;
};

// Takes the instruction and the material list as arguments rather than a renderer, so one function
// can serve a main instruction as well as a pop instruction.
void DoSyncMaterials(UIInstruction& instruction, const std::vector<PPtr<Orvane::Material>>& materials,
                     const std::vector<SubMesh>& subMeshes, TextureID texture, const Vector4f& textureParams,
                     bool alphaOnly);
void DoSyncVertexPtr(UIInstruction& instruction, const std::vector<SubMesh>& subMeshes, SharedMeshData* meshData,
                     const std::vector<PPtr<Orvane::Material>>& materials);
// The nearest canvas on the game object or above it.
Canvas* FindAncestorCanvas(Orvane::GameObject& gameObject);
} // namespace UI

void RegisterClass_CanvasRenderer();
