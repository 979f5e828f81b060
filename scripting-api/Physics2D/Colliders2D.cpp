/*
 * Carries script calls on 2D colliders and their material to the engine objects, converting
 * vectors and point lists both ways. A bound instance member first resolves its handle to the
 * native object, which raises for a null or destroyed one, and only then looks at its arguments.
 * Polygon edits take two steps: the stored paths change through GetPoly, then RefreshPoly is
 * called on the collider. Script-made and C++-made materials share one creation routine. Register
 * declares the script classes and binds the members by name, so a member added here needs an entry
 * there too.
 */
#include "scripting-api/Physics2D/Colliders2D.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/CircleCollider2D.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/FaceInternalCalls.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/RendererFaceSupport.h"

#include <cmath>

namespace OrvaneEngine
{
::Collider2D& Collider2DRef::Native() const
{
    // The cast is unchecked: NativeObjectOrRaise deals with a null or destroyed handle, but the
    // wrapper must already belong to a 2D collider. The narrower Native... accessors of the
    // collider kinds rely on the same rule.
    return static_cast<::Collider2D&>(NativeObjectOrRaise(GetWrapper()));
}

::Collider2D* Collider2DRef::NativeOrNull() const
{
    // For arguments rather than receivers: IsTouching uses it so that a dead other collider
    // becomes an answer instead of an exception.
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
    // The script gets a copy, so changing its x or y moves nothing until the vector is handed back
    // through set_offset.
    return Vector2(offset.x, offset.y);
}

void Collider2DRef::set_offset(const Vector2& value) const
{
    ::Collider2D& native = Native();
    // One bad component refuses the whole vector: (NaN, 2) leaves the old offset in place, y
    // included. The collider was resolved first, so a destroyed one raises even when the value
    // would be refused.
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
    // A point with a NaN or infinite coordinate lies in no collider: the && chain answers false
    // before the native test is reached, and without a log line.
    return std::isfinite(point.x) && std::isfinite(point.y) && native.OverlapPoint(Vector2f(point.x, point.y));
}

bool Collider2DRef::IsTouching(const Collider2DRef& collider) const
{
    ::Collider2D& native = Native();
    ::Collider2D* other = collider.NativeOrNull();
    // The two sides differ on purpose in how they fail: a dead receiver has already raised above,
    // while a null or destroyed argument simply touches nothing.
    return other != nullptr && native.IsTouching(other);
}

bool Collider2DRef::IsTouchingLayers(int layerMask) const
{
    // The mask goes through unchanged; the declared default of -1 has all 32 bits set.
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
    // Only finiteness is checked here. Zero and negative sizes pass on to the native SetSize.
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
    // NaN and both infinities stop here and keep the old radius; finite values, zero and negative
    // ones included, go on to SetRadius.
    if (!std::isfinite(value))
    {
        WarningString("CircleCollider2D.radius: a radius that is not finite was refused.");
        return;
    }
    native.SetRadius(value);
}

::PolygonCollider2D& PolygonCollider2DRef::NativePolygon() const
{
    return static_cast<::PolygonCollider2D&>(NativeObjectOrRaise(GetWrapper()));
}

namespace
{
// Builds a new array in the path's own order, so a script may edit the result without touching the
// collider's stored outline.
PolygonCollider2DRef::Points ScriptPath(const Polygon2D::Path& path)
{
    PolygonCollider2DRef::Points out;
    out.reserve(path.size());
    for (const Vector2f& point : path)
        out.push_back(Vector2(point.x, point.y));
    return out;
}

// Converts without checking: a point that is not finite is kept in its place, and its path fails
// later, when the collider is built.
Polygon2D::Path EnginePath(const PolygonCollider2DRef::Points& points)
{
    Polygon2D::Path path;
    path.reserve(points.size());
    for (const Vector2& point : points)
        path.push_back(Vector2f(point.x, point.y));
    return path;
}

// Shared by GetPath and SetPath. Being noreturn, it lets both cast the index to size_t afterwards
// knowing it is not negative; -1 would otherwise become the largest size_t value.
[[noreturn]] void RaiseNegativePath(int index)
{
    throw System::ArgumentException(Format("Path %d does not exist; negative path index is invalid.", index));
}
} // namespace

PolygonCollider2DRef::Points PolygonCollider2DRef::get_points() const
{
    const Polygon2D& poly = NativePolygon().GetPoly();
    // Without this test a polygon with no paths would be asked for path 0. The property gives an
    // empty list there, whereas GetPath(0) on the same collider raises the argument exception.
    return poly.GetPathCount() == 0 ? Points() : ScriptPath(poly.GetPath(0));
}

void PolygonCollider2DRef::set_points(const Points& value) const
{
    ::PolygonCollider2D& native = NativePolygon();
    const Polygon2D::Path path = EnginePath(value);
    // GetPoly hands out the stored polygon itself, so this changes the outline data directly.
    // RefreshPoly has to come after it, so that the collider works from the new points and not the
    // old ones.
    native.GetPoly().SetPoints(path.data(), path.size());
    native.RefreshPoly();
}

int PolygonCollider2DRef::get_pathCount() const
{
    return static_cast<int>(NativePolygon().GetPoly().GetPathCount());
}

void PolygonCollider2DRef::set_pathCount(int value) const
{
    ::PolygonCollider2D& native = NativePolygon();
    // Tested while the value is still signed, because the cast below would turn -1 into an
    // enormous count. Both ends are allowed: 0 and 100000 pass, 100001 is refused and the paths
    // stay as they were.
    if (value < 0 || value > kMaxPathCount)
    {
        WarningString(Format("PolygonCollider2D.pathCount: %d paths were refused; the count lies in 0 to %d.", value,
                             kMaxPathCount)
                          .c_str());
        return;
    }
    native.GetPoly().SetPathCount(static_cast<size_t>(value));
    native.RefreshPoly();
}

int PolygonCollider2DRef::GetTotalPointCount() const
{
    const Polygon2D& poly = NativePolygon().GetPoly();
    // Sums over all paths, so an outline of 4 points with a hole of 3 gives 7, and a polygon
    // without paths gives 0.
    size_t total = 0;
    for (size_t i = 0; i < poly.GetPathCount(); ++i)
        total += poly.GetPath(i).size();
    return static_cast<int>(total);
}

PolygonCollider2DRef::Points PolygonCollider2DRef::GetPath(int index) const
{
    const Polygon2D& poly = NativePolygon().GetPoly();
    // The negative case must come first, since the comparison below casts to size_t. With two
    // paths, index 1 is the last valid one, 2 raises "Path 2 does not exist." and -1 raises the
    // longer message.
    if (index < 0)
        RaiseNegativePath(index);
    if (static_cast<size_t>(index) >= poly.GetPathCount())
        throw System::ArgumentException(Format("Path %d does not exist.", index));
    return ScriptPath(poly.GetPath(static_cast<size_t>(index)));
}

void PolygonCollider2DRef::SetPath(int index, const Points& points) const
{
    ::PolygonCollider2D& native = NativePolygon();
    // Only a negative index raises here, unlike in GetPath. SetPath replaces an existing path and
    // never appends: to fill index 2 of a two-path polygon, set pathCount to 3 first.
    if (index < 0)
        RaiseNegativePath(index);
    // The polygon logs an index past its paths and keeps them.
    native.GetPoly().SetPath(static_cast<size_t>(index), EnginePath(points));
    // Runs even when the polygon turned the index down, in which case it refreshes from unchanged
    // paths.
    native.RefreshPoly();
}

// Calls the collider's own method instead of editing through GetPoly, which is why no RefreshPoly
// follows here as it does in the other setters.
void PolygonCollider2DRef::CreatePrimitive(int sides, const Vector2& scale, const Vector2& offset) const
{
    // The native collider refuses bad sides, scales and offsets with its own log lines.
    NativePolygon().CreatePrimitive(sides, Vector2f(scale.x, scale.y), Vector2f(offset.x, offset.y), true);
}

// ---- The material ----
namespace
{
// A fresh native material at its defaults, named, bound to the script object given.
void CreateMaterial2DInto(PhysicsMaterial2D* wrapper, const char* name)
{
    // Checked before anything is produced, so a null script object leaves no native material
    // behind without an owner.
    if (wrapper == nullptr)
        ObjectRefBase::RaiseNullReference();
    auto* native = static_cast<::PhysicsMaterial2D*>(
        ::Object::Produce(::PhysicsMaterial2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The order matters: the defaults go in first so that they cannot overwrite the name, the
    // wrapper is connected next, and AwakeFromLoad comes last, when the object is complete.
    native->Reset();
    if (name != nullptr)
        native->SetName(name);
    Scripting::ConnectScriptingWrapperToObject(wrapper, native);
    native->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

// The constructors' call: the new script object and its name (null for none).
void PhysicsMaterial2D_Internal_Create(Object* self, MonoString* name)
{
    CreateMaterial2DInto(static_cast<PhysicsMaterial2D*>(self), name != nullptr ? name->text.c_str() : nullptr);
}
} // namespace

ScriptRef<PhysicsMaterial2D> PhysicsMaterial2D::Create(const char* name)
{
    // The route for C++ callers, which have no script object yet: one is allocated here and then
    // filled just as the script constructor's is. The ScriptRef holds it meanwhile.
    ScriptRef<PhysicsMaterial2D> wrapper = Scripting::New<PhysicsMaterial2D>();
    CreateMaterial2DInto(wrapper.Get(), name);
    return wrapper;
}

PhysicsMaterial2D* PhysicsMaterial2D::From(::PhysicsMaterial2D* native)
{
    // Null gives null, which get_sharedMaterial relies on for a collider without a material.
    return native != nullptr ? static_cast<PhysicsMaterial2D*>(::Scripting::ScriptingWrapperFor(native)) : nullptr;
}

::PhysicsMaterial2D& PhysicsMaterial2D::Native() const
{
    // Unlike a collider handle, this class is the script object itself, so it passes this where
    // the handles pass GetWrapper().
    return static_cast<::PhysicsMaterial2D&>(ObjectRefBase::NativeObjectOrRaise(this));
}

float PhysicsMaterial2D::get_bounciness() const
{
    return Native().GetBounciness();
}

void PhysicsMaterial2D::set_bounciness(float value) const
{
    // The engine clamps, so the value read back can differ from the one set: 2000000 reads as
    // 1000000, and NaN as 0. Friction behaves alike.
    Native().SetBounciness(value);
}

float PhysicsMaterial2D::get_friction() const
{
    return Native().GetFriction();
}

void PhysicsMaterial2D::set_friction(float value) const
{
    Native().SetFriction(value);
}

// ---- Collider bounds and material ----
int Collider2DRef::get_shapeCount() const
{
    return static_cast<int>(Native().GetShapeCount());
}

Bounds Collider2DRef::get_bounds() const
{
    return ScriptBoundsOf(Native().GetBounds());
}

ColliderErrorState2D Collider2DRef::get_errorState() const
{
    // A plain numeric cast: the script enum's values 0, 1 and 2 must stay equal to the engine's,
    // or scripts would read the wrong state.
    return static_cast<ColliderErrorState2D>(Native().GetErrorState());
}

ObjectRef<PhysicsMaterial2D> Collider2DRef::get_sharedMaterial() const
{
    ::PhysicsMaterial2D* material = Native().GetMaterial();
    return ObjectRef<PhysicsMaterial2D>(PhysicsMaterial2D::From(material));
}

void Collider2DRef::set_sharedMaterial(const ObjectRef<PhysicsMaterial2D>& value) const
{
    ::Collider2D& native = Native();
    // A reference that tests false is no error here: it assigns null and so clears the collider's
    // material.
    native.SetMaterial(PPtr<::PhysicsMaterial2D>(
        value ? static_cast<::PhysicsMaterial2D*>(static_cast<::Object*>(value.GetCachedPtr())) : nullptr));
}

// ---- Edge ----
::EdgeCollider2D& EdgeCollider2DRef::NativeEdge() const
{
    return static_cast<::EdgeCollider2D&>(NativeObjectOrRaise(GetWrapper()));
}

void EdgeCollider2DRef::Reset() const
{
    ::EdgeCollider2D& native = NativeEdge();
    native.Reset();
    // The reset only stores the default line; setting it builds the shape from it.
    const std::vector<Vector2f> points = native.GetPoints();
    // The points were copied into a local first, so SetPoints does not read from the very list it
    // is replacing.
    native.SetPoints(points.data(), points.size());
}

int EdgeCollider2DRef::get_edgeCount() const
{
    return static_cast<int>(NativeEdge().GetEdgeCount());
}

int EdgeCollider2DRef::get_pointCount() const
{
    return static_cast<int>(NativeEdge().GetPoints().size());
}

EdgeCollider2DRef::Points EdgeCollider2DRef::get_points() const
{
    Points out;
    for (const Vector2f& p : NativeEdge().GetPoints())
        out.emplace_back(p.x, p.y);
    return out;
}

void EdgeCollider2DRef::set_points(const Points& value) const
{
    ::EdgeCollider2D& native = NativeEdge();
    std::vector<Vector2f> points;
    points.reserve(value.size());
    bool finite = true;
    for (const Vector2& p : value)
    {
        // Once false, the flag stays false, so a single bad coordinate anywhere condemns the whole
        // list.
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        points.emplace_back(p.x, p.y);
    }
    // Bad coordinates short-circuit, so SetPoints never sees them; its own refusal, as for a
    // single point, ends in the same error.
    if (!finite || !native.SetPoints(points.data(), points.size()))
        ErrorString("Invalid points assigned to 2D edge collider.");
}

void Collider2DRef::Register()
{
    // The base is declared before the loop because the four kinds name it as their parent.
    ManagedClassBuilder base = EngineClassBuilder("OrvaneEngine", "Collider2D").Parent(EngineClass("Behaviour"));
    RegisterRendererFaceClass(base);
    for (const char* kind : {"BoxCollider2D", "CircleCollider2D", "EdgeCollider2D", "PolygonCollider2D"})
    {
        ManagedClassBuilder builder = EngineClassBuilder("OrvaneEngine", kind).Parent(EngineClass("Collider2D"));
        builder.Sealed();
        RegisterRendererFaceClass(builder);
    }
    // Registered with its C++ type, since scripts hold this class directly and not through a
    // handle.
    EngineClassBuilder("OrvaneEngine", "PhysicsMaterial2D")
        .Parent(EngineClass("Object"))
        .Sealed()
        .CppType<PhysicsMaterial2D>();
    // The strings are what the script side looks up, so a renamed C++ member must keep its string.
    // Members passing a vector or bounds by value use the INTERNAL_ forms.
    FaceCalls("OrvaneEngine.Collider2D")
        .Bind<&Collider2DRef::get_isTrigger>("get_isTrigger")
        .Bind<&Collider2DRef::set_isTrigger>("set_isTrigger")
        .Bind<&Collider2DRef::get_density>("get_density")
        .Bind<&Collider2DRef::set_density>("set_density")
        .Bind<&Collider2DRef::get_usedByEffector>("get_usedByEffector")
        .Bind<&Collider2DRef::set_usedByEffector>("set_usedByEffector")
        .Bind<&Collider2DRef::get_offset>("INTERNAL_get_offset")
        .Bind<&Collider2DRef::set_offset>("INTERNAL_set_offset")
        .Bind<&Collider2DRef::get_attachedRigidbody>("get_attachedRigidbody")
        .Bind<&Collider2DRef::get_shapeCount>("get_shapeCount")
        .Bind<&Collider2DRef::get_bounds>("INTERNAL_get_bounds")
        .Bind<&Collider2DRef::get_errorState>("get_errorState")
        .Bind<&Collider2DRef::get_sharedMaterial>("get_sharedMaterial")
        .Bind<&Collider2DRef::set_sharedMaterial>("set_sharedMaterial")
        .Bind<&Collider2DRef::OverlapPoint>("INTERNAL_CALL_OverlapPoint")
        .Bind<&Collider2DRef::IsTouching>("IsTouching")
        .Bind<&Collider2DRef::IsTouchingLayers>("IsTouchingLayers");
    // The tables of the kinds list only their own members; inherited ones are bound once, on
    // Collider2D.
    FaceCalls("OrvaneEngine.BoxCollider2D")
        .Bind<&BoxCollider2DRef::get_size>("INTERNAL_get_size")
        .Bind<&BoxCollider2DRef::set_size>("INTERNAL_set_size");
    FaceCalls("OrvaneEngine.CircleCollider2D")
        .Bind<&CircleCollider2DRef::get_radius>("get_radius")
        .Bind<&CircleCollider2DRef::set_radius>("set_radius");
    FaceCalls("OrvaneEngine.EdgeCollider2D")
        .Bind<&EdgeCollider2DRef::Reset>("Reset")
        .Bind<&EdgeCollider2DRef::get_edgeCount>("get_edgeCount")
        .Bind<&EdgeCollider2DRef::get_pointCount>("get_pointCount")
        .Bind<&EdgeCollider2DRef::get_points>("get_points")
        .Bind<&EdgeCollider2DRef::set_points>("set_points");
    // Internal_Create is bound as static because the new object arrives as an explicit first
    // argument, with no native object behind it yet.
    FaceCalls("OrvaneEngine.PhysicsMaterial2D")
        .Static<&PhysicsMaterial2D_Internal_Create>("Internal_Create")
        .Bind<&PhysicsMaterial2D::get_bounciness>("get_bounciness")
        .Bind<&PhysicsMaterial2D::set_bounciness>("set_bounciness")
        .Bind<&PhysicsMaterial2D::get_friction>("get_friction")
        .Bind<&PhysicsMaterial2D::set_friction>("set_friction");
    FaceCalls("OrvaneEngine.PolygonCollider2D")
        .Bind<&PolygonCollider2DRef::get_points>("get_points")
        .Bind<&PolygonCollider2DRef::set_points>("set_points")
        .Bind<&PolygonCollider2DRef::get_pathCount>("get_pathCount")
        .Bind<&PolygonCollider2DRef::set_pathCount>("set_pathCount")
        .Bind<&PolygonCollider2DRef::GetTotalPointCount>("GetTotalPointCount")
        .Bind<&PolygonCollider2DRef::GetPath>("GetPath")
        .Bind<&PolygonCollider2DRef::SetPath>("SetPath")
        .Bind<&PolygonCollider2DRef::CreatePrimitive>("INTERNAL_CALL_CreatePrimitive");
}
} // namespace OrvaneEngine
