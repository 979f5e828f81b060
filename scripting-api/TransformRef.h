#pragma once
// TransformRef: a script's handle of a transform (the script class "Transform"). Reads and
// writes of position, rotation and scale, the space conversions and the hierarchy cross into
// the engine through internal calls under "OrvaneEngine.Transform::<member>"; the relative
// moves and turns (Translate, Rotate, RotateAround, LookAt of a transform) are script bodies
// that re-read the current values through those calls for every use, so each set is seen by
// the next read.
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

namespace OrvaneEngine
{
enum class Space : int
{
    World = 0,
    Self = 1,
};

// The engine's Euler rotation orders; OrderZXY is the one localEulerAngles uses.
enum class RotationOrder : int
{
    OrderXYZ = 0,
    OrderXZY = 1,
    OrderYZX = 2,
    OrderYXZ = 3,
    OrderZXY = 4,
    OrderZYX = 5,
};

class TransformRef : public ComponentRef
{
public:
    using ComponentRef::ComponentRef;
    explicit TransformRef(const ObjectRefBase& handle) : ComponentRef(handle.GetWrapper()) {}

    // ---- Position, rotation and scale ----
    Vector3 get_position() const;
    void set_position(const Vector3& value) const;
    Vector3 get_localPosition() const;
    void set_localPosition(const Vector3& value) const;
    Quaternion get_rotation() const;
    void set_rotation(const Quaternion& value) const;
    Quaternion get_localRotation() const;
    void set_localRotation(const Quaternion& value) const;
    Vector3 get_localScale() const;
    void set_localScale(const Vector3& value) const;
    Vector3 get_lossyScale() const;
    Vector3 get_eulerAngles() const { return get_rotation().get_eulerAngles(); }
    void set_eulerAngles(const Vector3& value) const { set_rotation(Quaternion::Euler(value)); }
    Vector3 get_localEulerAngles() const { return GetLocalEulerAngles(RotationOrder::OrderZXY); }
    void set_localEulerAngles(const Vector3& value) const { SetLocalEulerAngles(value, RotationOrder::OrderZXY); }
    Vector3 GetLocalEulerAngles(RotationOrder order) const;
    void SetLocalEulerAngles(const Vector3& euler, RotationOrder order) const;
    Vector3 get_right() const { return get_rotation() * Vector3::get_right(); }
    void set_right(const Vector3& value) const
    {
        set_rotation(Quaternion::FromToRotation(Vector3::get_right(), value));
    }
    Vector3 get_up() const { return get_rotation() * Vector3::get_up(); }
    void set_up(const Vector3& value) const { set_rotation(Quaternion::FromToRotation(Vector3::get_up(), value)); }
    Vector3 get_forward() const { return get_rotation() * Vector3::get_forward(); }
    void set_forward(const Vector3& value) const { set_rotation(Quaternion::LookRotation(value)); }
    Matrix4x4 get_worldToLocalMatrix() const;
    Matrix4x4 get_localToWorldMatrix() const;
    bool get_hasChanged() const;
    void set_hasChanged(bool value) const;

    // ---- Space conversions ----
    Vector3 TransformPoint(const Vector3& position) const;
    Vector3 TransformPoint(float x, float y, float z) const { return TransformPoint(Vector3(x, y, z)); }
    Vector3 InverseTransformPoint(const Vector3& position) const;
    Vector3 InverseTransformPoint(float x, float y, float z) const { return InverseTransformPoint(Vector3(x, y, z)); }
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 TransformDirection(float x, float y, float z) const { return TransformDirection(Vector3(x, y, z)); }
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(float x, float y, float z) const
    {
        return InverseTransformDirection(Vector3(x, y, z));
    }
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 TransformVector(float x, float y, float z) const { return TransformVector(Vector3(x, y, z)); }
    Vector3 InverseTransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(float x, float y, float z) const { return InverseTransformVector(Vector3(x, y, z)); }

    // ---- Hierarchy ----
    // Null for a root.
    TransformRef get_parent() const;
    // Keeps world values; a RectTransform warns first, with itself as context.
    void set_parent(const TransformRef& parent) const;
    void SetParent(const TransformRef& parent) const { SetParent(parent, true); }
    void SetParent(const TransformRef& parent, bool worldPositionStays) const;
    TransformRef get_root() const;
    int get_childCount() const;
    // Outside 0 to childCount - 1 raises "OrvaneException".
    TransformRef GetChild(int index) const;
    void DetachChildren() const;
    // A null or dead argument raises "NullReferenceException".
    bool IsChildOf(const TransformRef& parent) const;
    TransformRef Find(const std::string& name) const;
    TransformRef FindChild(const std::string& name) const { return Find(name); }
    void SetAsFirstSibling() const;
    void SetAsLastSibling() const;
    void SetSiblingIndex(int index) const;
    int GetSiblingIndex() const;

    // Re-reads childCount at every step, so a walk whose children leave ends early.
    class Enumerator;
    Enumerator GetEnumerator() const;

    // ---- Relative moves and turns ----
    void Translate(const Vector3& translation, Space relativeTo = Space::Self) const;
    void Translate(float x, float y, float z, Space relativeTo = Space::Self) const
    {
        Translate(Vector3(x, y, z), relativeTo);
    }
    // A dead or null transform moves in world space.
    void Translate(const Vector3& translation, const TransformRef& relativeTo) const;
    void Translate(float x, float y, float z, const TransformRef& relativeTo) const
    {
        Translate(Vector3(x, y, z), relativeTo);
    }
    void Rotate(const Vector3& eulerAngles, Space relativeTo = Space::Self) const;
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = Space::Self) const
    {
        Rotate(Vector3(xAngle, yAngle, zAngle), relativeTo);
    }
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self) const;
    void RotateAround(const Vector3& point, const Vector3& axis, float angle) const;
    // Obsolete forms in radians, without a degree conversion.
    void RotateAround(const Vector3& axis, float angle) const;
    void RotateAroundLocal(const Vector3& axis, float angle) const;
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::get_up()) const;
    void LookAt(const TransformRef& target, const Vector3& worldUp = Vector3::get_up()) const;

    static void Register();

private:
    void RotateAroundInternal(const Vector3& axis, float angle) const;
};

class TransformRef::Enumerator
{
public:
    explicit Enumerator(TransformRef outer) : m_Outer(std::move(outer)) {}
    bool MoveNext()
    {
        const int childCount = m_Outer.get_childCount();
        return ++m_CurrentIndex < childCount;
    }
    TransformRef get_Current() const { return m_Outer.GetChild(m_CurrentIndex); }
    void Reset() { m_CurrentIndex = -1; }

private:
    TransformRef m_Outer;
    int m_CurrentIndex = -1;
};

inline TransformRef::Enumerator TransformRef::GetEnumerator() const
{
    return Enumerator(*this);
}
} // namespace OrvaneEngine
