#include "scripting-api/Physics2D/Colliders2D.h"

#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace OrvaneEngine
{
::Collider2D& Collider2DRef::Native() const
{
    return static_cast<::Collider2D&>(NativeObjectOrRaise(GetWrapper()));
}

::Collider2D* Collider2DRef::NativeOrNull() const
{
    return *this ? static_cast<::Collider2D*>(GetCachedPtr()) : nullptr;
}

Collider2DRef Collider2DRef::From(::Collider2D* native)
{
    return FaceOf<Collider2DRef>(native);
}

bool Collider2DRef::get_isTrigger() const
{
    return Native().GetIsTrigger();
}

void Collider2DRef::set_isTrigger(bool value) const
{
    Native().SetIsTrigger(value);
}

Vector2 Collider2DRef::get_offset() const
{
    const Vector2f& offset = Native().GetOffset();
    return Vector2(offset.x, offset.y);
}

void Collider2DRef::set_offset(const Vector2& value) const
{
    ::Collider2D& native = Native();
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
    {
        WarningString("Collider2D.offset: an offset that is not finite was refused.");
        return;
    }
    native.SetOffset(Vector2f(value.x, value.y));
}

float Collider2DRef::get_density() const
{
    return Native().GetDensity();
}

void Collider2DRef::set_density(float value) const
{
    Native().SetDensity(value);
}

bool Collider2DRef::get_usedByEffector() const
{
    return Native().GetUsedByEffector();
}

void Collider2DRef::set_usedByEffector(bool value) const
{
    Native().SetUsedByEffector(value);
}

Rigidbody2DRef Collider2DRef::get_attachedRigidbody() const
{
    return Rigidbody2DRef::From(Native().GetAttachedRigidbody(true));
}

bool Collider2DRef::OverlapPoint(const Vector2& point) const
{
    ::Collider2D& native = Native();
    return std::isfinite(point.x) && std::isfinite(point.y) && native.OverlapPoint(Vector2f(point.x, point.y));
}

bool Collider2DRef::IsTouching(const Collider2DRef& collider) const
{
    ::Collider2D& native = Native();
    ::Collider2D* other = collider.NativeOrNull();
    return other != nullptr && native.IsTouching(other);
}

bool Collider2DRef::IsTouchingLayers(int layerMask) const
{
    return Native().IsTouchingLayers(layerMask);
}

::BoxCollider2D& BoxCollider2DRef::NativeBox() const
{
    return static_cast<::BoxCollider2D&>(NativeObjectOrRaise(GetWrapper()));
}

Vector2 BoxCollider2DRef::get_size() const
{
    const Vector2f& size = NativeBox().GetSize();
    return Vector2(size.x, size.y);
}

void BoxCollider2DRef::set_size(const Vector2& value) const
{
    ::BoxCollider2D& native = NativeBox();
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
    {
        WarningString("BoxCollider2D.size: a size that is not finite was refused.");
        return;
    }
    native.SetSize(Vector2f(value.x, value.y));
}

::CircleCollider2D& CircleCollider2DRef::NativeCircle() const
{
    return static_cast<::CircleCollider2D&>(NativeObjectOrRaise(GetWrapper()));
}

float CircleCollider2DRef::get_radius() const
{
    return NativeCircle().GetRadius();
}

void CircleCollider2DRef::set_radius(float value) const
{
    ::CircleCollider2D& native = NativeCircle();
    if (!std::isfinite(value))
    {
        WarningString("CircleCollider2D.radius: a radius that is not finite was refused.");
        return;
    }
    native.SetRadius(value);
}

void Collider2DRef::Register()
{
    ManagedClassBuilder base = EngineClassBuilder("OrvaneEngine", "Collider2D").Parent(EngineClass("Behaviour"));
    RegisterRendererFaceClass(base);
    for (const char* kind : {"BoxCollider2D", "CircleCollider2D", "EdgeCollider2D", "PolygonCollider2D"})
    {
        ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", kind).Parent(EngineClass("Collider2D"));
        builder.Sealed();
        RegisterRendererFaceClass(builder);
    }
}
} // namespace OrvaneEngine
