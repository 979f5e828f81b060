/*
 * Keeps canvases linked into a tree that follows the transform hierarchy, and sizes root canvases
 * to the screen or to a camera. An added canvas that is a root or overrides sorting belongs in the
 * canvas manager's list; any other nested one belongs in its parent's m_NestedCanvases, and code
 * that changes either condition must move it. Hierarchy and transform messages end in
 * SyncTransformParent, which looks for the parent again. Render mode, camera and scale factor are
 * held by the root, so their setters write there from any canvas of the tree. Most changes end by
 * marking order or geometry dirty.
 */
#include "Runtime/UI/Canvas.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>

namespace UI
{
ORVANE_IMPLEMENT_OBJECT(Canvas, true)

namespace
{
Orvane::Material* s_DefaultUIMaterial = nullptr;

// The receiver is cast without a check, which holds because InitializeClass registers this handler
// for the canvas class ID. The integer in the message is the mask of transform changes.
void CanvasTransformChangedCallback(void* receiver, int, MessageData& data)
{
    static_cast<Canvas*>(receiver)->OnTransformChanged(data.GetInt());
}

void CanvasHierarchyChangedCallback(void* receiver, int, MessageData&)
{
    static_cast<Canvas*>(receiver)->CanvasHierarchyChanged();
}

// Registered for resets of the graphics device's dynamic resources: each canvas frees its batches
// and is marked dirty.
void UnloadAllCanvasesFromGfxDevice()
{
    dynamic_array<Object*> canvases(kMemTempAlloc);
    Object::FindObjectsOfType(Canvas::kClassID, canvases, false);
    for (Object* object : canvases)
        static_cast<Canvas*>(object)->UnloadFromGfxDevice();
}

// The nearest canvas on the game object's parent or above; null at the top.
Canvas* FindCanvasAbove(Orvane::GameObject& gameObject)
{
    // Starting at the parent keeps a canvas from finding itself as its own ancestor.
    Transform* parent = gameObject.GetComponentTransform().GetParent();
    if (parent == nullptr)
        return nullptr;
    return FindAncestorCanvas(parent->GetGameObject());
}

// An exact comparison by component: q and -q count as different although they are the same
// rotation. The cost is one extra write and notification, never a missed change.
bool QuaternionDiffers(const Quaternionf& a, const Quaternionf& b)
{
    return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w;
}
} // namespace

Orvane::Material* GetDefaultUIMaterial()
{
    if (s_DefaultUIMaterial == nullptr || Object::IDToPointer(s_DefaultUIMaterial->GetInstanceID()) == nullptr)
    {
        // The registry's "UI/Default"; without one (or without that shader) the default shader,
        // which draws what cannot be drawn otherwise.
        Shader* shader = GetScriptMapperPtr() != nullptr ? GetScriptMapper().FindShader("UI/Default") : nullptr;
        if (shader == nullptr)
            shader = Shader::GetDefault();
        // With no shader at all the material is still created, just without one, so null comes
        // back only when the creation itself fails.
        s_DefaultUIMaterial = shader != nullptr ? Orvane::Material::CreateMaterial(*shader, 61)
                                                : Orvane::Material::CreateWithoutShader(61);
        if (s_DefaultUIMaterial == nullptr)
            return nullptr;
        s_DefaultUIMaterial->SetName("Default UI Material");
    }
    return s_DefaultUIMaterial;
}

// Forgets the pointer without destroying the material; the next GetDefaultUIMaterial creates a new
// one. CleanupClass uses it too.
void ResetDefaultUIMaterialForTests()
{
    s_DefaultUIMaterial = nullptr;
}

Canvas::Canvas(MemLabelIdentifier label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_RenderMode(kRenderWorldSpace), m_ParentCanvas(nullptr), m_NestedOrder(-1.0f),
      m_ScaleFactor(1.0f), m_ReferencePixelsPerUnit(100.0f), m_PixelPerfect(false), m_OverridePixelPerfect(false),
      m_ReceivesEvents(true), m_PlaneDistance(100.0f), m_SortingLayerID(0), m_SortingOrder(0), m_TargetDisplay(0),
      m_OverrideSorting(false), m_BoundsDirty(true), m_RectTransformDirty(false), m_SortingBucketNormalizedSize(0.0f),
      m_CachedSortingLayerValue(0)
{
    // The canvas data refers to this object's own batches, so it must not be used after the canvas
    // is gone.
    m_CanvasData.batches = &m_Batches;
}

Canvas::~Canvas()
{
    // MainThreadCleanup has normally destroyed the batches already, so Destroy has to tolerate a
    // second call.
    m_Batches.Destroy();
}

// ---- Derived settings ----

Canvas& Canvas::GetRootCanvas()
{
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr)
        c = c->m_ParentCanvas;
    return *c;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

// Stops at the first canvas that overrides sorting, where GetRootCanvas goes on to the top. With C
// inside B inside A and the override set on B, the sorting root of C is B while its root is A.
Canvas& Canvas::GetSortingRoot()
{
    Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && !c->m_OverrideSorting)
        c = c->m_ParentCanvas;
    return *c;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

// Returns the mode in effect, not the stored one: camera mode without a live camera counts as
// overlay. Callers rely on this and use GetCamera() without a null test once they have seen
// kRenderCamera. The stored mode stays, so camera mode takes effect again when a camera is set.
int Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderCamera && static_cast<Camera*>(root.m_Camera) == nullptr)
        return kRenderOverlay;
    return root.m_RenderMode;
}

void Canvas::SetRenderMode(int mode)
{
    Canvas& root = GetRootCanvas();
    // Compares with the stored mode, so choosing overlay on a camera canvas that has lost its
    // camera is still a change.
    if (root.m_RenderMode == mode)
        return;
    root.m_RenderMode = mode;
    root.UpdateCanvasRectTransform(true);
}

Camera* Canvas::GetCamera() const
{
    return GetRootCanvas().m_Camera;
}

void Canvas::SetCamera(Camera* camera)
{
    Canvas& root = GetRootCanvas();
    if (root.m_Camera != PPtr<Camera>(camera))
        root.m_Camera = camera;
}

Rectf Canvas::GetPixelRect() const
{
    if (GetRenderMode() == kRenderCamera)
        return GetCamera()->GetCameraRect(true);
    ScreenManager& screen = GetScreenManager();
    return Rectf(0, 0, static_cast<float>(screen.GetWidth()), static_cast<float>(screen.GetHeight()));
}

void Canvas::BroadcastDown(const MessageIdentifier& message)
{
    // Setters may run on a canvas that has no game object or transform yet; there is then nobody
    // to tell.
    Orvane::GameObject* go = GetGameObjectPtr();
    if (go == nullptr || go->QueryComponentTransform() == nullptr)
        return;
    MessageData data;
    go->GetComponentTransform().BroadcastMessageAny(message, data);
}

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    // UpdateCanvasRectTransform divides by the scale factor, so zero and negative values are
    // raised to 0.0001. Clamping before the comparison makes a repeated 0 a no-op.
    value = std::max(value, 0.0001f);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    // The rect takes its new size before the message goes out, so receivers already read the new
    // dimensions.
    root.UpdateCanvasRectTransform(true);
    root.BroadcastDown(kOnRectTransformDimensionsChange);
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    value = std::max(value, 0.0001f);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.BroadcastDown(kOnRectTransformDimensionsChange);
}

// The nearest canvas that overrides the flag decides, or else the root. A value set on a nested
// canvas without the override is stored but not returned here.
bool Canvas::GetPixelPerfect() const
{
    const Canvas* c = this;
    while (c->m_ParentCanvas != nullptr && !c->m_OverridePixelPerfect)
        c = c->m_ParentCanvas;
    return c->m_PixelPerfect;
}

void Canvas::SetPixelPerfect(bool value)
{
    if (value == m_PixelPerfect)
        return;
    m_PixelPerfect = value;
    BroadcastDown(kOnRectTransformDimensionsChange);
}

void Canvas::SetPlaneDistance(float distance)
{
    // A nested canvas just stores the distance: the sizing and alignment code reads it from root
    // canvases alone.
    m_PlaneDistance = distance;
    if (!IsRootCanvas())
        return;
    if (GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().SortList();
    MarkOrderAndGeometryDirty();
}

int Canvas::GetRenderOrder() const
{
    return GetCanvasManager().GetRenderOrder(this);
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root has no parent list to move to or from, so the override is meaningful for nested
    // canvases only. The early return on an equal value also prevents a second entry in either
    // list.
    if (IsRootCanvas() || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    if (!value)
    {
        // m_ParentCanvas stays as it is: overriding sorting changes which list holds the canvas,
        // not its place in the tree.
        m_ParentCanvas->AddNestedCanvas(this);
        GetCanvasManager().RemoveCanvas(this);
    }
    else
    {
        m_ParentCanvas->RemoveNestedCanvas(this);
        GetCanvasManager().AddCanvas(this);
    }
    BroadcastDown(kCanvasHierarchyChanged);
    RefreshRootWorldToLocal();
    MarkOrderAndGeometryDirty();
}

void Canvas::SetSortingOrder(int order)
{
    // A nested canvas without the override is drawn in its parent's order, so a sorting order of
    // its own is ignored.
    if (!IsRootCanvas() && !m_OverrideSorting)
        return;
    // The order is held in 16 bits, so callers must stay within -32768 to 32767.
    m_SortingOrder = static_cast<int16_t>(order);
    if (GetRenderMode() == kRenderOverlay && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().SortList();
}

void Canvas::SetTargetDisplay(int display)
{
    if (GetRenderMode() != kRenderOverlay || !IsRootCanvas())
        return;
    if (display != m_TargetDisplay)
        m_TargetDisplay = static_cast<int8_t>(display);
}

// Zero stands for "not set" and reads back as 0.1, so setting 0 restores the default.
float Canvas::GetSortingBucketNormalizedSize() const
{
    const float size = GetRootCanvas().m_SortingBucketNormalizedSize;
    return size == 0.0f ? 0.1f : size;
}

void Canvas::SetSortingBucketNormalizedSize(float value)
{
    if (!IsRootCanvas())
        return;
    value = ClampUIAlpha(value);
    if (value == m_SortingBucketNormalizedSize)
        return;
    m_SortingBucketNormalizedSize = value;
    MarkOrderAndGeometryDirty();
}

// The layer's unique ID is what gets saved; the value looked up from it is a cached copy. It must
// be refreshed whenever the ID changes or is loaded.
void Canvas::RefreshCachedSortingLayerValue()
{
    m_CachedSortingLayerValue =
        static_cast<int16_t>(GetTagManager().GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)));
}

void Canvas::SetSortingLayerID(int id)
{
    if (GetRenderMode() == kRenderOverlay || (!IsRootCanvas() && !m_OverrideSorting))
        return;
    // An unknown ID turns into 0 before the comparison, so passing one to a canvas already on
    // layer 0 does nothing.
    if (!GetTagManager().IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RefreshCachedSortingLayerValue();
}

std::string Canvas::GetSortingLayerName() const
{
    return GetTagManager().GetSortingLayerNameFromUniqueID(static_cast<uint32_t>(m_SortingLayerID));
}

void Canvas::SetSortingLayerName(const std::string& name)
{
    SetSortingLayerID(static_cast<int>(GetTagManager().GetSortingLayerUniqueIDFromName(name)));
}

Matrix4x4f Canvas::GetRootLocalToWorldMatrix() const
{
    return GetRootCanvas().GetGameObject().GetComponentTransform().GetLocalToWorldMatrix();
}

Matrix4x4f Canvas::GetRootWorldToLocalMatrix() const
{
    return GetRootCanvas().GetGameObject().GetComponentTransform().GetWorldToLocalMatrix();
}

// Splits the way to the top at each canvas. For C inside B inside A, A is worked out first with a
// start value of 1 and no stop; B then starts from A's alpha and stops at A's transform, and C
// does the same with B.
float Canvas::CalculateCanvasAlpha() const
{
    float parentAlpha = 1.0f;
    const Transform* stop = nullptr;
    if (m_ParentCanvas != nullptr)
    {
        parentAlpha = m_ParentCanvas->CalculateCanvasAlpha();
        stop = &m_ParentCanvas->GetGameObject().GetComponentTransform();
    }
    return CalculateNestedAlpha(&GetGameObject().GetComponentTransform(), stop, parentAlpha);
}

// ---- Nested canvases ----

void Canvas::AddNestedCanvas(Canvas* canvas)
{
    // Neither checks for duplicates nor sets m_ParentCanvas: the caller must know the canvas is
    // not listed here and must keep the parent pointer in step.
    m_NestedCanvases.push_back(canvas);
    MarkDirty(kCanvasOrderDirty);
}

void Canvas::RemoveNestedCanvas(Canvas* canvas)
{
    // A canvas that is not listed is accepted, and its dirty renderers are still dropped from the
    // manager.
    auto it = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), canvas);
    if (it != m_NestedCanvases.end())
    {
        m_NestedCanvases.erase(it);
        MarkDirty(kCanvasOrderDirty);
    }
    if (GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().RemoveAllDirtyRenderers(canvas);
}

// Reaches the canvases in the nested lists, level by level. One that overrides sorting is in the
// manager's list instead, so it and those below it are passed over.
void Canvas::MarkAllNestedCanvasesDirty()
{
    for (Canvas* nested : m_NestedCanvases)
    {
        nested->MarkDirty(kCanvasOrderDirty);
        nested->MarkAllNestedCanvasesDirty();
    }
}

// ---- Hierarchy ----

void Canvas::SetBoundsDirtyUpChain()
{
    for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
        c->m_BoundsDirty = true;
}

void Canvas::SyncTransformParent()
{
    Canvas* found = FindCanvasAbove(GetGameObject());
    // A canvas that is not added cannot be a parent, so the search continues above it. With C
    // under a disabled B under an enabled A, C attaches to A.
    while (found != nullptr && !found->IsAddedToManager())
        found = FindCanvasAbove(found->GetGameObject());
    if (found == m_ParentCanvas)
        return;
    Canvas* old = m_ParentCanvas;
    // Both the chain that loses this canvas and the chain that gains it have bounds to recompute.
    // The old one must be walked while its pointer is still at hand.
    if (old != nullptr)
    {
        m_BoundsDirty = true;
        old->SetBoundsDirtyUpChain();
    }
    if (found != nullptr)
        found->SetBoundsDirtyUpChain();
    // The old parent tells which list holds the canvas now, the new one which list it goes to.
    // Removing first keeps it from being in two lists; one that overrides sorting leaves the
    // manager's list and enters it again.
    if (old == nullptr || m_OverrideSorting)
        GetCanvasManager().RemoveCanvas(this);
    else
        old->RemoveNestedCanvas(this);
    m_ParentCanvas = found;
    if (found == nullptr || m_OverrideSorting)
        GetCanvasManager().AddCanvas(this);
    else
        found->AddNestedCanvas(this);
    RefreshRootWorldToLocal();
    MarkOrderAndGeometryDirty();
}

void Canvas::CanvasHierarchyChanged()
{
    // Marks all canvases even when this one is not added, since a change elsewhere in the
    // hierarchy can alter their order. The parent search needs an added canvas, because the others
    // are in no list.
    if (GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().MarkAllCanvasesDirty();
    if (IsAddedToManager())
        SyncTransformParent();
}

void Canvas::OnTransformChanged(int mask)
{
    if (!IsAddedToManager())
        return;
    // Runs before the sibling check, so that after a move to another parent the new parent canvas
    // gets the order mark.
    if ((mask & kParentingChanged) != 0)
        SyncTransformParent();
    if ((mask & kSiblingOrderChanged) != 0 && m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkDirty(kCanvasOrderDirty);
    // Flag this canvas's renderers: the move comes from the canvas, not from them.
    std::vector<Transform*> stack{&GetGameObject().GetComponentTransform()};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        Orvane::GameObject& go = t->GetGameObject();
        Component* other = go.QueryComponentExactTypeImplementation(kClassID);
        // Another canvas ends the walk on this branch: the renderers below it are not this
        // canvas's.
        if (other != nullptr && other != this)
            continue;
        if (auto* renderer = static_cast<CanvasRenderer*>(go.QueryComponentExactTypeImplementation(222)))
            renderer->SetNextTransformChangedTriggeredByCanvas();
        // Pushing the children from last to first makes the stack hand them out in sibling order.
        for (int i = t->GetChildrenCount() - 1; i >= 0; --i)
            stack.push_back(&t->GetChild(i));
    }
    RefreshRootWorldToLocal();
    MarkOrderAndGeometryDirty();
}

// Null when the game object has a plain transform; CheckConsistency adds a rect transform in that
// case.
RectTransform* Canvas::GetRectTransform() const
{
    Transform* t = GetGameObject().QueryComponentTransform();
    return t != nullptr && t->IsDerivedFrom(kClassRectTransform) ? static_cast<RectTransform*>(t) : nullptr;
}

// Drives anchors, pivot, size and scale of a root canvas in a screen mode so that its rect fills
// the screen or the camera's view. The condition tests the stored mode, the branches inside the
// mode in effect, so a camera canvas without a camera is laid out as an overlay. With align false,
// a camera canvas is resized but not moved.
void Canvas::UpdateCanvasRectTransform(bool align)
{
    RectTransform* rt = GetRectTransform();
    // Only the two screen modes drive the rect. A stored or scripted mode below 0 is neither:
    // it drives nothing, as one above world space does, rather than taking the camera road
    // without a camera.
    if (rt != nullptr && m_RenderMode >= kRenderOverlay && m_RenderMode <= kRenderCamera && m_ParentCanvas == nullptr)
    {
        rt->SetDrivenByObject(this);
        rt->SetAnchorMin(Vector2f(0, 0));
        rt->SetAnchorMax(Vector2f(0, 0));
        rt->SetPivot(Vector2f(0.5f, 0.5f));
        const int mode = GetRenderMode();
        const float s = GetScaleFactor();
        float w = 0, h = 0;
        Vector3f scale(s, s, 1.0f);
        if (mode == kRenderOverlay)
        {
            ScreenManager& screen = GetScreenManager();
            w = static_cast<float>(screen.GetWidth());
            h = static_cast<float>(screen.GetHeight());
        }
        else
        {
            Camera* camera = GetCamera();
            const Rectf r = camera->GetCameraRect(true);
            w = r.width;
            h = r.height;
            float perPixel = 1.0f;
            // A zero or NaN height leaves one world unit per pixel and avoids a division by zero.
            if (h != 0.0f && !std::isnan(h))
            {
                // The height of the view in world units at the plane. An orthographic size of 5
                // gives 10. In perspective the tangent is taken of half the field of view in
                // radians: 90 degrees at distance 100 gives 2 * 100 * tan(45 degrees) = 200.
                const float worldHeight =
                    camera->GetOrthographic()
                        ? 2.0f * camera->GetOrthographicSize()
                        : 2.0f * m_PlaneDistance *
                              std::tan((camera->GetFov() * 0.5f / 360.0f) * 2.0f * 3.14159265358979323846f);
                perPixel = worldHeight / h;
            }
            // A view 10 units high over 1000 pixels gives 0.01 units per pixel. At scale factor 2
            // the canvas is 500 high with scale 0.02, which again spans 10 units.
            scale = Vector3f(perPixel * s, perPixel * s, perPixel * s);
        }
        // Size times scale must give back the pixels: 1920 x 1080 at scale factor 2 gives a rect
        // of 960 x 540, drawn at scale 2.
        const Vector2f sizeDelta(w / s, h / s);
        if (sizeDelta.x != rt->GetSizeDelta().x || sizeDelta.y != rt->GetSizeDelta().y)
            rt->SetSizeDelta(sizeDelta);
        // Scale, rotation and alignment are written without notification and collected here, so
        // that listeners get one message with all the bits, and none when nothing changed.
        int mask = 0;
        const Vector3f& current = rt->GetLocalScale();
        if (current.x != scale.x || current.y != scale.y || current.z != scale.z)
        {
            rt->SetLocalScaleOnCompareWithoutNotification(scale);
            rt->RecalculateTransformType();
            mask = kScaleChanged;
        }
        if (mode == kRenderOverlay)
        {
            // With the anchors at 0 and the pivot in the middle, half the screen size puts the
            // lower left corner on the anchor point: 960, 540 for a 1920 x 1080 screen.
            rt->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
            if (QuaternionDiffers(rt->GetLocalRotation(), Quaternionf(0, 0, 0, 1)))
            {
                rt->SetLocalRotationOnCompareWithoutNotification(Quaternionf(0, 0, 0, 1));
                mask |= kRotationChanged;
            }
        }
        else if (align)
        {
            AlignCanvasRectTransformWithCamera(mask);
        }
        if (mask != 0)
            rt->SendTransformChanged(mask);
    }
    else if (rt != nullptr && rt->GetDrivenByObject() == this)
    {
        // Releases the rect when the canvas becomes nested or leaves the screen modes, but only if
        // this canvas is the one driving it.
        rt->SetDrivenByObject(nullptr);
    }
    // Listed canvases have a parent, so for them the call merely releases a rect they drove as
    // roots and passes on to their own nested canvases.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateCanvasRectTransform(true);
}

// Adds bits to the caller's mask instead of sending a message, so UpdateCanvasRectTransform can
// join them with its own.
void Canvas::AlignCanvasRectTransformWithCamera(int& mask)
{
    if (!IsRootCanvas() || GetRenderMode() != kRenderCamera)
        return;
    Transform& rt = GetGameObject().GetComponentTransform();
    Transform& cameraTransform = GetCamera()->GetGameObject().GetComponentTransform();
    // If the camera sits on or below the canvas, moving the canvas would move the camera too, and
    // the target would run away with each update.
    if (IsChildOrSameTransform(cameraTransform, rt))
        return;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform.GetPositionAndRotation(cameraPosition, cameraRotation);
    // The point m_PlaneDistance along the camera's own z axis: an unrotated camera at the origin
    // with distance 100 puts the canvas at (0, 0, 100).
    const Vector3f target = cameraPosition + RotateVectorByQuat(cameraRotation, Vector3f(0, 0, m_PlaneDistance));
    const Vector3f position = rt.GetPosition();
    if (position.x != target.x || position.y != target.y || position.z != target.z)
    {
        rt.SetPositionWithoutNotification(target);
        mask |= kPositionChanged;
    }
    if (QuaternionDiffers(rt.GetRotation(), cameraRotation))
    {
        rt.SetRotationWithoutNotification(cameraRotation);
        mask |= kRotationChanged;
    }
}

// For callers with no mask of their own: sends one message, or none when the canvas is already in
// place.
void Canvas::AlignCanvasRectTransformWithCamera()
{
    int mask = 0;
    AlignCanvasRectTransformWithCamera(mask);
    if (mask != 0)
        GetGameObject().GetComponentTransform().SendTransformChanged(mask);
}

// ---- Life cycle ----

void Canvas::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    MarkOrderAndGeometryDirty();
    if ((mode & 5) != 0 && IsAddedToManager())
    {
        // The rect is flagged here, not driven during loading; the broadcast still tells the
        // objects below that dimensions may change.
        m_RectTransformDirty = true;
        BroadcastDown(kOnRectTransformDimensionsChange);
    }
    // 13 contains both bits of 5, so a mode that passes the test above refreshes the layer value
    // too, and this also happens for a canvas that is not added.
    if ((mode & 13) != 0)
        RefreshCachedSortingLayerValue();
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    m_ScaleFactor = std::max(m_ScaleFactor, 0.001f);
    if (m_ParentCanvas != nullptr && GetCanvasManagerPtr() != nullptr)
    {
        std::vector<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        // Loading writes m_OverrideSorting directly and bypasses SetOverrideSorting, so the flag
        // and the lists can disagree. Comparing with the parent's real list moves the canvas only
        // when it is in the wrong one.
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (!listed && !m_OverrideSorting)
        {
            m_ParentCanvas->AddNestedCanvas(this);
            GetCanvasManager().RemoveCanvas(this);
        }
        else if (listed && m_OverrideSorting)
        {
            m_ParentCanvas->RemoveNestedCanvas(this);
            GetCanvasManager().AddCanvas(this);
        }
    }
    if (GetRenderMode() == kRenderOverlay && GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().SortList();
    // Data saved before the canvas required one may hold a plain transform: the rect
    // transform takes its place (and its values), so the canvas can be driven again.
    if (GetGameObjectPtr() != nullptr && GetRectTransform() == nullptr)
        AddComponent(GetGameObject(), "RectTransform");
    BroadcastDown(kCanvasHierarchyChanged);
    MarkOrderAndGeometryDirty();
}

void Canvas::AddToManager()
{
    // A canvas starts in the manager's list as if it were a root. The broadcast then runs
    // CanvasHierarchyChanged, which moves it to its parent's list if there is a canvas above, and
    // lets canvases below attach to it.
    GetCanvasManager().AddCanvas(this);
    BroadcastDown(kCanvasHierarchyChanged);
    RefreshRootWorldToLocal();
    MarkOrderAndGeometryDirty();
    // The parent was found during the broadcast, so this test has to come after it.
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkOrderAndGeometryDirty();
}

void Canvas::RemoveFromManager()
{
    // m_ParentCanvas decides which list to leave, so it may be cleared only further down.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
        GetCanvasManager().RemoveCanvas(this);
    else
        m_ParentCanvas->RemoveNestedCanvas(this);
    // Nested canvases search for a parent again on this message and pass over this one once it no
    // longer counts as added.
    BroadcastDown(kCanvasHierarchyChanged);
    m_ParentCanvas = nullptr;
    // Batch generation may still be using the data, so it has to finish before the data is
    // destroyed.
    WaitOnBatchGeneration(m_Batches);
    DestroyCanvasData(m_CanvasData);
}

void Canvas::MainThreadCleanup()
{
    // Destruction need not deactivate first; the canvas must not stay listed anywhere.
    Deactivate(Orvane::kWillDestroyGameObjectDeactivate);
    if (GetCanvasManagerPtr() != nullptr)
        GetCanvasManager().RemoveCanvas(this);
    // A canvas still listed here would keep a pointer to a destroyed parent.
    for (Canvas* nested : m_NestedCanvases)
        if (nested->m_ParentCanvas == this)
            nested->m_ParentCanvas = nullptr;
    m_NestedCanvases.clear();
    // The order matters: wait for running batch generation, then clear the data that points at the
    // batches, then free the batches.
    WaitOnBatchGeneration(m_Batches);
    ClearCanvasData(m_CanvasData);
    m_Batches.Destroy();
    m_IntermediateUsers.NotifyAndClear(kImNotifyAssetDeleted);
    Super::MainThreadCleanup();
}

// The canvas remains usable: its batches are gone, and the dirty marks ask for them to be built
// again.
void Canvas::UnloadFromGfxDevice()
{
    m_Batches.Destroy();
    MarkOrderAndGeometryDirty();
}

// Creates the canvas manager, which has to exist before any canvas is added, because AddToManager
// uses it without a null test.
void Canvas::InitializeClass()
{
    Orvane::GameObject::RegisterMessageHandler(kClassID, kCanvasHierarchyChanged, &CanvasHierarchyChangedCallback,
                                               MessageIdentifier::kNoParameter);
    Orvane::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &CanvasTransformChangedCallback,
                                               MessageIdentifier::kInt);
    InitializeCanvasManager();
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Register(&UnloadAllCanvasesFromGfxDevice);
}

void Canvas::CleanupClass()
{
    // Unregistered before anything is torn down, so a device reset can no longer reach canvases
    // through this callback.
    GfxDevice::ResetGfxDeviceDynamicResourcesCallbacks().Unregister(&UnloadAllCanvasesFromGfxDevice);
    CleanupCanvasManager();
    ResetDefaultUIMaterialForTests();
}

// The sequence of fields is the stored layout, so moving or inserting one affects data already
// saved. The parent is not stored, as it is found again from the hierarchy; neither are the scale
// factor and the reference pixels per unit, which a loaded canvas keeps as they were.
template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", 0x800);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
    transfer.Transfer(m_SortingOrder, "m_SortingOrder");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(Canvas)
} // namespace UI

// Hands the class's registration, start-up and cleanup functions to the runtime, which makes
// InitializeClass and CleanupClass a pair: what one registers, the other has to undo.
void RegisterClass_Canvas()
{
    RegisterInitializeClassCallback(UI::Canvas::kClassID, &UI::Canvas::RegisterClass, &UI::Canvas::InitializeClass,
                                    nullptr, &UI::Canvas::CleanupClass);
}
