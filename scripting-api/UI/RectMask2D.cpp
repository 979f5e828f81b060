/*
 * Finds the rectangle shared by this mask and those above it, and applies it to the graphics that
 * have joined. Targets enter and leave through AddClippable and RemoveClippable; PerformClipping
 * first sends them the clip rectangle and then lets each decide whether it is culled. The list of
 * enclosing masks is kept between calls and rebuilt only after m_ParentsDirty is set by a change
 * in the hierarchy or in a mask.
 */
#include "scripting-api/UI/RectMask2D.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Canvas.h"
#include "scripting-api/RectTransformUtility.h"
#include "scripting-api/UI/Clipping.h"
#include "scripting-api/UI/Collections/ResumeIndex.h"
#include "scripting-api/UI/IClippable.h"
#include "scripting-api/UI/MaskUtilities.h"
#include "scripting-api/UI/ScriptComponents.h"

#include <algorithm>

namespace OrvaneEngine::UI
{
RectTransformRef RectMask2D::get_rectTransform() const
{
    return OwnRectTransform(this);
}

bool RectMask2D::TryGetCanvasRect(Rect& out)
{
    PooledList<Canvas*> canvases;
    GetComponentsInParent(TransformOf(this), *canvases);
    if (canvases->empty())
        return false;
    // The list runs from the nearest canvas upwards, so its last entry is the outermost.
    out = m_RectConverter.GetCanvasRect(get_rectTransform(), *canvases->back());
    return true;
}

Rect RectMask2D::get_canvasRect()
{
    Rect r;
    return TryGetCanvasRect(r) ? r : Rect();
}

bool RectMask2D::IsRaycastLocationValid(const Vector2& screenPoint, const MonoObject* eventCamera)
{
    // A disabled mask clips nothing and so must not block raycasts either.
    if (!IsActive())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), screenPoint, eventCamera);
}

void RectMask2D::PerformClipping()
{
    if (m_ParentsDirty)
    {
        PooledList<RectMask2D*> masks;
        MaskUtilities::GetRectMasksForClip(this, *masks);
        // This mask is always first; it is not held, which would keep it alive by itself.
        m_EnclosingMasks.clear();
        for (RectMask2D* mask : *masks)
            if (mask != this)
                m_EnclosingMasks.emplace_back(mask);
        m_ParentsDirty = false;
    }
    // Built anew on each call with this mask in front, so it is never empty. Enclosing masks whose
    // engine object is gone are passed over without waiting for the list to be rebuilt.
    PooledList<RectMask2D*> live;
    live->push_back(this);
    for (const ScriptRef<MonoObject>& mask : m_EnclosingMasks)
        if (NativeOf(mask.Get()) != nullptr)
            live->push_back(static_cast<RectMask2D*>(mask.Get()));
    bool valid = false;
    const Rect clipRect = Clipping::FindCullAndClipWorldRect(*live, valid);
    if (clipRect != m_PushedClipRect || m_TargetsChanged)
    {
        for (IClippable* clippable : m_Clippables)
            clippable->SetClipRect(clipRect, valid);
        m_PushedClipRect = clipRect;
        m_PushedClipValid = valid;
    }
    // A target's cull listener may make targets leave or join.
    for (size_t i = 0; i < m_Clippables.size();)
    {
        IClippable* clippable = m_Clippables[i];
        clippable->Cull(m_PushedClipRect, m_PushedClipValid);
        // A plain increment could miss a target. With targets A, B and C, if A leaves during its
        // own Cull, B moves to index 0 and index 1 would already be C.
        i = ResumeIndex(m_Clippables, i, clippable);
    }
}

void RectMask2D::AddClippable(IClippable* clippable)
{
    if (clippable == nullptr)
        return;
    // Targets may join repeatedly, as a graphic does whenever it looks up its mask again; a double
    // entry would be clipped and culled twice.
    if (std::find(m_Clippables.begin(), m_Clippables.end(), clippable) == m_Clippables.end())
        m_Clippables.push_back(clippable);
    m_TargetsChanged = true;
}

void RectMask2D::RemoveClippable(IClippable* clippable)
{
    if (clippable == nullptr)
        return;
    // Done even for a target that is not in the list, which OnDisable relies on.
    clippable->SetClipRect(Rect(), false);
    m_Clippables.erase(std::remove(m_Clippables.begin(), m_Clippables.end(), clippable), m_Clippables.end());
    m_TargetsChanged = true;
}

void RectMask2D::OnEnable()
{
    m_ParentsDirty = true;
    ClipperRegistry::Register(this);
    MaskUtilities::Notify2DMaskStateChanged(this);
}

void RectMask2D::OnDisable()
{
    // The targets are dropped here with their clipping still on. The notification below makes them
    // look for a mask again, and a graphic that moves away from this one calls RemoveClippable,
    // which switches its clipping off.
    m_Clippables.clear();
    m_EnclosingMasks.clear();
    ClipperRegistry::Unregister(this);
    MaskUtilities::Notify2DMaskStateChanged(this);
}

MonoClass* RectMask2D::Register(MonoClass* uiBehaviour)
{
    return ManagedClassBuilder(mono_orvane_register_image("OrvaneEngine.UI.dll"), "OrvaneEngine.UI", "RectMask2D")
        .Parent(uiBehaviour)
        .CppType<RectMask2D>();
}
} // namespace OrvaneEngine::UI
