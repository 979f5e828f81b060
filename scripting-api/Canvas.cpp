#include "scripting-api/Canvas.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Graphics/Transform.h"
#include "scripting-api/Screen.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/StaticEvent.h"

#include <algorithm>
#include <vector>

namespace OrvaneEngine
{
namespace
{
UI::StaticEvent<>& WillRenderCanvasesEvent()
{
    static UI::StaticEvent<> s_Event;
    return s_Event;
}
// The enabled canvases, each held while listed.
std::vector<ScriptRef<Canvas>>& EnabledCanvases()
{
    static std::vector<ScriptRef<Canvas>> s_Canvases;
    return s_Canvases;
}
} // namespace

Canvas* Canvas::ParentCanvas() const
{
    Transform* transform = UI::TransformOf(this);
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
    {
        Canvas* canvas = UI::GetComponent<Canvas>(t->GetGameObject());
        if (canvas != nullptr && UI::IsActiveAndEnabled(canvas))
            return canvas;
    }
    return nullptr;
}

Canvas& Canvas::RootCanvas()
{
    Canvas* root = this;
    for (Canvas* up = ParentCanvas(); up != nullptr; up = up->ParentCanvas())
        root = up;
    return *root;
}

const Canvas& Canvas::RootCanvas() const
{
    return const_cast<Canvas*>(this)->RootCanvas();
}

int Canvas::get_renderMode() const
{
    return RootCanvas().m_RenderMode;
}

void Canvas::set_renderMode(int value)
{
    m_RenderMode = value;
}

bool Canvas::get_isRootCanvas() const
{
    return ParentCanvas() == nullptr;
}

float Canvas::get_scaleFactor() const
{
    return RootCanvas().m_ScaleFactor;
}

void Canvas::set_scaleFactor(float value)
{
    Canvas& root = RootCanvas();
    value = std::max(value, 0.0001f);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    root.UpdateCanvasRectTransform();
    root.SendDimensionsChange();
}

float Canvas::get_referencePixelsPerUnit() const
{
    return RootCanvas().m_ReferencePixelsPerUnit;
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    Canvas& root = RootCanvas();
    value = std::max(value, 0.0001f);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.SendDimensionsChange();
}

void Canvas::SendDimensionsChange()
{
    Transform* transform = UI::TransformOf(this);
    if (transform == nullptr)
        return;
    MessageData data;
    transform->BroadcastMessageAny(kOnRectTransformDimensionsChange, data);
}

void Canvas::add_willRenderCanvases(WillRenderCanvases method, void* target)
{
    WillRenderCanvasesEvent().Add(method, target);
}

void Canvas::remove_willRenderCanvases(WillRenderCanvases method, void* target)
{
    WillRenderCanvasesEvent().Remove(method, target);
}

void Canvas::OnEnable()
{
    EnabledCanvases().push_back(ScriptRef<Canvas>(this));
    UpdateCanvasRectTransform();
}

void Canvas::OnDisable()
{
    std::vector<ScriptRef<Canvas>>& canvases = EnabledCanvases();
    canvases.erase(std::remove_if(canvases.begin(), canvases.end(),
                                  [this](const ScriptRef<Canvas>& c) { return c.Get() == this; }),
                   canvases.end());
}

void Canvas::UpdateCanvasRectTransform()
{
    auto* rect = dynamic_cast<::UI::RectTransform*>(UI::TransformOf(this));
    if (rect == nullptr || m_RenderMode != ScreenSpaceOverlay || !get_isRootCanvas())
        return;
    const float w = static_cast<float>(Screen::get_width());
    const float h = static_cast<float>(Screen::get_height());
    const float s = m_ScaleFactor;
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    const Vector3f scale(s, s, 1.0f);
    if (rect->GetLocalScale() != scale)
        rect->SetLocalScale(scale);
    const Vector2f sizeDelta(w / s, h / s);
    if (sizeDelta != rect->GetSizeDelta())
        rect->SetSizeDelta(sizeDelta);
    rect->SetAnchoredPosition(Vector2f(w * 0.5f, h * 0.5f));
}

void Canvas::SendWillRenderCanvases()
{
    {
        // A snapshot: a canvas may be disabled by what its rectangle's change sets off.
        UI::PooledList<ScriptRef<Canvas>> canvases;
        canvases->assign(EnabledCanvases().begin(), EnabledCanvases().end());
        for (const ScriptRef<Canvas>& canvas : *canvases)
            if (UI::NativeOf(canvas.Get()) != nullptr)
                canvas->UpdateCanvasRectTransform();
    }
    WillRenderCanvasesEvent().Invoke();
}

void Canvas::ResetForTests()
{
    WillRenderCanvasesEvent().Clear();
    EnabledCanvases().clear();
}

MonoClass* Canvas::Register()
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* existing = mono_class_from_name(image, "OrvaneEngine", "Canvas");
    ManagedClassBuilder builder =
        existing != nullptr ? ManagedClassBuilder(existing) : ManagedClassBuilder(image, "OrvaneEngine", "Canvas");
    builder.Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour"))
        .CppType<Canvas>()
        .Method<&Canvas::OnEnable>("OnEnable")
        .Method<&Canvas::OnDisable>("OnDisable")
        .Method<&Canvas::SendWillRenderCanvases>("SendWillRenderCanvases",
                                                 METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
    return builder;
}
} // namespace OrvaneEngine
