#pragma once
// RectTransformRef: a script's handle of a rectangle transform (the script class
// "RectTransform"). The layout values and the rectangle cross into the engine's
// UI::RectTransform through internal calls under "OrvaneEngine.RectTransform::<member>"; the
// edge and size helpers and the world corners are script bodies over them.
#include "scripting-api/Rect.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine
{
class RectTransformRef : public TransformRef
{
public:
    enum class Edge : int
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int
    {
        Horizontal = 0,
        Vertical = 1,
    };

    using TransformRef::TransformRef;
    // The handle when it holds a rectangle transform, else an empty one.
    static RectTransformRef From(const ObjectRefBase& handle);

    Rect get_rect() const;
    Vector2 get_anchorMin() const;
    void set_anchorMin(const Vector2& value) const;
    Vector2 get_anchorMax() const;
    void set_anchorMax(const Vector2& value) const;
    Vector2 get_anchoredPosition() const;
    void set_anchoredPosition(const Vector2& value) const;
    Vector2 get_sizeDelta() const;
    void set_sizeDelta(const Vector2& value) const;
    Vector2 get_pivot() const;
    void set_pivot(const Vector2& value) const;
    Vector2 get_offsetMin() const;
    void set_offsetMin(const Vector2& value) const;
    Vector2 get_offsetMax() const;
    void set_offsetMax(const Vector2& value) const;

    // Bottom-left, top-left, top-right, bottom-right, in world space.
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // Anchors both to the edge on its axis, then sets the inset from that edge and the size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) const;
    // The size delta on the axis that gives the rectangle that size under its anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size) const;

    // ---- reapplyDrivenProperties: raised when the engine asks for driven values again ----
    using ReapplyDrivenProperties = void (*)(void* target, const RectTransformRef& driven);
    // A listener is its method and target; removal matches both.
    static void add_reapplyDrivenProperties(ReapplyDrivenProperties method, void* target);
    static void remove_reapplyDrivenProperties(ReapplyDrivenProperties method, void* target);
    static void SendReapplyDrivenProperties(const RectTransformRef& driven);

    static void Register();
    static void ResetForTests();

private:
    Vector2 ParentSize() const;
};
} // namespace OrvaneEngine
