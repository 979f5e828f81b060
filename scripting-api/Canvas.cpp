/*
 * Forwards a script canvas's properties to the engine canvas on the same game object and raises
 * the event that comes before the canvases draw. The properties ask Native() for the engine canvas
 * at the moment of the call and keep no copy, so without one a read answers a fixed default and a
 * write is dropped. OnEnable finds or adds the engine canvas and switches it on, so on an object
 * that lacks one it has to run before property writes take effect. The willRenderCanvases
 * listeners form a single list shared by all canvases.
 */
#include "scripting-api/Canvas.h"

#include "scripting-api/CameraRef.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Material.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/StaticEvent.h"
#include "scripting-api/UI/UIShaderProperties.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OrvaneEngine
{
namespace
{
// Never destroyed: the canvas update registry, a static made after it, leaves the event when
// it is destroyed at exit.
UI::StaticEvent<>& WillRenderCanvasesEvent()
{
    // Made on the first call, so a listener added from another static's constructor already finds
    // the event.
    static UI::StaticEvent<>& s_Event = *new UI::StaticEvent<>();
    return s_Event;
}
} // namespace

::UI::Canvas* Canvas::Native() const
{
    // Looked up afresh on each call instead of being kept in a field, so an engine canvas that has
    // gone reads as null the next time and leaves no dangling pointer. The lookup matches the
    // exact class, which is what makes the static_cast valid.
    Orvane::GameObject* go = UI::GameObjectOf(this);
    if (go == nullptr)
        return nullptr;
    return static_cast<::UI::Canvas*>(go->QueryComponentExactTypeImplementation(::UI::Canvas::kClassID));
}

Canvas& Canvas::RootCanvas()
{
    ::UI::Canvas* native = Native();
    if (native == nullptr)
        return *this;
    // The way to the root goes through the engine's hierarchy and back to the script component on
    // the root's object. That object can have an engine canvas without a script one, and then this
    // canvas answers for itself.
    Canvas* root = UI::GetComponent<Canvas>(native->GetRootCanvas().GetGameObject());
    return root != nullptr ? *root : *this;
}

const Canvas& Canvas::RootCanvas() const
{
    // The const form reuses the other one, which changes nothing itself, so casting the const away
    // here modifies no object.
    return const_cast<Canvas*>(this)->RootCanvas();
}

int Canvas::get_renderMode() const
{
    ::UI::Canvas* native = Native();
    // The root's own mode is read, so a nested canvas reports the mode it is really drawn in.
    return native != nullptr ? native->GetRootCanvas().GetOwnRenderMode() : ScreenSpaceOverlay;
}

void Canvas::set_renderMode(int value)
{
    // A mode written while there is no engine canvas is not remembered: OnEnable starts the canvas
    // it adds as an overlay.
    if (::UI::Canvas* native = Native())
        native->SetRenderMode(value);
}

bool Canvas::get_isRootCanvas() const
{
    ::UI::Canvas* native = Native();
    // Without an engine canvas the answer is true, in line with RootCanvas(), which then returns
    // this canvas.
    return native == nullptr || native->IsRootCanvas();
}

float Canvas::get_scaleFactor() const
{
    ::UI::Canvas* native = Native();
    // 1 is the neutral scale, so callers that multiply or divide by it need no special case.
    return native != nullptr ? native->GetScaleFactor() : 1.0f;
}

void Canvas::set_scaleFactor(float value)
{
    if (::UI::Canvas* native = Native())
        native->SetScaleFactor(value);
}

float Canvas::get_referencePixelsPerUnit() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetReferencePixelsPerUnit() : 100.0f;
}

void Canvas::set_referencePixelsPerUnit(float value)
{
    if (::UI::Canvas* native = Native())
        native->SetReferencePixelsPerUnit(value);
}

bool Canvas::get_pixelPerfect() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr && native->GetPixelPerfect();
}

void Canvas::set_pixelPerfect(bool value)
{
    if (::UI::Canvas* native = Native())
        native->SetPixelPerfect(value);
}

bool Canvas::get_overrideSorting() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr && native->GetOverrideSorting();
}

void Canvas::set_overrideSorting(bool value)
{
    if (::UI::Canvas* native = Native())
        native->SetOverrideSorting(value);
}

CameraRef Canvas::get_worldCamera() const
{
    ::UI::Canvas* native = Native();
    // Both an absent engine canvas and an engine canvas with no camera arrive here as null, which
    // From turns into an empty handle.
    return CameraRef::From(native != nullptr ? native->GetCamera() : nullptr);
}

void Canvas::set_worldCamera(const CameraRef& value)
{
    // The handle is tested first because Native() returns a reference and cannot express "no
    // camera"; an empty handle clears the engine canvas's camera.
    if (::UI::Canvas* native = Native())
        native->SetCamera(value ? &value.Native() : nullptr);
}

int Canvas::get_sortingOrder() const
{
    ::UI::Canvas* native = Native();
    // The sorting root answers here, while the setter writes to the canvas of this object, so on a
    // nested canvas the value read may differ from the one last written.
    return native != nullptr ? native->GetSortingRootOrder() : 0;
}

void Canvas::set_sortingOrder(int value)
{
    if (::UI::Canvas* native = Native())
        native->SetSortingOrder(value);
}

int Canvas::get_sortingLayerID() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetSortingLayerID() : 0;
}

void Canvas::set_sortingLayerID(int value)
{
    if (::UI::Canvas* native = Native())
        native->SetSortingLayerID(value);
}

int Canvas::get_renderOrder() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetRenderOrder() : 0;
}

Rect Canvas::get_pixelRect() const
{
    ::UI::Canvas* native = Native();
    if (native == nullptr)
        return Rect();
    // The engine rectangle is copied field by field into the script type, so later changes of the
    // canvas do not reach the returned value.
    const Rectf r = native->GetPixelRect();
    return Rect(r.x, r.y, r.width, r.height);
}

bool Canvas::get_overridePixelPerfect() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr && native->GetOverridePixelPerfect();
}

void Canvas::set_overridePixelPerfect(bool value)
{
    if (::UI::Canvas* native = Native())
        native->SetOverridePixelPerfect(value);
}

float Canvas::get_planeDistance() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetPlaneDistance() : 100.0f;
}

void Canvas::set_planeDistance(float value)
{
    if (::UI::Canvas* native = Native())
        native->SetPlaneDistance(value);
}

int Canvas::get_targetDisplay() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetTargetDisplay() : 0;
}

void Canvas::set_targetDisplay(int value)
{
    if (::UI::Canvas* native = Native())
        native->SetTargetDisplay(value);
}

int Canvas::get_sortingGridNormalizedSize() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetSortingGridNormalizedSize() : 0;
}

void Canvas::set_sortingGridNormalizedSize(int value)
{
    if (::UI::Canvas* native = Native())
        native->SetSortingGridNormalizedSize(value);
}

int Canvas::get_cachedSortingLayerValue() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetCachedSortingLayerValue() : 0;
}

std::string Canvas::get_sortingLayerName() const
{
    ::UI::Canvas* native = Native();
    return native != nullptr ? native->GetSortingLayerName() : std::string();
}

void Canvas::set_sortingLayerName(const std::string& value)
{
    if (::UI::Canvas* native = Native())
        native->SetSortingLayerName(value);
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
    // Has to be asked before EngineComponentOf, which adds the missing component: afterwards a new
    // canvas could not be told from a loaded one, and a loaded canvas would lose its render mode.
    const bool existed = Native() != nullptr;
    auto* native = static_cast<::UI::Canvas*>(UI::EngineComponentOf(this, ::UI::Canvas::kClassID, "Canvas"));
    if (native == nullptr)
        return;
    // A script-made canvas starts as a screen overlay, the script face's default; the engine
    // default (world space) is for loaded canvases, which carry their mode.
    if (!existed)
        native->SetRenderMode(::UI::Canvas::kRenderOverlay);
    // Comes after the render mode is set, so a new canvas is never switched on in the engine's
    // default mode by this call.
    native->SetEnabled(true);
}

void Canvas::OnDisable()
{
    // Uses Native() and not EngineComponentOf, so disabling never adds an engine canvas just to
    // switch it off.
    if (::UI::Canvas* native = Native())
        native->SetEnabled(false);
}

// The graphics rebuild here; the engine's canvas manager batches the canvases right after.
void Canvas::SendWillRenderCanvases()
{
    WillRenderCanvasesEvent().Invoke();
}

// The engine's default UI material ("UI/Default"), shared with the canvases' own draws.
Material* Canvas::GetDefaultCanvasMaterial()
{
    return Material::Of(::UI::GetDefaultUIMaterial());
}

void Canvas::ResetForTests()
{
    // The event object itself stays, so references to it remain valid; just its listeners go.
    WillRenderCanvasesEvent().Clear();
}

MonoClass* Canvas::Register()
{
    // MonoBehaviour is looked up by name in the same image, so it has to be registered there
    // before this runs. The explicit attributes make SendWillRenderCanvases a public static
    // method, callable without an instance.
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder builder = ManagedClassBuilder(image, "OrvaneEngine", "Canvas");
    builder.Parent(mono_class_from_name(image, "OrvaneEngine", "MonoBehaviour"))
        .CppType<Canvas>()
        .Method<&Canvas::OnEnable>("OnEnable")
        .Method<&Canvas::OnDisable>("OnDisable")
        .Method<&Canvas::SendWillRenderCanvases>("SendWillRenderCanvases",
                                                 METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
    return builder;
}
} // namespace OrvaneEngine
