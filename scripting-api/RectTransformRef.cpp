/*
 * Carries the layout values of a rectangle transform between scripts and the engine, and builds
 * the edge, corner and size helpers on top of them. The public accessors call the same internal
 * functions that Register binds for scripts, so both routes share one type check. The helpers keep
 * no state of their own: they read the current values, compute, and write back through the
 * setters, which makes the order of reads and writes matter. A single static event holds the
 * listeners for driven values, and the engine reaches it through a static script method.
 */
#include "scripting-api/RectTransformRef.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Graphics/RectTransform.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "scripting-api/Debug.h"
#include "scripting-api/NativeLayout.h"
#include "scripting-api/UI/StaticEvent.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using OrvaneEngine::ObjectRefBase;
using OrvaneEngine::Rect;
using OrvaneEngine::RectTransformRef;
using OrvaneEngine::Vector2;
using Wrapper = OrvaneEngine::Object;

::UI::RectTransform& RectOrRaise(Wrapper* self)
{
    ::Object& native = ObjectRefBase::NativeObjectOrRaise(self);
    // A wrapper can hold another kind of native object, so the cast is checked at run time and a
    // mismatch surfaces as a script exception instead of a mistyped pointer.
    auto* rect = dynamic_cast<::UI::RectTransform*>(&native);
    if (rect == nullptr)
        throw System::InvalidCastException("The transform is not a RectTransform");
    return *rect;
}

void RectTransform_get_rect_Injected(Wrapper* self, Rect& value)
{
    const Rectf r = RectOrRaise(self).GetRect();
    value = Rect(r.x, r.y, r.width, r.height);
}

// Generates one getter and setter pair for each vector property. The function names are pasted
// from NAME, and both the public accessors and Register refer to them, so a renamed property must
// change in all three places.
#define ORVANE_RECT_VECTOR(NAME, GETTER, SETTER)                                                                       \
    void RectTransform_get_##NAME##_Injected(Wrapper* self, Vector2& value)                                            \
    {                                                                                                                  \
        value = OrvaneEngine::ToScript(RectOrRaise(self).GETTER());                                                    \
    }                                                                                                                  \
    void RectTransform_set_##NAME##_Injected(Wrapper* self, const Vector2& value)                                      \
    {                                                                                                                  \
        RectOrRaise(self).SETTER(OrvaneEngine::ToNative(value));                                                       \
    }
ORVANE_RECT_VECTOR(anchorMin, GetAnchorMin, SetAnchorMin)
ORVANE_RECT_VECTOR(anchorMax, GetAnchorMax, SetAnchorMax)
ORVANE_RECT_VECTOR(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
ORVANE_RECT_VECTOR(sizeDelta, GetSizeDelta, SetSizeDelta)
ORVANE_RECT_VECTOR(pivot, GetPivot, SetPivot)
#undef ORVANE_RECT_VECTOR

OrvaneEngine::UI::StaticEvent<const RectTransformRef&>& ReapplyDrivenPropertiesEvent()
{
    // Built on first use, so a listener added during static initialisation of another source file
    // still finds a constructed event.
    static OrvaneEngine::UI::StaticEvent<const RectTransformRef&> s_Event;
    return s_Event;
}

// Called by the engine with the wrapper of the rectangle whose driven values are stale.
void RectTransform_SendReapplyDrivenProperties(MonoObject* driven)
{
    RectTransformRef::SendReapplyDrivenProperties(RectTransformRef(static_cast<Wrapper*>(driven)));
}

// Axis 0 is x and any other value is y, which fits the values of the Axis enum; there is no range
// check.
float AxisValue(const Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
void SetAxisValue(Vector2& v, int axis, float value)
{
    (axis == 0 ? v.x : v.y) = value;
}
} // namespace

namespace OrvaneEngine
{
RectTransformRef RectTransformRef::From(const ObjectRefBase& handle)
{
    if (!handle)
        return RectTransformRef();
    auto* native = static_cast<::Object*>(handle.GetCachedPtr());
    // A null pointer also fails this cast, so a handle whose native object is gone yields an empty
    // result here, not an exception.
    if (dynamic_cast<::UI::RectTransform*>(native) == nullptr)
        return RectTransformRef();
    return RectTransformRef(handle.GetWrapper());
}

Rect RectTransformRef::get_rect() const
{
    Rect value;
    RectTransform_get_rect_Injected(GetWrapper(), value);
    return value;
}

#define ORVANE_RECT_VECTOR_BODY(NAME)                                                                                  \
    Vector2 RectTransformRef::get_##NAME() const                                                                       \
    {                                                                                                                  \
        Vector2 value;                                                                                                 \
        RectTransform_get_##NAME##_Injected(GetWrapper(), value);                                                      \
        return value;                                                                                                  \
    }                                                                                                                  \
    void RectTransformRef::set_##NAME(const Vector2& value) const                                                      \
    {                                                                                                                  \
        RectTransform_set_##NAME##_Injected(GetWrapper(), value);                                                      \
    }
ORVANE_RECT_VECTOR_BODY(anchorMin)
ORVANE_RECT_VECTOR_BODY(anchorMax)
ORVANE_RECT_VECTOR_BODY(anchoredPosition)
ORVANE_RECT_VECTOR_BODY(sizeDelta)
ORVANE_RECT_VECTOR_BODY(pivot)
#undef ORVANE_RECT_VECTOR_BODY

Vector2 RectTransformRef::get_offsetMin() const
{
    // Finds the minimum corner relative to the anchor reference point by stepping back from the
    // pivot. With position 10, size delta 100 and pivot 0.5 on one axis, the result is 10 - 50 =
    // -40.
    const Vector2 size = get_sizeDelta();
    const Vector2 pivot = get_pivot();
    const Vector2 position = get_anchoredPosition();
    return Vector2(position.x - size.x * pivot.x, position.y - size.y * pivot.y);
}

void RectTransformRef::set_offsetMin(const Vector2& value) const
{
    // The shift has to be taken before either setter runs, since get_offsetMin depends on both
    // values written below. The maximum corner stays put: from position 10, size delta 100, pivot
    // 0.5, moving the minimum from -40 to -20 gives size delta 80 and position 20, and the maximum
    // is still 60.
    const Vector2 offset = value - get_offsetMin();
    const Vector2 pivot = get_pivot();
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2(offset.x * (1.0f - pivot.x), offset.y * (1.0f - pivot.y)));
}

Vector2 RectTransformRef::get_offsetMax() const
{
    // The remaining share of the size, 1 - pivot, lies beyond the pivot: position 10, size delta
    // 100 and pivot 0.5 give 10 + 50 = 60.
    const Vector2 size = get_sizeDelta();
    const Vector2 pivot = get_pivot();
    const Vector2 position = get_anchoredPosition();
    return Vector2(position.x + size.x * (1.0f - pivot.x), position.y + size.y * (1.0f - pivot.y));
}

void RectTransformRef::set_offsetMax(const Vector2& value) const
{
    // Mirror of set_offsetMin, holding the minimum corner. With the same start values, moving the
    // maximum from 60 to 80 gives size delta 120 and position 20, so the minimum remains 20 - 60 =
    // -40.
    const Vector2 offset = value - get_offsetMax();
    const Vector2 pivot = get_pivot();
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2(offset.x * pivot.x, offset.y * pivot.y));
}

void RectTransformRef::GetLocalCorners(Vector3 (&corners)[4]) const
{
    // The corners come out in a fixed order, starting at the minimum corner and going up the left
    // side first. They lie at z 0 because the rectangle is flat in its own space.
    const Rect r = get_rect();
    const float x0 = r.get_x(), y0 = r.get_y(), x1 = r.get_xMax(), y1 = r.get_yMax();
    corners[0] = Vector3(x0, y0, 0.0f);
    corners[1] = Vector3(x0, y1, 0.0f);
    corners[2] = Vector3(x1, y1, 0.0f);
    corners[3] = Vector3(x1, y0, 0.0f);
}

void RectTransformRef::GetWorldCorners(Vector3 (&corners)[4]) const
{
    // Each corner is transformed on its own, so a rotated rectangle keeps its true corners and is
    // not reduced to an axis-aligned box.
    GetLocalCorners(corners);
    for (Vector3& corner : corners)
        corner = TransformPoint(corner);
}

Vector2 RectTransformRef::ParentSize() const
{
    return GetParentSize();
}

Vector2 RectTransformRef::GetParentSize() const
{
    // From returns an empty handle both for a missing parent and for one that is a plain
    // transform, so the two cases share the zero size.
    RectTransformRef parent = From(get_parent());
    return parent ? parent.get_rect().get_size() : Vector2(0.0f, 0.0f);
}

Vector3 RectTransformRef::get_anchoredPosition3D() const
{
    const Vector2 position = get_anchoredPosition();
    return Vector3(position.x, position.y, get_localPosition().z);
}

void RectTransformRef::set_anchoredPosition3D(const Vector3& value) const
{
    // The local position is read only after the anchored position is set. Read earlier, its old x
    // and y would be written back together with the new z and could undo the move.
    set_anchoredPosition(Vector2(value.x, value.y));
    Vector3 local = get_localPosition();
    local.z = value.z;
    set_localPosition(local);
}

namespace
{
// The script-array forms share their check: a null or short array is left alone.
template<class Fill>
void FillCornerArray(std::vector<Vector3>* corners, const char* method, Fill fill)
{
    if (corners == nullptr || corners->size() < 4)
    {
        Debug::LogError(std::string("Calling ") + method + " with an array that is null or has less than 4 elements.");
        return;
    }
    // Filled on the side and then copied over the first four elements; the vector is never
    // resized.
    Vector3 four[4];
    fill(four);
    std::copy(four, four + 4, corners->begin());
}
} // namespace

void RectTransformRef::GetLocalCorners(std::vector<Vector3>* corners) const
{
    FillCornerArray(corners, "GetLocalCorners", [this](Vector3(&four)[4]) { GetLocalCorners(four); });
}

void RectTransformRef::GetWorldCorners(std::vector<Vector3>* corners) const
{
    FillCornerArray(corners, "GetWorldCorners", [this](Vector3(&four)[4]) { GetWorldCorners(four); });
}

Rect RectTransformRef::GetRectInParentSpace() const
{
    // The offset is the pivot's place measured from the parent's minimum corner, as the parent's
    // own x and y are not added. Take x -50, width 100, pivot 0.5, anchored position 10, size
    // delta 100, anchor 0.5 and a parent 400 wide: the offset is -40 + 50 + 200 = 210, so x
    // becomes 160.
    Rect r = get_rect();
    const Vector2 pivot = get_pivot();
    Vector2 offset = get_offsetMin() + Vector2(pivot.x * r.get_width(), pivot.y * r.get_height());
    if (RectTransformRef parent = From(get_parent()))
    {
        const Vector2 anchorMin = get_anchorMin();
        const Rect p = parent.get_rect();
        offset = offset + Vector2(anchorMin.x * p.get_width(), anchorMin.y * p.get_height());
    }
    r.set_x(r.get_x() + offset.x);
    r.set_y(r.get_y() + offset.y);
    return r;
}

void RectTransformRef::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) const
{
    // Top and bottom edges work on y, left and right on x; the other axis keeps its anchors, size
    // and position.
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    // Each vector is read whole, changed on one component and written back, because the setters
    // take both axes at once.
    Vector2 anchorMin = get_anchorMin();
    SetAxisValue(anchorMin, axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    SetAxisValue(anchorMax, axis, anchor);
    set_anchorMax(anchorMax);
    Vector2 sizeDelta = get_sizeDelta();
    // With both anchors at the same point the parent contributes nothing to the size, so the size
    // delta is the size itself.
    SetAxisValue(sizeDelta, axis, size);
    set_sizeDelta(sizeDelta);
    const float pivot = AxisValue(get_pivot(), axis);
    Vector2 position = get_anchoredPosition();
    // The pivot must land inside the parent, so the sign depends on the edge. Inset 10, size 50
    // and pivot 0.5 give 35 from the left or bottom; from the right or top they give -35, which
    // spans -60 to -10 from that edge.
    SetAxisValue(position, axis, fromEnd ? -inset - size * (1.0f - pivot) : inset + size * pivot);
    set_anchoredPosition(position);
}

void RectTransformRef::SetSizeWithCurrentAnchors(Axis axis, float size) const
{
    const int i = static_cast<int>(axis);
    // The anchors already provide this share of the parent's size, and the size delta only makes
    // up the rest. For size 300 in a parent of 400 with anchors 0.25 and 0.75, the delta is 300 -
    // 200 = 100. Without a parent rectangle the share is 0 and the delta equals the size.
    const float anchorSpan = AxisValue(get_anchorMax(), i) - AxisValue(get_anchorMin(), i);
    Vector2 sizeDelta = get_sizeDelta();
    SetAxisValue(sizeDelta, i, size - AxisValue(ParentSize(), i) * anchorSpan);
    set_sizeDelta(sizeDelta);
}

void RectTransformRef::add_reapplyDrivenProperties(ReapplyDrivenProperties method, void* target)
{
    ReapplyDrivenPropertiesEvent().Add(method, target);
}

void RectTransformRef::remove_reapplyDrivenProperties(ReapplyDrivenProperties method, void* target)
{
    ReapplyDrivenPropertiesEvent().Remove(method, target);
}

void RectTransformRef::SendReapplyDrivenProperties(const RectTransformRef& driven)
{
    ReapplyDrivenPropertiesEvent().Invoke(driven);
}

// Drops the listeners of the shared static event, which would otherwise carry over from one test
// to the next.
void RectTransformRef::ResetForTests()
{
    ReapplyDrivenPropertiesEvent().Clear();
}

void RectTransformRef::Register()
{
    // The strings are the names that scripts look up, so each must stay paired with the function
    // of the same property and direction.
    InternalCallBinder<Wrapper*>("OrvaneEngine.RectTransform")
        .Instance<&RectTransform_get_rect_Injected>("get_rect_Injected")
        .Instance<&RectTransform_get_anchorMin_Injected>("get_anchorMin_Injected")
        .Instance<&RectTransform_set_anchorMin_Injected>("set_anchorMin_Injected")
        .Instance<&RectTransform_get_anchorMax_Injected>("get_anchorMax_Injected")
        .Instance<&RectTransform_set_anchorMax_Injected>("set_anchorMax_Injected")
        .Instance<&RectTransform_get_anchoredPosition_Injected>("get_anchoredPosition_Injected")
        .Instance<&RectTransform_set_anchoredPosition_Injected>("set_anchoredPosition_Injected")
        .Instance<&RectTransform_get_sizeDelta_Injected>("get_sizeDelta_Injected")
        .Instance<&RectTransform_set_sizeDelta_Injected>("set_sizeDelta_Injected")
        .Instance<&RectTransform_get_pivot_Injected>("get_pivot_Injected")
        .Instance<&RectTransform_set_pivot_Injected>("set_pivot_Injected");
    // When the class lookup finds nothing, only this method is skipped; the internal calls above
    // are bound either way.
    if (MonoClass* klass =
            mono_class_from_name(mono_orvane_register_image("OrvaneEngine.dll"), "OrvaneEngine", "RectTransform"))
        ManagedClassBuilder(klass).Method<&RectTransform_SendReapplyDrivenProperties>(
            "SendReapplyDrivenProperties", METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC);
}
} // namespace OrvaneEngine
