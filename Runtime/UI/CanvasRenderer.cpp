/*
 * Holds what one UI element shows and copies it into the draw instructions of its canvas. Most
 * setters store a value and call RequestSync, which collects dirty bits and queues the renderer
 * with the CanvasManager; SyncDirtyElements later writes the marked parts into the main
 * instruction and, if there is one, the pop instruction. Changes of parent or sibling order mark
 * canvases order-dirty instead. AttachToCanvas ties the handles to a canvas, and a sync before
 * that has nowhere to write and returns.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

namespace UI
{
ORVANE_IMPLEMENT_OBJECT(CanvasRenderer, true)

namespace
{
const char* const kMaterialIndexError = "Failed setting material. Index is out of bounds.";

void CanvasRendererTransformChangedCallback(void* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data.GetInt());
}

void CanvasRendererGroupChangedCallback(void* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void CanvasRendererHierarchyChangedCallback(void* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// Marks each canvas above order-dirty, stopping after the first one whose list is not empty.
void MarkAncestorCanvasesOrderDirty(Canvas* canvas)
{
    for (Canvas* c = canvas; c != nullptr; c = c->GetParentCanvas())
    {
        c->MarkDirty(kCanvasOrderDirty);
        if (!c->GetCanvasData().instructions.empty())
            return;
    }
}
} // namespace

Canvas* FindAncestorCanvas(Orvane::GameObject& gameObject)
{
    // Starts at the object itself, so a canvas on the same object wins over one higher up. Whether
    // the canvas is enabled plays no part.
    for (Transform* t = gameObject.QueryComponentTransform(); t != nullptr; t = t->GetParent())
    {
        Orvane::GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        if (auto* canvas = static_cast<Canvas*>(go->QueryComponentExactTypeImplementation(Canvas::kClassID)))
            return canvas;
    }
    return nullptr;
}

CanvasRenderer::CanvasRenderer(MemLabelIdentifier label, ObjectCreationMode mode)
    : Orvane::Component(label, mode), m_Color(1, 1, 1, 1), m_MeshData(nullptr), m_TextureParams(0, 0, 0, 0),
      m_AlphaOnlyTexture(false), m_DirtyBits(0), m_Cull(false), m_ClippingEnabled(false), m_ClipRect(0, 0, 0, 0),
      m_HasPopInstruction(false), m_Canvas(nullptr), m_PotentialVertexCount(0), m_PotentialIndexCount(0),
      m_NextTransformChangeByCanvas(false)
{
}

CanvasRenderer::~CanvasRenderer()
{
    ReleaseMesh();
}

void CanvasRenderer::ReleaseMesh()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    // Cleared so that a second call releases nothing: MainThreadCleanup gets here through Clear,
    // and the destructor calls again.
    m_MeshData = nullptr;
}

void CanvasRenderer::RequestSync(uint16_t mask)
{
    // The bits are kept even when there is no canvas to queue with, so a value set on a detached
    // renderer is still marked when AttachToCanvas queues it.
    m_DirtyBits = static_cast<uint16_t>(m_DirtyBits | mask);
    if (m_Canvas != nullptr && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().AddDirtyRenderer(m_Canvas, this);
}

// ---- Element state ----

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    ReleaseMesh();
    // Emptied before the null test, so SetMesh(nullptr) leaves no submeshes and the next sync
    // writes a drawn count of 0.
    m_SubMeshes.clear();
    m_MeshBounds.Init();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        m_MeshBounds = MinMaxAABB(mesh->GetLocalAABB());
        if (mesh->GetSubMeshCount() > kMaxUISubMeshes)
        {
            char message[128];
            std::snprintf(message, sizeof(message),
                          "Mesh has more than the %d submeshes. Extra submeshes will be ignored.", kMaxUISubMeshes);
            WarningString(message);
        }
        // Copies the whole list; UpdatePotentialMeshCounts and DoSyncVertexPtr cut it to
        // kMaxUISubMeshes when they read it.
        for (int s = 0; s < mesh->GetSubMeshCount(); ++s)
            m_SubMeshes.push_back(mesh->GetSubMesh(s));
    }
    RequestSync(kDirtyContent | kDirtyVertexPtr | kDirtyBounds | kDirtyWorldRect);
}

// The main and the pop material arrays share their rules.
bool CanvasRenderer::ResizeMaterialArray(std::vector<PPtr<Orvane::Material>>& materials, int count)
{
    // Negative and unchanged counts are ignored and give false. Growing adds null materials: going
    // from 1 to 3 keeps the first and leaves two empty slots.
    if (count < 0 || count == static_cast<int>(materials.size()))
        return false;
    materials.resize(static_cast<size_t>(count));
    RequestSync(kDirtyContent | kDirtyMaterial);
    return true;
}

void CanvasRenderer::StoreMaterial(std::vector<PPtr<Orvane::Material>>& materials, Orvane::Material* material,
                                   int index)
{
    if (index < 0 || index >= static_cast<int>(materials.size()))
    {
        ErrorString(kMaterialIndexError);
        return;
    }
    // Kept as a PPtr so that old and new are compared in the same form; storing the same material
    // again asks for no sync.
    const PPtr<Orvane::Material> previous = materials[static_cast<size_t>(index)];
    materials[static_cast<size_t>(index)] = material;
    if (previous != materials[static_cast<size_t>(index)])
        RequestSync(kDirtyContent | kDirtyMaterial);
}

namespace
{
Orvane::Material* MaterialAt(const std::vector<PPtr<Orvane::Material>>& materials, int index)
{
    // A bad index reads as null without an error, while StoreMaterial logs one.
    if (index < 0 || index >= static_cast<int>(materials.size()))
        return nullptr;
    return materials[static_cast<size_t>(index)];
}
} // namespace

void CanvasRenderer::SetMaterialCount(int count)
{
    ResizeMaterialArray(m_Materials, count);
}

void CanvasRenderer::SetMaterial(Orvane::Material* material, int index)
{
    StoreMaterial(m_Materials, material, index);
}

Orvane::Material* CanvasRenderer::GetMaterial(int index) const
{
    return MaterialAt(m_Materials, index);
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    ResizeMaterialArray(m_PopMaterials, count);
}

void CanvasRenderer::SetPopMaterial(Orvane::Material* material, int index)
{
    StoreMaterial(m_PopMaterials, material, index);
}

Orvane::Material* CanvasRenderer::GetPopMaterial(int index) const
{
    return MaterialAt(m_PopMaterials, index);
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    const TextureID id = texture != nullptr ? texture->GetTextureID() : TextureID();
    // Shaders add (1,1,1,0) to an alpha-only sample (the font atlas), so its glyphs take the
    // vertex colour.
    const Texture2D* texture2D = dynamic_object_cast<Texture2D>(texture);
    const bool alphaOnly = texture2D != nullptr && texture2D->GetDataFormat() == kTexFormatAlpha8;
    // The alpha-only flag is tested beside the ID, so a change of format under the same ID still
    // reaches the instruction.
    const bool changed = !(id == m_Texture) || alphaOnly != m_AlphaOnlyTexture;
    m_Texture = id;
    m_TextureParams = texture != nullptr ? Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                                    static_cast<float>(texture->GetDataWidth()),
                                                    static_cast<float>(texture->GetDataHeight()))
                                         : Vector4f(0, 0, 0, 0);
    m_AlphaOnlyTexture = alphaOnly;
    if (changed)
        RequestSync(kDirtyContent | kDirtyMaterial);
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    // There is no test for an equal colour, so each call asks for a sync; SetAlpha comes through
    // here too.
    RequestSync(kDirtyContent | kDirtyColor);
}

void CanvasRenderer::SetAlpha(float alpha)
{
    ColorRGBAf c = m_Color;
    c.a = alpha;
    SetColor(c);
}

void CanvasRenderer::SetShouldCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    // kDirtyCulling also makes the sync recount the potential vertices, since a culled element
    // counts as none.
    RequestSync(kDirtyContent | kDirtyCulling);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    // The flag is tested with the rect because DisableRectClipping keeps m_ClipRect: enabling
    // again with the same rect must still sync.
    if (m_ClippingEnabled && rect == m_ClipRect)
        return;
    m_ClippingEnabled = true;
    m_ClipRect = rect;
    RequestSync(kDirtyContent | kDirtyClipRect);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_ClippingEnabled)
        return;
    m_ClippingEnabled = false;
    RequestSync(kDirtyContent | kDirtyClipRect);
}

void CanvasRenderer::SetHasPopInstruction(bool flag)
{
    if (flag == m_HasPopInstruction)
        return;
    m_HasPopInstruction = flag;
    // The pop instruction has its own handle and its own place in the list, so the canvas has to
    // rebuild its order; a sync only rewrites instructions that exist.
    if (m_Canvas != nullptr)
        m_Canvas->MarkDirty(kCanvasOrderDirty);
}

// Resets mesh, colour, main materials and texture. Culling, clipping, the pop flag and the pop
// materials keep their values.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBAf(1, 1, 1, 1);
    SetMaterialCount(0);
    SetTexture(nullptr);
    RequestSync(0xC6D);
}

int CanvasRenderer::GetRelativeDepth() const
{
    // Both depths read the main handle, not the pop handle; -1 means the renderer is not attached.
    return m_MainHandle.IsAttached() ? m_MainHandle.instructionIndex : -1;
}

int CanvasRenderer::GetAbsoluteDepth() const
{
    return m_MainHandle.IsAttached() ? m_MainHandle.eventIndex : -1;
}

bool CanvasRenderer::GetHasMoved() const
{
    // Answers from the pending bits, so it turns false once SyncDirtyElements has cleared them.
    return (m_DirtyBits & (kDirtyWorldRect | kDirtyTransform | kDirtyBounds | kDirtySyncWhileInactive)) != 0;
}

// ---- Canvas side ----

void CanvasRenderer::SetParentCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    // The dirty sets are keyed by canvas, so the renderer leaves the old set while m_Canvas still
    // names it. The handles are not touched and may point into the old canvas's data until that
    // canvas rebuilds.
    if (m_Canvas != nullptr && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().RemoveDirtyRenderer(m_Canvas, this);
    m_Canvas = canvas;
}

void CanvasRenderer::AttachToCanvas(Canvas* canvas, CanvasRendererInstructionType type)
{
    if (canvas == nullptr)
        return;
    SetParentCanvas(canvas);
    AddCanvasRendererToCanvas(type == kMainInstruction ? m_MainHandle : m_PopHandle, canvas->GetCanvasData());
    // Counting starts from zero for a canvas whose totals do not hold this renderer yet. With an
    // old count of 4 left here, a mesh of 4 vertices would give a difference of 0 and not be
    // added.
    m_PotentialVertexCount = 0;
    m_PotentialIndexCount = 0;
    RequestSync(0xBFF);
}

void CanvasRenderer::UpdatePotentialMeshCounts()
{
    if (m_Canvas == nullptr)
        return;
    int vertices = 0, indices = 0;
    if (!m_Cull)
    {
        const size_t n = std::min<size_t>(m_SubMeshes.size(), kMaxUISubMeshes);
        for (size_t s = 0; s < n; ++s)
        {
            vertices += static_cast<int>(m_SubMeshes[s].vertexCount);
            indices += static_cast<int>(m_SubMeshes[s].indexCount);
        }
    }
    // The pop instruction draws the same mesh a second time, so a quad of 4 vertices and 6 indices
    // counts as 8 and 12.
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    CanvasData& data = m_Canvas->GetCanvasData();
    if (vertices != m_PotentialVertexCount || indices != m_PotentialIndexCount)
    {
        // The canvas totals move by the difference to what this renderer added last time: going
        // from 4 to 8 vertices adds 4, and culling the element then takes 8 away.
        data.potentialVertexCount += vertices - m_PotentialVertexCount;
        data.potentialIndexCount += indices - m_PotentialIndexCount;
        m_PotentialVertexCount = vertices;
        m_PotentialIndexCount = indices;
    }
}

void DoSyncMaterials(UIInstruction& instruction, const std::vector<PPtr<Orvane::Material>>& materials,
                     const std::vector<SubMesh>& subMeshes, TextureID texture, const Vector4f& textureParams,
                     bool alphaOnly)
{
    const size_t n = std::min<size_t>(materials.size(), kMaxUISubMeshes);
    // Writes all the slots, so materials from a longer earlier list do not stay behind.
    for (size_t i = 0; i < kMaxUISubMeshes; ++i)
        instruction.materials[i] = i < n ? materials[i] : PPtr<Orvane::Material>();
    // A submesh needs a material slot to be drawn: 3 submeshes with 2 materials give 2.
    // DoSyncVertexPtr computes the same count, because either list can change without the other.
    instruction.drawnSubMeshCount = static_cast<int>(std::min(n, subMeshes.size()));
    instruction.texture = texture;
    instruction.textureParams = textureParams;
    instruction.alphaOnlyTexture = alphaOnly;
}

void DoSyncVertexPtr(UIInstruction& instruction, const std::vector<SubMesh>& subMeshes, SharedMeshData* meshData,
                     const std::vector<PPtr<Orvane::Material>>& materials)
{
    // The instruction holds a reference of its own, apart from the renderer's. Old and new data
    // may be the same; the renderer's reference then keeps it alive between this release and the
    // AddRef.
    ReleaseInstructionMeshData(instruction);
    if (meshData != nullptr)
        meshData->AddRef();
    instruction.meshData = meshData;
    const size_t n = std::min<size_t>(subMeshes.size(), kMaxUISubMeshes);
    for (size_t i = 0; i < kMaxUISubMeshes; ++i)
        instruction.subMeshes[i] = i < n ? subMeshes[i] : SubMesh();
    instruction.drawnSubMeshCount = static_cast<int>(std::min(n, materials.size()));
}

void CanvasRenderer::SyncDirtyElements()
{
    // Without a main instruction there is nothing to write to; the bits stay for the sync after
    // attaching.
    if (!m_MainHandle.IsAttached() || m_DirtyBits == 0)
        return;
    // An inactive renderer keeps its bits too, unless kDirtySyncWhileInactive asks for the sync.
    if (!IsActive() && (m_DirtyBits & kDirtySyncWhileInactive) == 0)
        return;
    CanvasData& data = *m_MainHandle.owner;
    // A running generation may still read the instructions, so it has to end before the first
    // write. The pop handle names its own owner, which is waited for as well.
    WaitForCanvasDataGeneration(data);
    if (m_PopHandle.IsAttached())
        WaitForCanvasDataGeneration(*m_PopHandle.owner);
    // A request without kDirtyContent is one such as OnTransformChanged makes when the canvas
    // caused the move. Matrix, world rect and clip rect are then updated without marking the
    // geometry: kDirtyTransform alone leaves geometry false, together with kDirtyContent it gives
    // true. Other bits, such as kDirtyColor, mark it either way.
    const bool canvasTriggered = (m_DirtyBits & kDirtyContent) == 0;
    const uint16_t bits = m_DirtyBits;
    CanvasHandle* handles[2] = {&m_MainHandle, m_PopHandle.IsAttached() ? &m_PopHandle : nullptr};
    const bool regenerateOnMove = !canvasTriggered;

    if ((bits & kDirtyCulling) != 0 || (bits & kDirtyVertexPtr) != 0)
        UpdatePotentialMeshCounts();
    const Matrix4x4f world = GetGameObject().GetComponentTransform().GetLocalToWorldMatrix();
    // Computed once for both instructions and only when asked for, as it walks up the parents. The
    // walk stops at m_Canvas, so a group on the canvas object itself is not included. The 1.0f of
    // the other branch is not written, since the store below tests the same bit.
    const float inheritedAlpha =
        (bits & kDirtyInheritedAlpha) != 0
            ? CalculateNestedAlpha(&GetGameObject().GetComponentTransform(),
                                   m_Canvas != nullptr ? &m_Canvas->GetGameObject().GetComponentTransform() : nullptr,
                                   1.0f)
            : 1.0f;
    for (int h = 0; h < 2; ++h)
    {
        if (handles[h] == nullptr)
            continue;
        CanvasData& owner = *handles[h]->owner;
        UIInstruction& instruction = owner.instructions[static_cast<size_t>(handles[h]->instructionIndex)];
        const std::vector<PPtr<Orvane::Material>>& materials = h == 0 ? m_Materials : m_PopMaterials;
        bool geometry = false;
        if ((bits & kDirtyDepth) != 0)
        {
            instruction.index = handles[h]->instructionIndex;
            geometry = true;
        }
        if ((bits & kDirtyTransform) != 0)
        {
            // Relative to the root canvas, not the world, so the matrix stays the same when root
            // and element move together.
            MultiplyMatrices3x4(owner.rootWorldToLocal, world, instruction.matrix);
            geometry = geometry || regenerateOnMove;
        }
        if ((bits & kDirtyCulling) != 0)
        {
            instruction.cull = m_Cull;
            geometry = true;
        }
        if ((bits & kDirtyVertexPtr) != 0)
        {
            DoSyncVertexPtr(instruction, m_SubMeshes, m_MeshData, materials);
            geometry = true;
        }
        if ((bits & kDirtyBounds) != 0)
        {
            instruction.localBounds = m_MeshBounds;
            geometry = true;
        }
        // DoSyncWorldRect gets nothing but the instruction, so this comes after the matrix and the
        // bounds have been written into it.
        if ((bits & kDirtyWorldRect) != 0)
        {
            DoSyncWorldRect(instruction);
            geometry = geometry || regenerateOnMove;
        }
        if ((bits & kDirtyClipRect) != 0)
        {
            instruction.clippingEnabled = m_ClippingEnabled;
            instruction.clipRect = m_ClipRect;
            geometry = geometry || regenerateOnMove;
        }
        if ((bits & kDirtyColor) != 0)
        {
            instruction.color = m_Color;
            geometry = true;
        }
        if ((bits & kDirtyInheritedAlpha) != 0)
        {
            instruction.inheritedAlpha = inheritedAlpha;
            geometry = true;
        }
        if ((bits & kDirtyMaterial) != 0)
        {
            DoSyncMaterials(instruction, materials, m_SubMeshes, m_Texture, m_TextureParams, m_AlphaOnlyTexture);
            geometry = true;
        }
        if (geometry)
            owner.MarkDirty(kCanvasGeometryDirty);
        // Reported even when the geometry is not marked, so a pure move is still passed on.
        owner.MarkInstructionChanged(handles[h]->instructionIndex);
    }
    m_DirtyBits = 0;
    (void)data;
}

bool CanvasRenderer::IsPixelPerfectCanvas() const
{
    return m_Canvas != nullptr && m_Canvas->GetRenderMode() != Canvas::kRenderWorldSpace && m_Canvas->GetPixelPerfect();
}

void CanvasRenderer::OnTransformChanged(int mask)
{
    if (m_NextTransformChangeByCanvas)
    {
        // The flag holds for one message and is used up even when the short path below is not
        // taken. On a pixel-perfect canvas control goes on to the full request, whose
        // kDirtyContent gets the geometry marked.
        m_NextTransformChangeByCanvas = false;
        if ((mask & kAncestorChanged) != 0 && !IsPixelPerfectCanvas())
        {
            RequestSync(kDirtyWorldRect | kDirtyTransform | kDirtyClipRect);
            return;
        }
    }
    bool sync = true;
    if ((mask & kParentingChanged) != 0)
        sync = OnParentingChanged();
    if ((mask & kSiblingOrderChanged) != 0 && m_MainHandle.IsAttached())
    {
        m_MainHandle.owner->MarkDirty(kCanvasOrderDirty);
        // No request is needed here: the new order attaches the renderer again, and AttachToCanvas
        // makes its own.
        sync = false;
    }
    if ((mask & (kPositionChanged | kRotationChanged | kScaleChanged)) != 0 && IsPixelPerfectCanvas())
    {
        MessageData data;
        GetGameObject().SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
    if (sync)
        RequestSync(kDirtyContent | kDirtyWorldRect | kDirtyTransform | kDirtyClipRect);
}

// Tells OnTransformChanged whether a sync is still wanted: true only if the renderer has neither a
// canvas above it nor a main handle. Otherwise a canvas has been marked for a new order.
bool CanvasRenderer::OnParentingChanged()
{
    Canvas* canvas = FindAncestorCanvas(GetGameObject());
    SetParentCanvas(canvas);
    if (canvas == nullptr)
    {
        if (m_MainHandle.IsAttached())
        {
            m_MainHandle.owner->MarkDirty(kCanvasOrderDirty);
            return false;
        }
        return true;
    }
    canvas->MarkDirty(kCanvasOrderDirty);
    // SetParentCanvas leaves the handle alone, so it can still point into the old canvas, which
    // must rebuild to drop the instruction.
    if (m_MainHandle.IsAttached() && m_MainHandle.owner != &canvas->GetCanvasData())
        m_MainHandle.owner->MarkDirty(kCanvasOrderDirty);
    MarkAncestorCanvasesOrderDirty(canvas->GetParentCanvas());
    return false;
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    // The parent chain is read through m_Canvas, so the marking comes before the pointer is
    // cleared.
    if (m_Canvas != nullptr)
        MarkAncestorCanvasesOrderDirty(m_Canvas->GetParentCanvas());
    SetParentCanvas(nullptr);
}

// ---- Life cycle ----

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Passes over renderers that already have an instruction, and loads whose mode has bit 1 set.
    if (!IsActive() || m_MainHandle.IsAttached() || (mode & 1) != 0)
        return;
    Canvas* canvas = FindAncestorCanvas(GetGameObject());
    SetParentCanvas(canvas);
    if (canvas != nullptr)
    {
        // Waking does not attach the renderer; it marks the canvas, and the new order is what
        // gives it an instruction.
        canvas->MarkDirty(kCanvasOrderDirty);
        MarkAncestorCanvasesOrderDirty(canvas->GetParentCanvas());
    }
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainHandle.IsAttached())
        m_MainHandle.owner->MarkDirty(kCanvasOrderDirty);
}

void CanvasRenderer::WillDestroyComponent()
{
    // Otherwise the manager's set would keep a pointer to a destroyed renderer, and
    // UpdateDirtyRenderers would call it.
    if (m_Canvas != nullptr && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().RemoveDirtyRenderer(m_Canvas, this);
}

void CanvasRenderer::MainThreadCleanup()
{
    if (m_MainHandle.IsAttached())
        RemoveCanvasRendererFromCanvas(m_MainHandle, *m_MainHandle.owner);
    if (m_PopHandle.IsAttached())
        RemoveCanvasRendererFromCanvas(m_PopHandle, *m_PopHandle.owner);
    // Clear goes through RequestSync and so can queue the renderer again, which is why the removal
    // from the dirty set comes after it.
    Clear();
    if (m_Canvas != nullptr && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().RemoveDirtyRenderer(m_Canvas, this);
    Super::MainThreadCleanup();
}

void CanvasRenderer::InitializeClass()
{
    // This message carries the mask of changes as an int, which its callback reads; the other two
    // carry no value.
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &CanvasRendererTransformChangedCallback,
                                               MessageIdentifier::kInt);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kCanvasGroupChanged, &CanvasRendererGroupChangedCallback,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(
        kClassID, kCanvasHierarchyChanged, &CanvasRendererHierarchyChangedCallback, MessageIdentifier::kNoParameter);
}

template<class TransferFunction>
void CanvasRenderer::Transfer(TransferFunction& transfer)
{
    // Only the base state is transferred; mesh, colour, materials and texture have to be set again
    // after loading.
    Super::Transfer(transfer);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(CanvasRenderer)
} // namespace UI

void RegisterClass_CanvasRenderer()
{
    RegisterInitializeClassCallback(UI::CanvasRenderer::kClassID, &UI::CanvasRenderer::RegisterClass,
                                    &UI::CanvasRenderer::InitializeClass, nullptr, &UI::CanvasRenderer::CleanupClass);
}
