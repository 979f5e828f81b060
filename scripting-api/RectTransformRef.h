#pragma once
// RectTransformRef: a script's handle of a rectangle transform (the script class
// "RectTransform"). The layout values and the rectangle cross into the engine's
// UI::RectTransform through internal calls under "OrvaneEngine.RectTransform::<member>"; the
// edge and size helpers and the world corners are script bodies over them.
#include "scripting-api/Rect.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"

#include <vector>

namespace OrvaneEngine
{
// Which properties of a rectangle transform another object drives; a bit set, 0 for none.
enum class DrivenTransformProperties : int
{
    None = 0,
};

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

    // x and y of the anchored position, z of the local position.
    Vector3 get_anchoredPosition3D() const;
    void set_anchoredPosition3D(const Vector3& value) const;
    // Driven properties are not tracked: null and None whatever was written.
    ObjectRef<> get_drivenByObject() const { return ObjectRef<>(); }
    void set_drivenByObject(const ObjectRefBase&) const {}
    DrivenTransformProperties get_drivenProperties() const { return DrivenTransformProperties::None; }
    void set_drivenProperties(DrivenTransformProperties) const {}

    // Bottom-left, top-left, top-right, bottom-right, in world space.
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // The script-array forms: a null array or one of fewer than four elements logs an error and
    // is left alone; elements past the fourth are not touched.
    void GetLocalCorners(std::vector<Vector3>* corners) const;
    void GetWorldCorners(std::vector<Vector3>* corners) const;
    // The rectangle moved into the parent's local space.
    Rect GetRectInParentSpace() const;
    // The parent rectangle's size; (0, 0) when the parent is no rectangle transform.
    Vector2 GetParentSize() const;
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

// What a layout component keeps of the properties it drives; nothing is recorded here.
struct DrivenRectTransformTracker
{
    void Add(const ObjectRefBase&, const RectTransformRef&, DrivenTransformProperties) {}
    void Clear() {}
};
} // namespace OrvaneEngine
