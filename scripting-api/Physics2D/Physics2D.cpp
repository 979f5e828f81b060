/*
 * Implements the script-side Physics2D class: world settings, ignore tables, contact tests, casts
 * and overlap queries. A query first checks its arguments, then hands a lambda to one of a few
 * result templates, which fetch the physics manager, run the engine call and convert the engine's
 * hits or colliders into script records. Refused input, a missing manager and a miss end in an
 * empty result, not an error; settings read as zero or false when there is no settings object.
 * State held here between calls is the list of bodies made kinematic for an editor drag. Register
 * binds the functions to their script names.
 */
#include "scripting-api/Physics2D/Physics2D.h"

#include "Platform/ManagedRuntime/InternalCallBinding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Physics2D/Effectors2D.h"
#include "scripting-api/Physics2D/Joints2D.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace OrvaneEngine
{
namespace
{
// Script and engine have separate vector types, so values are converted component by component at
// the engine call, after the checks have run on the script's type.
Vector2f EngineVector2(const Vector2& v)
{
    return Vector2f(v.x, v.y);
}

// ---- Argument checks, made before the engine is asked ----
bool Refuse(const char* call, const char* argument)
{
    // With call "Raycast" and argument "origin" this logs "Physics2D.Raycast: the origin is not a
    // finite number; the query was refused."
    WarningString(
        (std::string("Physics2D.") + call + ": the " + argument + " is not a finite number; the query was refused.")
            .c_str());
    // The constant false lets a check be written as "condition || Refuse(...)": the warning is
    // logged only when the condition fails, and the whole expression then yields false.
    return false;
}

// Both components must be finite. One warning covers the vector, whichever component failed.
bool CheckVector(const char* call, const char* argument, const Vector2& v)
{
    return (std::isfinite(v.x) && std::isfinite(v.y)) || Refuse(call, argument);
}

bool CheckScalar(const char* call, const char* argument, float value)
{
    return std::isfinite(value) || Refuse(call, argument);
}

// +infinity is the unlimited query; the world clips it itself.
bool CheckDistance(const char* call, float distance)
{
    // Only NaN and minus infinity are refused. A finite negative distance passes and is left to
    // the engine.
    return (!std::isnan(distance) && distance != -Physics2D::kInfinity) || Refuse(call, "distance");
}

// Either bound may be infinite (no bound on that side).
bool CheckDepths(const char* call, float minDepth, float maxDepth)
{
    // NaN must be stopped because comparisons with it are false, which leaves a depth range
    // without meaning. The order of the two bounds is not tested here.
    return (!std::isnan(minDepth) && !std::isnan(maxDepth)) || Refuse(call, "depth");
}

// Box2D's impact solver asserts once a swept shape's numbers grow past what a float resolves
// (a 1e30 box); the world's own reach for an unlimited cast is 100000 units, so shape casts
// beyond that are refused rather than handed on.
constexpr float kMaxShapeCastReach = 100000.0f;

// Compares the magnitude and includes the limit itself: 100000 and -100000 pass, 100001 is
// refused. NaN would fail the comparison too, but with a message about reach, so callers run the
// finite checks first.
bool WithinReach(const char* call, const char* argument, float value)
{
    if (std::fabs(value) <= kMaxShapeCastReach)
        return true;
    WarningString((std::string("Physics2D.") + call + ": the " + argument +
                   " lies beyond the 2D world's reach; the query was refused.")
                      .c_str());
    return false;
}

// Looks at the x and y of the origin and of the extent, then at the distance. The unlimited
// distance needs its own exemption, since infinity is greater than kMaxShapeCastReach and would
// otherwise be refused.
bool CheckShapeCastReach(const char* call, const Vector2& origin, const Vector2& extent, float distance)
{
    return WithinReach(call, "origin", origin.x) && WithinReach(call, "origin", origin.y) &&
           WithinReach(call, "size", extent.x) && WithinReach(call, "size", extent.y) &&
           (distance == Physics2D::kInfinity || WithinReach(call, "distance", distance));
}

// The checks that flat casts share. The && chain stops at the first failure, so a call with both a
// NaN origin and a NaN distance logs one warning, about the origin. The length of the direction is
// not examined.
bool CheckCast(const char* call, const Vector2& origin, const Vector2& direction, float distance, float minDepth,
               float maxDepth)
{
    return CheckVector(call, "origin", origin) && CheckVector(call, "direction", direction) &&
           CheckDistance(call, distance) && CheckDepths(call, minDepth, maxDepth);
}

// ---- The three result forms over the engine's fixed-array and growable forms ----
template<class FixedForm>
RaycastHit2D SingleHit(FixedForm query)
{
    // The query is called as (manager, array, capacity) and returns the number of hits written.
    // The address of one local record stands in for an array of capacity 1.
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    ::RaycastHit2D hit;
    // The null test has to come first, because the query dereferences the manager. The local hit
    // is read only after a non-zero count, so a miss returns a default record and not whatever the
    // local holds.
    if (manager == nullptr || query(*manager, &hit, size_t(1)) == 0)
        return RaycastHit2D();
    return RaycastHit2D::From(hit);
}

// Runs the growable form of a query and returns the converted hits in the order the engine gave
// them. The list is empty when there is no manager or nothing was hit.
template<class AllForm>
Physics2D::Hits AllHits(AllForm query)
{
    Physics2D::Hits out;
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (manager == nullptr)
        return out;
    // The engine's list comes from the temporary allocator and must stay local to this call; what
    // leaves the function is the separate vector of script records.
    dynamic_array<::RaycastHit2D> found(kMemTempAlloc);
    query(*manager, found);
    out.reserve(found.size());
    for (const ::RaycastHit2D& hit : found)
        out.push_back(RaycastHit2D::From(hit));
    return out;
}

// Fills an array the caller already sized and returns how many entries were written. The vector's
// size, not its reserved capacity, is the limit, and it is not resized here. With 5 entries and 3
// hits, entries 0 to 2 are overwritten, 3 and 4 keep their old contents, and 3 is returned.
template<class FixedForm>
int NonAllocHits(Physics2D::Hits* results, FixedForm query)
{
    // A null results pointer is treated like an empty array; either way the function returns 0
    // without querying.
    const size_t capacity = results != nullptr ? results->size() : 0;
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (capacity == 0 || manager == nullptr)
        return 0;
    // The engine's hits, from the per-thread temporary allocator: a query is made many times a
    // frame, and its list lives only until the script's records are filled.
    dynamic_array<::RaycastHit2D> found(kMemTempAlloc);
    // Clearing the records first would be wasted work: the engine writes into them, and the loop
    // below reads no further than the count it reports.
    found.resize_uninitialized(capacity);
    // The clamp keeps the loop inside both arrays even if the engine were to report more hits than
    // it was given room for.
    const size_t count = std::min(query(*manager, found.data(), capacity), capacity);
    for (size_t i = 0; i < count; ++i)
        (*results)[i] = RaycastHit2D::From(found[i]);
    return static_cast<int>(count);
}

// For queries that answer with one collider. The engine's pointer goes to From as it came; the
// branch here covers just the missing manager.
template<class SingleForm>
Collider2DRef SingleOverlap(SingleForm query)
{
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    return manager != nullptr ? Collider2DRef::From(query(*manager)) : Collider2DRef();
}

// The collider counterpart of AllHits: the engine fills a temporary list of pointers, which are
// wrapped one by one into script references in the same order.
template<class AllForm>
Physics2D::Colliders AllOverlaps(AllForm query)
{
    Physics2D::Colliders out;
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (manager == nullptr)
        return out;
    dynamic_array<::Collider2D*> found(kMemTempAlloc);
    query(*manager, found);
    out.reserve(found.size());
    for (::Collider2D* collider : found)
        out.push_back(Collider2DRef::From(collider));
    return out;
}

// Unlike NonAllocHits, this runs the growable form, so the engine gathers its full list before the
// surplus is dropped. With room for 4 and 10 colliders found, the first 4 in engine order are
// stored and 4 is returned. A return equal to the array's size can therefore mean that there were
// more.
template<class AllForm>
int NonAllocOverlaps(Physics2D::Colliders* results, AllForm query)
{
    const size_t capacity = results != nullptr ? results->size() : 0;
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    if (capacity == 0 || manager == nullptr)
        return 0;
    dynamic_array<::Collider2D*> found(kMemTempAlloc);
    query(*manager, found);
    const size_t count = std::min(found.size(), capacity);
    for (size_t i = 0; i < count; ++i)
        (*results)[i] = Collider2DRef::From(found[i]);
    return static_cast<int>(count);
}

// ---- Settings ----
Physics2DSettings* Settings()
{
    // May be null, which is why the accessors below test it before use.
    return GetPhysics2DSettingsPtr();
}

// A result of 0 can mean a stored zero or that there are no settings; the caller cannot tell the
// two apart.
float GetTuning(Physics2DSettings::Tuning which)
{
    const Physics2DSettings* settings = Settings();
    return settings != nullptr ? settings->GetTuning(which) : 0.0f;
}

// NaN has no place in the clamp's range: refused; the settings clamp the rest.
void SetTuning(const char* name, Physics2DSettings::Tuning which, float value)
{
    // Infinity passes this test and goes on to the settings, whereas set_gravity refuses it.
    if (std::isnan(value))
    {
        WarningString((std::string("Physics2D.") + name + ": NaN was refused.").c_str());
        return;
    }
    if (Physics2DSettings* settings = Settings())
        settings->SetTuning(which, value);
}

// The bodies SetEditorDragMovement made kinematic, by instance ID: a destroyed one is skipped.
std::vector<int>& DraggedBodyIDs()
{
    // A function-local static is built on first use and then lives until the program ends, so the
    // list carries over from the call that starts a drag to the one that ends it. Anything that
    // touches the list must go through this accessor.
    static std::vector<int> s_Bodies;
    return s_Bodies;
}

// Walks the hierarchy depth first, adding an object's own body before those of its children. It
// appends without looking for duplicates, so a body reached from two starting objects appears
// twice.
void CollectBodies(Transform& transform, std::vector<::Rigidbody2D*>& bodies, int depth)
{
    // Bounds the recursion and so the stack it uses. The starting object has depth 0, and the test
    // below is "greater than", so depth 1024 is still visited and 1025 is not.
    constexpr int kMaxHierarchyDepth = 1024;
    Orvane::GameObject& go = transform.GetGameObject();
    // Returning here leaves out the object's whole subtree, not just its own body: the children of
    // an inactive object are not visited.
    if (!go.IsActive() || depth > kMaxHierarchyDepth)
        return;
    if (::Rigidbody2D* body = go.QueryComponent<::Rigidbody2D>())
        bodies.push_back(body);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CollectBodies(transform.GetChild(i), bodies, depth + 1);
}
} // namespace

// Writes a getter and setter pair for one float tuning. Name is pasted after get_ and set_ and
// also turned into text for the warning: velocityThreshold yields get_velocityThreshold and
// set_velocityThreshold, and a NaN logs "Physics2D.set_velocityThreshold: NaN was refused."
#define ORVANE_PHYSICS2D_TUNING(Name, Which)                                                                           \
    float Physics2D::get_##Name()                                                                                      \
    {                                                                                                                  \
        return GetTuning(Physics2DSettings::Which);                                                                    \
    }                                                                                                                  \
    void Physics2D::set_##Name(float value)                                                                            \
    {                                                                                                                  \
        SetTuning("set_" #Name, Physics2DSettings::Which, value);                                                      \
    }

// These lines expand to complete function definitions, so they take no semicolon. A new tuning
// needs a line here, a matching Physics2DSettings::Tuning value, the two declarations in the class
// and two bindings in Register.
ORVANE_PHYSICS2D_TUNING(velocityThreshold, kVelocityThreshold)
ORVANE_PHYSICS2D_TUNING(maxLinearCorrection, kMaxLinearCorrection)
ORVANE_PHYSICS2D_TUNING(maxAngularCorrection, kMaxAngularCorrection)
ORVANE_PHYSICS2D_TUNING(maxTranslationSpeed, kMaxTranslationSpeed)
ORVANE_PHYSICS2D_TUNING(maxRotationSpeed, kMaxRotationSpeed)
ORVANE_PHYSICS2D_TUNING(baumgarteScale, kBaumgarteScale)
ORVANE_PHYSICS2D_TUNING(baumgarteTOIScale, kBaumgarteTOIScale)
ORVANE_PHYSICS2D_TUNING(timeToSleep, kTimeToSleep)
ORVANE_PHYSICS2D_TUNING(linearSleepTolerance, kLinearSleepTolerance)
ORVANE_PHYSICS2D_TUNING(angularSleepTolerance, kAngularSleepTolerance)
#undef ORVANE_PHYSICS2D_TUNING

int Physics2D::get_velocityIterations()
{
    // Falls back to 0 without settings, like the float tunings.
    return Settings() != nullptr ? Settings()->GetVelocityIterations() : 0;
}

void Physics2D::set_velocityIterations(int value)
{
    // An int has no NaN to refuse, so the value goes straight to the settings. Without a settings
    // object the call does nothing.
    if (Physics2DSettings* settings = Settings())
        settings->SetVelocityIterations(value);
}

int Physics2D::get_positionIterations()
{
    return Settings() != nullptr ? Settings()->GetPositionIterations() : 0;
}

void Physics2D::set_positionIterations(int value)
{
    if (Physics2DSettings* settings = Settings())
        settings->SetPositionIterations(value);
}

float Physics2D::get_minPenetrationForPenalty()
{
    // This value has its own accessors on the settings and is not one of the Tuning values used
    // above, so the pair is written out by hand with the same zero fallback and NaN refusal.
    return Settings() != nullptr ? Settings()->GetMinPenetrationForPenalty() : 0.0f;
}

void Physics2D::set_minPenetrationForPenalty(float value)
{
    if (std::isnan(value))
    {
        WarningString("Physics2D.set_minPenetrationForPenalty: NaN was refused.");
        return;
    }
    if (Physics2DSettings* settings = Settings())
        settings->SetMinPenetrationForPenalty(value);
}

bool Physics2D::get_queriesHitTriggers()
{
    // The null test and the read are joined by &&, so missing settings read as false. The two
    // switches after this one work the same way.
    return Settings() != nullptr && Settings()->GetQueriesHitTriggers();
}

void Physics2D::set_queriesHitTriggers(bool value)
{
    if (Physics2DSettings* settings = Settings())
        settings->SetQueriesHitTriggers(value);
}

bool Physics2D::get_queriesStartInColliders()
{
    return Settings() != nullptr && Settings()->GetQueriesStartInColliders();
}

void Physics2D::set_queriesStartInColliders(bool value)
{
    if (Physics2DSettings* settings = Settings())
        settings->SetQueriesStartInColliders(value);
}

bool Physics2D::get_changeStopsCallbacks()
{
    return Settings() != nullptr && Settings()->GetChangeStopsCallbacks();
}

void Physics2D::set_changeStopsCallbacks(bool value)
{
    if (Physics2DSettings* settings = Settings())
        settings->SetChangeStopsCallbacks(value);
}

Vector2 Physics2D::get_gravity()
{
    // Without settings, the vector is returned just as its default constructor left it.
    Vector2 gravity;
    if (const Physics2DSettings* settings = Settings())
    {
        gravity.x = settings->GetGravity().x;
        gravity.y = settings->GetGravity().y;
    }
    return gravity;
}

void Physics2D::set_gravity(const Vector2& value)
{
    // Stricter than the float tunings: infinity is refused as well as NaN, and one bad component
    // rejects the whole vector, leaving the earlier gravity in place.
    if (!std::isfinite(value.x) || !std::isfinite(value.y))
    {
        WarningString("Physics2D.set_gravity: a gravity that is not finite was refused.");
        return;
    }
    if (Physics2DSettings* settings = Settings())
        settings->SetGravity(EngineVector2(value));
}

// ---- Ignore tables and contact tests ----
void Physics2D::IgnoreCollision(const Collider2DRef& collider1, const Collider2DRef& collider2, bool ignore)
{
    ::Collider2D* a = collider1.NativeOrNull();
    ::Collider2D* b = collider2.NativeOrNull();
    Physics2DManager* manager = GetPhysicsManager2DPtr();
    // A reference without an engine collider, or a pair made of the same collider twice, is
    // dropped silently. Unlike the query checks, nothing is logged.
    if (a == nullptr || b == nullptr || a == b || manager == nullptr)
        return;
    manager->IgnoreCollision(a, b, ignore);
}

bool Physics2D::GetIgnoreCollision(const Collider2DRef& collider1, const Collider2DRef& collider2)
{
    ::Collider2D* a = collider1.NativeOrNull();
    ::Collider2D* b = collider2.NativeOrNull();
    const Physics2DManager* manager = GetPhysicsManager2DPtr();
    // Applies the same conditions as IgnoreCollision, so a pair that could not have been set reads
    // as not ignored. The null tests stand before the manager call that uses the pointers.
    return a != nullptr && b != nullptr && a != b && manager != nullptr && manager->GetIgnoreCollision(a, b);
}

void Physics2D::IgnoreLayerCollision(int layer1, int layer2, bool ignore)
{
    // When there is a manager the change goes through it; the settings are written directly only
    // when there is none, so a layer rule can be set before the manager exists.
    if (Physics2DManager* manager = GetPhysicsManager2DPtr())
        manager->IgnoreLayerCollision(layer1, layer2, ignore);
    else if (Physics2DSettings* settings = Settings())
        settings->IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics2D::GetIgnoreLayerCollision(int layer1, int layer2)
{
    const Physics2DSettings* settings = Settings();
    // Reads from the settings whether or not there is a manager, so a rule set through the manager
    // shows up here only once it has reached the settings.
    return settings != nullptr && settings->GetIgnoreLayerCollision(layer1, layer2);
}

bool Physics2D::IsTouching(const Collider2DRef& collider1, const Collider2DRef& collider2)
{
    ::Collider2D* a = collider1.NativeOrNull();
    ::Collider2D* b = collider2.NativeOrNull();
    const Physics2DManager* manager = GetPhysicsManager2DPtr();
    // Both colliders and the manager must exist, otherwise the answer is false. The same collider
    // given twice is not filtered here, as it is in the ignore calls, but passed on to the
    // manager.
    return a != nullptr && b != nullptr && manager != nullptr && manager->IsTouching(a, b);
}

bool Physics2D::IsTouchingLayers(const Collider2DRef& collider, int layerMask)
{
    ::Collider2D* native = collider.NativeOrNull();
    const Physics2DManager* manager = GetPhysicsManager2DPtr();
    return native != nullptr && manager != nullptr && manager->IsTouchingLayers(native, layerMask);
}

// Makes the bodies under the dragged objects kinematic for as long as an editor drag lasts, and
// gives them back afterwards. A call first releases what the previous one held, then, if dragging,
// collects the bodies beneath objs and holds those that were not kinematic already. Calling with
// dragging false, or with a null list, just releases.
void Physics2D::SetEditorDragMovement(bool dragging, const std::vector<GameObjectRef>* objs)
{
    std::vector<int>& held = DraggedBodyIDs();
    // The release has to come before the new collection. If a second drag call found the bodies
    // still kinematic, it would skip them as such, and with the list cleared nothing would turn
    // them back.
    for (int id : held)
    {
        // The ID is looked up afresh because the body may have been destroyed since the last call.
        // dynamic_cast gives null both for a null pointer and for an object of another type, so a
        // single test covers both.
        if (auto* body = dynamic_cast<::Rigidbody2D*>(::Object::IDToPointer(id)))
            body->SetIsKinematic(false);
    }
    held.clear();
    if (!dragging || objs == nullptr)
        return;
    // Bodies are gathered across the selection before one is changed. If a parent and its child
    // are both selected, the child's body is listed twice.
    std::vector<::Rigidbody2D*> bodies;
    for (const GameObjectRef& go : *objs)
    {
        // The reference is tested before its cached pointer is read, so an empty entry in the list
        // becomes null and is skipped below.
        auto* native = static_cast<Orvane::GameObject*>(go ? go.GetCachedPtr() : nullptr);
        if (native != nullptr && native->QueryComponentTransform() != nullptr)
            CollectBodies(*native->QueryComponentTransform(), bodies, 0);
    }
    for (::Rigidbody2D* body : bodies)
    {
        // A body that was kinematic before the drag is neither changed nor recorded, so the
        // release does not make it dynamic. The same test skips the second listing of a body that
        // this loop has just switched, which keeps its ID from being stored twice.
        if (body->GetIsKinematic())
            continue;
        body->SetIsKinematic(true);
        held.push_back(body->GetInstanceID());
    }
}

// ---- Line casts ----
RaycastHit2D Physics2D::Linecast(const Vector2& start, const Vector2& end, int layerMask, float minDepth,
                                 float maxDepth)
{
    // A line cast is given by its two end points, so there is no direction or distance to check.
    // The || chain stops at the first bad argument and the default record is returned.
    if (!CheckVector("Linecast", "start", start) || !CheckVector("Linecast", "end", end) ||
        !CheckDepths("Linecast", minDepth, maxDepth))
        return RaycastHit2D();
    // The lambda captures by reference. That works because SingleHit runs it before returning,
    // while the arguments still exist; it must not be stored for later.
    return SingleHit(
        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
        { return m.Linecast(EngineVector2(start), EngineVector2(end), layerMask, minDepth, maxDepth, false, r, c); });
}

Physics2D::Hits Physics2D::LinecastAll(const Vector2& start, const Vector2& end, int layerMask, float minDepth,
                                       float maxDepth)
{
    if (!CheckVector("LinecastAll", "start", start) || !CheckVector("LinecastAll", "end", end) ||
        !CheckDepths("LinecastAll", minDepth, maxDepth))
        return Hits();
    // Differs from the single form in the engine call: LinecastAll appends to a growable list, so
    // there is no capacity to pass.
    return AllHits(
        [&](Physics2DManager& m, dynamic_array<::RaycastHit2D>& r)
        { return m.LinecastAll(EngineVector2(start), EngineVector2(end), layerMask, minDepth, maxDepth, false, r); });
}

int Physics2D::LinecastNonAlloc(const Vector2& start, const Vector2& end, Hits* results, int layerMask, float minDepth,
                                float maxDepth)
{
    // On refusal the function returns 0 and leaves the caller's array as it was, so old entries
    // may still be in it. Read no further than the returned count.
    if (!CheckVector("LinecastNonAlloc", "start", start) || !CheckVector("LinecastNonAlloc", "end", end) ||
        !CheckDepths("LinecastNonAlloc", minDepth, maxDepth))
        return 0;
    // Uses the same fixed-array engine call as Linecast. The difference is the capacity, which is
    // the size of results instead of 1.
    return NonAllocHits(
        results, [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
        { return m.Linecast(EngineVector2(start), EngineVector2(end), layerMask, minDepth, maxDepth, false, r, c); });
}

// ---- Ray casts ----
RaycastHit2D Physics2D::Raycast(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                                float minDepth, float maxDepth)
{
    // Unlike the shape casts below, a ray has no reach limit: a finite origin or distance beyond
    // 100000 is passed on.
    if (!CheckCast("Raycast", origin, direction, distance, minDepth, maxDepth))
        return RaycastHit2D();
    return SingleHit(
        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
        {
            return m.Raycast(EngineVector2(origin), EngineVector2(direction), distance, layerMask, minDepth, maxDepth,
                             false, r, c);
        });
}

Physics2D::Hits Physics2D::RaycastAll(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                                      float minDepth, float maxDepth)
{
    if (!CheckCast("RaycastAll", origin, direction, distance, minDepth, maxDepth))
        return Hits();
    // The distance goes to the engine as given, infinity included, because CheckDistance lets the
    // unlimited value through.
    return AllHits(
        [&](Physics2DManager& m, dynamic_array<::RaycastHit2D>& r)
        {
            return m.RaycastAll(EngineVector2(origin), EngineVector2(direction), distance, layerMask, minDepth,
                                maxDepth, false, r);
        });
}

// The results array sits between direction and distance here, so the argument order is not that of
// Raycast with an array added at the end.
int Physics2D::RaycastNonAlloc(const Vector2& origin, const Vector2& direction, Hits* results, float distance,
                               int layerMask, float minDepth, float maxDepth)
{
    if (!CheckCast("RaycastNonAlloc", origin, direction, distance, minDepth, maxDepth))
        return 0;
    return NonAllocHits(results,
                        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
                        {
                            return m.Raycast(EngineVector2(origin), EngineVector2(direction), distance, layerMask,
                                             minDepth, maxDepth, false, r, c);
                        });
}

// ---- Circle casts ----
RaycastHit2D Physics2D::CircleCast(const Vector2& origin, float radius, const Vector2& direction, float distance,
                                   int layerMask, float minDepth, float maxDepth)
{
    // The finite checks come before the reach check so that a NaN is reported as not finite and
    // not as too far away. The radius is passed as both extents, so a radius of 200000 is refused
    // with a warning that speaks of the "size".
    if (!CheckScalar("CircleCast", "radius", radius) ||
        !CheckCast("CircleCast", origin, direction, distance, minDepth, maxDepth) ||
        !CheckShapeCastReach("CircleCast", origin, Vector2(radius, radius), distance))
        return RaycastHit2D();
    return SingleHit(
        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
        {
            return m.CircleCast(EngineVector2(origin), radius, EngineVector2(direction), distance, layerMask, minDepth,
                                maxDepth, r, c);
        });
}

Physics2D::Hits Physics2D::CircleCastAll(const Vector2& origin, float radius, const Vector2& direction, float distance,
                                         int layerMask, float minDepth, float maxDepth)
{
    // Same three checks in the same order as CircleCast, under this function's own name so that
    // the warning points to the call the script made.
    if (!CheckScalar("CircleCastAll", "radius", radius) ||
        !CheckCast("CircleCastAll", origin, direction, distance, minDepth, maxDepth) ||
        !CheckShapeCastReach("CircleCastAll", origin, Vector2(radius, radius), distance))
        return Hits();
    return AllHits(
        [&](Physics2DManager& m, dynamic_array<::RaycastHit2D>& r)
        {
            return m.CircleCastAll(EngineVector2(origin), radius, EngineVector2(direction), distance, layerMask,
                                   minDepth, maxDepth, r);
        });
}

int Physics2D::CircleCastNonAlloc(const Vector2& origin, float radius, const Vector2& direction, Hits* results,
                                  float distance, int layerMask, float minDepth, float maxDepth)
{
    if (!CheckScalar("CircleCastNonAlloc", "radius", radius) ||
        !CheckCast("CircleCastNonAlloc", origin, direction, distance, minDepth, maxDepth) ||
        !CheckShapeCastReach("CircleCastNonAlloc", origin, Vector2(radius, radius), distance))
        return 0;
    // The engine's CircleCast serves both this and the single form; NonAllocHits supplies the
    // array and its length.
    return NonAllocHits(results,
                        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
                        {
                            return m.CircleCast(EngineVector2(origin), radius, EngineVector2(direction), distance,
                                                layerMask, minDepth, maxDepth, r, c);
                        });
}

// ---- Box casts ----
namespace
{
// Covers what a box has beyond the other casts. The angle must be finite but has no upper bound,
// as the reach check does not look at it.
bool CheckBox(const char* call, const Vector2& size, float angle)
{
    return CheckVector(call, "size", size) && CheckScalar(call, "angle", angle);
}
} // namespace

RaycastHit2D Physics2D::BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance, int layerMask, float minDepth, float maxDepth)
{
    // The size is tested for NaN and infinity by CheckBox and then for magnitude by the reach
    // check: a side of exactly 100000 is accepted, 100001 is refused.
    if (!CheckBox("BoxCast", size, angle) || !CheckCast("BoxCast", origin, direction, distance, minDepth, maxDepth) ||
        !CheckShapeCastReach("BoxCast", origin, size, distance))
        return RaycastHit2D();
    return SingleHit(
        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
        {
            return m.BoxCast(EngineVector2(origin), EngineVector2(size), angle, EngineVector2(direction), distance,
                             layerMask, minDepth, maxDepth, r, c);
        });
}

Physics2D::Hits Physics2D::BoxCastAll(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                      float distance, int layerMask, float minDepth, float maxDepth)
{
    if (!CheckBox("BoxCastAll", size, angle) ||
        !CheckCast("BoxCastAll", origin, direction, distance, minDepth, maxDepth) ||
        !CheckShapeCastReach("BoxCastAll", origin, size, distance))
        return Hits();
    // The angle goes to the engine as a plain number, with no conversion of units on this side.
    return AllHits(
        [&](Physics2DManager& m, dynamic_array<::RaycastHit2D>& r)
        {
            return m.BoxCastAll(EngineVector2(origin), EngineVector2(size), angle, EngineVector2(direction), distance,
                                layerMask, minDepth, maxDepth, r);
        });
}

int Physics2D::BoxCastNonAlloc(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                               Hits* results, float distance, int layerMask, float minDepth, float maxDepth)
{
    // A refusal in one of the three checks returns 0 before NonAllocHits is reached, so results is
    // not touched.
    if (!CheckBox("BoxCastNonAlloc", size, angle) ||
        !CheckCast("BoxCastNonAlloc", origin, direction, distance, minDepth, maxDepth) ||
        !CheckShapeCastReach("BoxCastNonAlloc", origin, size, distance))
        return 0;
    return NonAllocHits(results,
                        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
                        {
                            return m.BoxCast(EngineVector2(origin), EngineVector2(size), angle,
                                             EngineVector2(direction), distance, layerMask, minDepth, maxDepth, r, c);
                        });
}

// ---- The 2D world along a 3D ray ----
namespace
{
// Checks a 3D ray, where the z components count too. There are no depth bounds to test in these
// calls, and the distance follows the same rule as in the flat casts.
bool CheckRay3D(const char* call, const Ray& ray, float distance)
{
    // Binding to const references is correct whether the getters return a reference or a value,
    // since a temporary bound this way lives to the end of the function.
    const Vector3& o = ray.get_origin();
    const Vector3& d = ray.get_direction();
    return ((std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z)) || Refuse(call, "ray's origin")) &&
           ((std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z)) || Refuse(call, "ray's direction")) &&
           CheckDistance(call, distance);
}

Vector3f EngineVector3(const Vector3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
} // namespace

// Finds what the 3D ray meets in the 2D world and returns one hit. Having no minDepth or maxDepth,
// it selects by layer mask and distance alone.
RaycastHit2D Physics2D::GetRayIntersection(const Ray& ray, float distance, int layerMask)
{
    if (!CheckRay3D("GetRayIntersection", ray, distance))
        return RaycastHit2D();
    return SingleHit(
        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
        {
            return m.GetRayIntersection(EngineVector3(ray.get_origin()), EngineVector3(ray.get_direction()), distance,
                                        layerMask, r, c);
        });
}

Physics2D::Hits Physics2D::GetRayIntersectionAll(const Ray& ray, float distance, int layerMask)
{
    if (!CheckRay3D("GetRayIntersectionAll", ray, distance))
        return Hits();
    // The ray's getters are called inside the lambda, which is still within this call, so the
    // captured reference is valid.
    return AllHits(
        [&](Physics2DManager& m, dynamic_array<::RaycastHit2D>& r)
        {
            return m.GetRayIntersectionAll(EngineVector3(ray.get_origin()), EngineVector3(ray.get_direction()),
                                           distance, layerMask, r);
        });
}

int Physics2D::GetRayIntersectionNonAlloc(const Ray& ray, Hits* results, float distance, int layerMask)
{
    if (!CheckRay3D("GetRayIntersectionNonAlloc", ray, distance))
        return 0;
    // A null or empty results array gives 0 here, the same answer as a ray that meets nothing.
    return NonAllocHits(results,
                        [&](Physics2DManager& m, ::RaycastHit2D* r, size_t c)
                        {
                            return m.GetRayIntersection(EngineVector3(ray.get_origin()),
                                                        EngineVector3(ray.get_direction()), distance, layerMask, r, c);
                        });
}

// ---- Overlaps ----
namespace
{
// The base check for the overlap queries; the circle and area checks add their own argument and
// then call this one.
bool CheckPoint(const char* call, const Vector2& point, float minDepth, float maxDepth)
{
    return CheckVector(call, "point", point) && CheckDepths(call, minDepth, maxDepth);
}

// The radius is checked first, so it is the one named when both it and the point are bad. No reach
// limit applies to overlaps: a radius of 200000, refused by CircleCast, goes on to the engine
// here.
bool CheckCircle(const char* call, const Vector2& point, float radius, float minDepth, float maxDepth)
{
    return CheckScalar(call, "radius", radius) && CheckPoint(call, point, minDepth, maxDepth);
}

// The second corner goes through CheckPoint, so a NaN in it is reported as the "point", while one
// in the first is reported as the "first corner". The corners are not compared with one another or
// reordered.
bool CheckArea(const char* call, const Vector2& a, const Vector2& b, float minDepth, float maxDepth)
{
    return CheckVector(call, "first corner", a) && CheckPoint(call, b, minDepth, maxDepth);
}
} // namespace

// Returns a single collider. When several overlap the point, the choice among them is the
// engine's.
Collider2DRef Physics2D::OverlapPoint(const Vector2& point, int layerMask, float minDepth, float maxDepth)
{
    if (!CheckPoint("OverlapPoint", point, minDepth, maxDepth))
        return Collider2DRef();
    return SingleOverlap([&](Physics2DManager& m)
                         { return m.OverlapPoint(EngineVector2(point), layerMask, minDepth, maxDepth); });
}

Physics2D::Colliders Physics2D::OverlapPointAll(const Vector2& point, int layerMask, float minDepth, float maxDepth)
{
    if (!CheckPoint("OverlapPointAll", point, minDepth, maxDepth))
        return Colliders();
    // The list is passed last to the engine's call, which fills it; AllOverlaps then wraps the
    // pointers.
    return AllOverlaps([&](Physics2DManager& m, dynamic_array<::Collider2D*>& r)
                       { return m.OverlapPointAll(EngineVector2(point), layerMask, minDepth, maxDepth, r); });
}

int Physics2D::OverlapPointNonAlloc(const Vector2& point, Colliders* results, int layerMask, float minDepth,
                                    float maxDepth)
{
    if (!CheckPoint("OverlapPointNonAlloc", point, minDepth, maxDepth))
        return 0;
    // Uses the same engine call as OverlapPointAll, so for equal arguments the array receives the
    // leading part of that list.
    return NonAllocOverlaps(results, [&](Physics2DManager& m, dynamic_array<::Collider2D*>& r)
                            { return m.OverlapPointAll(EngineVector2(point), layerMask, minDepth, maxDepth, r); });
}

// A refused query and one that finds nothing cannot be told apart by the result; the refusal shows
// only as a warning in the log.
Collider2DRef Physics2D::OverlapCircle(const Vector2& point, float radius, int layerMask, float minDepth,
                                       float maxDepth)
{
    if (!CheckCircle("OverlapCircle", point, radius, minDepth, maxDepth))
        return Collider2DRef();
    return SingleOverlap([&](Physics2DManager& m)
                         { return m.OverlapCircle(EngineVector2(point), radius, layerMask, minDepth, maxDepth); });
}

Physics2D::Colliders Physics2D::OverlapCircleAll(const Vector2& point, float radius, int layerMask, float minDepth,
                                                 float maxDepth)
{
    if (!CheckCircle("OverlapCircleAll", point, radius, minDepth, maxDepth))
        return Colliders();
    // Point and radius are captured by reference and converted at the moment of the call, so the
    // checks above saw the very values that the engine gets.
    return AllOverlaps([&](Physics2DManager& m, dynamic_array<::Collider2D*>& r)
                       { return m.OverlapCircleAll(EngineVector2(point), radius, layerMask, minDepth, maxDepth, r); });
}

int Physics2D::OverlapCircleNonAlloc(const Vector2& point, float radius, Colliders* results, int layerMask,
                                     float minDepth, float maxDepth)
{
    if (!CheckCircle("OverlapCircleNonAlloc", point, radius, minDepth, maxDepth))
        return 0;
    // The size of results limits what is copied, not what the engine collects, so a small array
    // does not shorten the search.
    return NonAllocOverlaps(
        results, [&](Physics2DManager& m, dynamic_array<::Collider2D*>& r)
        { return m.OverlapCircleAll(EngineVector2(point), radius, layerMask, minDepth, maxDepth, r); });
}

// The two corners are handed on in the order given.
Collider2DRef Physics2D::OverlapArea(const Vector2& pointA, const Vector2& pointB, int layerMask, float minDepth,
                                     float maxDepth)
{
    if (!CheckArea("OverlapArea", pointA, pointB, minDepth, maxDepth))
        return Collider2DRef();
    return SingleOverlap(
        [&](Physics2DManager& m)
        { return m.OverlapArea(EngineVector2(pointA), EngineVector2(pointB), layerMask, minDepth, maxDepth); });
}

Physics2D::Colliders Physics2D::OverlapAreaAll(const Vector2& pointA, const Vector2& pointB, int layerMask,
                                               float minDepth, float maxDepth)
{
    if (!CheckArea("OverlapAreaAll", pointA, pointB, minDepth, maxDepth))
        return Colliders();
    // The lambda matches the (manager, list) form that AllOverlaps expects; what it returns is not
    // used there.
    return AllOverlaps(
        [&](Physics2DManager& m, dynamic_array<::Collider2D*>& r)
        { return m.OverlapAreaAll(EngineVector2(pointA), EngineVector2(pointB), layerMask, minDepth, maxDepth, r); });
}

int Physics2D::OverlapAreaNonAlloc(const Vector2& pointA, const Vector2& pointB, Colliders* results, int layerMask,
                                   float minDepth, float maxDepth)
{
    if (!CheckArea("OverlapAreaNonAlloc", pointA, pointB, minDepth, maxDepth))
        return 0;
    // Shares the lambda form of OverlapAreaAll, with NonAllocOverlaps cutting the list to the
    // array's size.
    return NonAllocOverlaps(
        results, [&](Physics2DManager& m, dynamic_array<::Collider2D*>& r)
        { return m.OverlapAreaAll(EngineVector2(pointA), EngineVector2(pointB), layerMask, minDepth, maxDepth, r); });
}

namespace
{
// The single-hit casts' internal calls write the hit into the script's local; colliders cross
// as their script objects.
void Physics2D_Internal_Linecast(const Vector2& start, const Vector2& end, int layerMask, float minDepth,
                                 float maxDepth, RaycastHit2D& hit)
{
    // The whole record is assigned, so a miss or a refused query overwrites an earlier hit in the
    // script's local with the default one. The other cast wrappers below do the same.
    hit = Physics2D::Linecast(start, end, layerMask, minDepth, maxDepth);
}
void Physics2D_Internal_Raycast(const Vector2& origin, const Vector2& direction, float distance, int layerMask,
                                float minDepth, float maxDepth, RaycastHit2D& hit)
{
    hit = Physics2D::Raycast(origin, direction, distance, layerMask, minDepth, maxDepth);
}
void Physics2D_Internal_CircleCast(const Vector2& origin, float radius, const Vector2& direction, float distance,
                                   int layerMask, float minDepth, float maxDepth, RaycastHit2D& hit)
{
    hit = Physics2D::CircleCast(origin, radius, direction, distance, layerMask, minDepth, maxDepth);
}
void Physics2D_Internal_BoxCast(const Vector2& origin, const Vector2& size, float angle, const Vector2& direction,
                                float distance, int layerMask, float minDepth, float maxDepth, RaycastHit2D& hit)
{
    hit = Physics2D::BoxCast(origin, size, angle, direction, distance, layerMask, minDepth, maxDepth);
}
// Takes the ray by reference and passes it on unchanged; the checks are made in
// Physics2D::GetRayIntersection, not here.
void Physics2D_Internal_GetRayIntersection(const Ray& ray, float distance, int layerMask, RaycastHit2D& hit)
{
    hit = Physics2D::GetRayIntersection(ray, distance, layerMask);
}
// Gravity crosses through a reference parameter in both directions: this one writes the caller's
// vector and the setter below reads it.
void Physics2D_INTERNAL_get_gravity(Vector2& value)
{
    value = Physics2D::get_gravity();
}
void Physics2D_INTERNAL_set_gravity(const Vector2& value)
{
    Physics2D::set_gravity(value);
}
// Script objects are wrapped in Collider2DRef first, so the tests for a reference without an
// engine collider are made in one place, in Physics2D::IgnoreCollision. The three wrappers that
// follow rely on this too.
void Physics2D_IgnoreCollision(Object* collider1, Object* collider2, bool ignore)
{
    Physics2D::IgnoreCollision(Collider2DRef(collider1), Collider2DRef(collider2), ignore);
}
bool Physics2D_GetIgnoreCollision(Object* collider1, Object* collider2)
{
    return Physics2D::GetIgnoreCollision(Collider2DRef(collider1), Collider2DRef(collider2));
}
bool Physics2D_IsTouching(Object* collider1, Object* collider2)
{
    return Physics2D::IsTouching(Collider2DRef(collider1), Collider2DRef(collider2));
}
bool Physics2D_IsTouchingLayers(Object* collider, int layerMask)
{
    return Physics2D::IsTouchingLayers(Collider2DRef(collider), layerMask);
}
} // namespace

// Declares the Physics2D class to the script runtime, binds its calls and then registers the
// related component classes, so one call to this function sets up the lot.
void Physics2D::Register()
{
    EngineClassBuilder("OrvaneEngine", "Physics2D").Parent(EngineClass("Object")).Sealed();
    // The strings are the names by which the script side looks the functions up, so a changed
    // string breaks the link even though the C++ still compiles. Single-hit casts and gravity are
    // bound through the wrappers above, which write into a reference parameter; the All and
    // NonAlloc forms are bound directly.
    InternalCallBinder<void>("OrvaneEngine.Physics2D")
        .Static<&Physics2D::get_velocityIterations>("get_velocityIterations")
        .Static<&Physics2D::set_velocityIterations>("set_velocityIterations")
        .Static<&Physics2D::get_positionIterations>("get_positionIterations")
        .Static<&Physics2D::set_positionIterations>("set_positionIterations")
        .Static<&Physics2D::get_velocityThreshold>("get_velocityThreshold")
        .Static<&Physics2D::set_velocityThreshold>("set_velocityThreshold")
        .Static<&Physics2D::get_minPenetrationForPenalty>("get_minPenetrationForPenalty")
        .Static<&Physics2D::set_minPenetrationForPenalty>("set_minPenetrationForPenalty")
        .Static<&Physics2D::get_timeToSleep>("get_timeToSleep")
        .Static<&Physics2D::set_timeToSleep>("set_timeToSleep")
        .Static<&Physics2D::get_queriesHitTriggers>("get_queriesHitTriggers")
        .Static<&Physics2D::set_queriesHitTriggers>("set_queriesHitTriggers")
        .Static<&Physics2D::get_queriesStartInColliders>("get_queriesStartInColliders")
        .Static<&Physics2D::set_queriesStartInColliders>("set_queriesStartInColliders")
        .Static<&Physics2D::get_changeStopsCallbacks>("get_changeStopsCallbacks")
        .Static<&Physics2D::set_changeStopsCallbacks>("set_changeStopsCallbacks")
        .Static<&Physics2D::GetIgnoreLayerCollision>("GetIgnoreLayerCollision")
        .Static<&Physics2D::IgnoreLayerCollision>("IgnoreLayerCollision")
        .Static<&Physics2D::get_maxLinearCorrection>("get_maxLinearCorrection")
        .Static<&Physics2D::set_maxLinearCorrection>("set_maxLinearCorrection")
        .Static<&Physics2D::get_maxAngularCorrection>("get_maxAngularCorrection")
        .Static<&Physics2D::set_maxAngularCorrection>("set_maxAngularCorrection")
        .Static<&Physics2D::get_maxTranslationSpeed>("get_maxTranslationSpeed")
        .Static<&Physics2D::set_maxTranslationSpeed>("set_maxTranslationSpeed")
        .Static<&Physics2D::get_maxRotationSpeed>("get_maxRotationSpeed")
        .Static<&Physics2D::set_maxRotationSpeed>("set_maxRotationSpeed")
        .Static<&Physics2D::get_baumgarteScale>("get_baumgarteScale")
        .Static<&Physics2D::set_baumgarteScale>("set_baumgarteScale")
        .Static<&Physics2D::get_baumgarteTOIScale>("get_baumgarteTOIScale")
        .Static<&Physics2D::set_baumgarteTOIScale>("set_baumgarteTOIScale")
        .Static<&Physics2D::get_linearSleepTolerance>("get_linearSleepTolerance")
        .Static<&Physics2D::set_linearSleepTolerance>("set_linearSleepTolerance")
        .Static<&Physics2D::get_angularSleepTolerance>("get_angularSleepTolerance")
        .Static<&Physics2D::set_angularSleepTolerance>("set_angularSleepTolerance")
        .Static<&Physics2D_INTERNAL_get_gravity>("INTERNAL_get_gravity")
        .Static<&Physics2D_INTERNAL_set_gravity>("INTERNAL_set_gravity")
        .Static<&Physics2D_IgnoreCollision>("IgnoreCollision")
        .Static<&Physics2D_GetIgnoreCollision>("GetIgnoreCollision")
        .Static<&Physics2D_IsTouching>("IsTouching")
        .Static<&Physics2D_IsTouchingLayers>("IsTouchingLayers")
        .Static<&Physics2D_Internal_Linecast>("INTERNAL_CALL_Internal_Linecast")
        .Static<&Physics2D::LinecastAll>("INTERNAL_CALL_LinecastAll")
        .Static<&Physics2D::LinecastNonAlloc>("INTERNAL_CALL_LinecastNonAlloc")
        .Static<&Physics2D_Internal_Raycast>("INTERNAL_CALL_Internal_Raycast")
        .Static<&Physics2D::RaycastAll>("INTERNAL_CALL_RaycastAll")
        .Static<&Physics2D::RaycastNonAlloc>("INTERNAL_CALL_RaycastNonAlloc")
        .Static<&Physics2D_Internal_CircleCast>("INTERNAL_CALL_Internal_CircleCast")
        .Static<&Physics2D::CircleCastAll>("INTERNAL_CALL_CircleCastAll")
        .Static<&Physics2D::CircleCastNonAlloc>("INTERNAL_CALL_CircleCastNonAlloc")
        .Static<&Physics2D_Internal_BoxCast>("INTERNAL_CALL_Internal_BoxCast")
        .Static<&Physics2D::BoxCastAll>("INTERNAL_CALL_BoxCastAll")
        .Static<&Physics2D::BoxCastNonAlloc>("INTERNAL_CALL_BoxCastNonAlloc")
        .Static<&Physics2D_Internal_GetRayIntersection>("INTERNAL_CALL_Internal_GetRayIntersection")
        .Static<&Physics2D::GetRayIntersectionAll>("INTERNAL_CALL_GetRayIntersectionAll")
        .Static<&Physics2D::GetRayIntersectionNonAlloc>("INTERNAL_CALL_GetRayIntersectionNonAlloc")
        .Static<&Physics2D::OverlapPoint>("INTERNAL_CALL_OverlapPoint")
        .Static<&Physics2D::OverlapPointAll>("INTERNAL_CALL_OverlapPointAll")
        .Static<&Physics2D::OverlapPointNonAlloc>("INTERNAL_CALL_OverlapPointNonAlloc")
        .Static<&Physics2D::OverlapCircle>("INTERNAL_CALL_OverlapCircle")
        .Static<&Physics2D::OverlapCircleAll>("INTERNAL_CALL_OverlapCircleAll")
        .Static<&Physics2D::OverlapCircleNonAlloc>("INTERNAL_CALL_OverlapCircleNonAlloc")
        .Static<&Physics2D::OverlapArea>("INTERNAL_CALL_OverlapArea")
        .Static<&Physics2D::OverlapAreaAll>("INTERNAL_CALL_OverlapAreaAll")
        .Static<&Physics2D::OverlapAreaNonAlloc>("INTERNAL_CALL_OverlapAreaNonAlloc");
    // These classes have registration functions of their own; the derived joints have none, so
    // Joint2DRef::Register is the one entry for joints.
    Collider2DRef::Register();
    Rigidbody2DRef::Register();
    Joint2DRef::Register();
    Effector2DRef::Register();
}

void Physics2D::ResetForTests()
{
    // Forgets the held IDs without making the bodies dynamic again, so a drag from one test is not
    // released into objects of the next.
    DraggedBodyIDs().clear();
}
} // namespace OrvaneEngine
