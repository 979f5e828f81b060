/*
 * Turns an effector's contact list into forces. ContactUpdateCallback fixes the flow and the world
 * height of the surface once, then asks one of two free functions for the wet area and centroid of
 * each eligible fixture and derives buoyancy, flow and drag from that pair. Whole-shape areas come
 * from the unit-density masses Collider2D records when it builds its fixtures. The setters and
 * CheckConsistency hold the settings to the same ranges, and the callback uses them without
 * checking again. It reads them afresh on each call, so a changed setting needs no rebuild.
 */
#include "Runtime/Physics2D/BuoyancyEffector2D.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/JointTypes2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

ORVANE_IMPLEMENT_OBJECT(BuoyancyEffector2D, false)

namespace
{
// Keeps the flow angle short of a full turn in either direction.
constexpr float kMaxFlowAngle = 359.9999f;
} // namespace

void RegisterClass_BuoyancyEffector2D()
{
    RegisterInitializeClassCallback(BuoyancyEffector2D::kClassID, &BuoyancyEffector2D::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void BuoyancyEffector2D::Reset()
{
    // The values below repeat the member initialisers in the class, so a new default has to be
    // changed in both places.
    Super::Reset();
    m_SurfaceLevel = 0.0f;
    m_Density = 2.0f;
    m_LinearDrag = 5.0f;
    m_AngularDrag = 5.0f;
    m_FlowAngle = 0.0f;
    m_FlowMagnitude = 0.0f;
    m_FlowVariation = 0.0f;
}

void BuoyancyEffector2D::CheckConsistency()
{
    // Transfer writes the fields directly, so the ranges of the setters are applied again here. A
    // range changed in one place must change in the other.
    Super::CheckConsistency();
    m_SurfaceLevel = ClampJointValue(m_SurfaceLevel, -kJointValueLimit, kJointValueLimit);
    m_Density = ClampJointValue(m_Density, 0.0f, kJointValueLimit);
    m_LinearDrag = ClampJointValue(m_LinearDrag, 0.0f, kJointValueLimit);
    m_AngularDrag = ClampJointValue(m_AngularDrag, 0.0f, kJointValueLimit);
    m_FlowAngle = ClampJointValue(m_FlowAngle, -kMaxFlowAngle, kMaxFlowAngle);
    m_FlowMagnitude = ClampJointValue(m_FlowMagnitude, -kJointValueLimit, kJointValueLimit);
    m_FlowVariation = ClampJointValue(m_FlowVariation, -kJointValueLimit, kJointValueLimit);
}

void BuoyancyEffector2D::SetSurfaceLevel(float level)
{
    StoreClamped(m_SurfaceLevel, level, -kJointValueLimit, kJointValueLimit, "surfaceLevel");
}

void BuoyancyEffector2D::SetDensity(float density)
{
    // Density is the one setting here that can also wake the touching bodies. The others are just
    // stored and take effect at the next ContactUpdateCallback.
    if (StoreClamped(m_Density, density, 0.0f, kJointValueLimit, "density"))
        WakeAllContacts();
}

void BuoyancyEffector2D::SetLinearDrag(float drag)
{
    StoreClamped(m_LinearDrag, drag, 0.0f, kJointValueLimit, "linearDrag");
}

void BuoyancyEffector2D::SetAngularDrag(float drag)
{
    StoreClamped(m_AngularDrag, drag, 0.0f, kJointValueLimit, "angularDrag");
}

void BuoyancyEffector2D::SetFlowAngle(float angle)
{
    StoreClamped(m_FlowAngle, angle, -kMaxFlowAngle, kMaxFlowAngle, "flowAngle");
}

void BuoyancyEffector2D::SetFlowMagnitude(float magnitude)
{
    StoreClamped(m_FlowMagnitude, magnitude, -kJointValueLimit, kJointValueLimit, "flowMagnitude");
}

void BuoyancyEffector2D::SetFlowVariation(float variation)
{
    StoreClamped(m_FlowVariation, variation, -kJointValueLimit, kJointValueLimit, "flowVariation");
}

float BuoyancyEffector2D::GetSurfaceHeight() const
{
    const Transform& transform = GetGameObject().GetComponentTransform();
    // The level is scaled but not rotated, so the surface stays horizontal when the object turns.
    // With y = 3, scale 2 and level 0.5 the line is at 4; a negative scale puts a positive level
    // below the object.
    return transform.GetPosition().y + transform.GetWorldScaleLossy().y * m_SurfaceLevel;
}

float CalculateCircleSubmergedArea(const b2Vec2& center, float radius, float surface, b2Vec2& centroid)
{
    // Positive when the centre is under the line. Beyond one radius either way the circle is
    // wholly dry or wholly wet, which also keeps h / r inside the domain of asin below.
    const float depth = surface - center.y;
    if (depth < -radius)
        return 0.0f;
    if (depth > radius)
    {
        centroid = center;
        return 3.1415927f * radius * radius;
    }
    // Area of the circular segment under the line, worked in double because the two terms nearly
    // cancel when the circle barely dips in. At h = 0 it gives r * r * pi / 2, half the circle.
    const double r = radius;
    const double h = depth;
    const float area =
        static_cast<float>(r * r * (std::asin(h / r) + 1.5707963705062866) + h * std::sqrt(r * r - h * h));
    // Written as a negated test so that NaN also counts as dry, and so the division by area below
    // cannot meet zero.
    if (!(area > 0.0f))
        return 0.0f;
    const float chord = radius * radius - depth * depth;
    // The centroid lies straight below the centre. For a unit circle half under, the area is
    // 1.5708 and the drop is 0.6667 / 1.5708 = 0.424.
    centroid.Set(center.x, center.y - (2.0f / 3.0f) * std::pow(chord, 1.5f) / area);
    return area;
}

float CalculatePolygonSubmergedArea(const b2Transform& transform, const b2Fixture& fixture, float storedArea,
                                    const b2Vec2& storedCenter, float surface, b2Vec2& centroid)
{
    const auto& polygon = static_cast<const b2PolygonShape&>(*fixture.GetShape());
    const int n = polygon.m_count;
    const b2Vec2* v = polygon.m_vertices;
    // The surface in the shape's frame: the world normal (0, 1) turned back by the body angle.
    const b2Vec2 normal(transform.q.s, transform.q.c);
    const float offset = surface - transform.p.y;
    float depth[b2_maxPolygonVertices];
    bool submerged[b2_maxPolygonVertices];
    for (int i = 0; i < n; ++i)
    {
        // Signed height of the vertex over the surface, negative when under. A vertex lying on the
        // line counts as dry, so the two ends of a crossing edge have different heights and the
        // lambda divisions below cannot divide by zero.
        depth[i] = b2Dot(normal, v[i]) - offset;
        submerged[i] = depth[i] < -b2_epsilon;
    }
    int into = -1;
    int out = -1;
    int dives = 0;
    // Records the edges where the outline crosses the line, by their first vertex: into goes from
    // dry to wet, out from wet to dry. The edge from the last vertex back to vertex 0 is not
    // visited here.
    for (int i = 1; i < n; ++i)
    {
        if (submerged[i] && !submerged[i - 1])
        {
            into = i - 1;
            ++dives;
        }
        else if (!submerged[i] && submerged[i - 1])
        {
            out = i - 1;
            ++dives;
        }
    }
    if (dives == 0)
    {
        // Without a crossing all vertices are on the same side, so the last one speaks for the
        // whole polygon.
        if (!submerged[n - 1])
            return 0.0f;
        centroid = b2Mul(transform, storedCenter);
        return storedArea;
    }
    // A convex outline crosses twice, so a single find means the other crossing is on the closing
    // edge n - 1 to 0. For a unit square centred on the line, vertices 0 and 1 are wet: the loop
    // finds out = 1 and into becomes 3.
    if (dives == 1)
    {
        if (into < 0)
            into = n - 1;
        else
            out = n - 1;
    }
    if (into < 0 || out < 0)
        return 0.0f;
    const int into2 = (into + 1) % n;
    const int out2 = (out + 1) % n;
    // Fraction along the edge at which the height reaches zero. Heights of 0.5 and -0.5 give 0.5,
    // the middle of the edge.
    const float inLambda = -depth[into] / (depth[into2] - depth[into]);
    const float outLambda = -depth[out] / (depth[out2] - depth[out]);
    const b2Vec2 inPoint = (1.0f - inLambda) * v[into] + inLambda * v[into2];
    const b2Vec2 outPoint = (1.0f - outLambda) * v[out] + outLambda * v[out2];
    float area = 0.0f;
    b2Vec2 center(0.0f, 0.0f);
    b2Vec2 p2 = v[into2];
    // The fan is bounded by the vertex count: the walk from into2 reaches out2 within n steps.
    for (int i = into2, guard = 0; i != out2 && guard < n; ++guard)
    {
        i = (i + 1) % n;
        const b2Vec2 p3 = i == out2 ? outPoint : v[i];
        const float triangle = 0.5f * b2Cross(p2 - inPoint, p3 - inPoint);
        area += triangle;
        center += triangle * 0.33333334f * (inPoint + p2 + p3);
        p2 = p3;
    }
    // An empty fan (into2 equal to out2) has nothing under the line.
    if (!(area > 0.0f))
        return 0.0f;
    center *= 1.0f / area;
    centroid = b2Mul(transform, center);
    return area;
}

void BuoyancyEffector2D::ContactUpdateCallback(float deltaTime)
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const b2Vec2 gravity = settings != nullptr ? ToB2Vec(settings->GetGravity()) : b2Vec2(0.0f, -9.81f);
    // Drawn once per call, so all contacts feel the same flow during one update.
    const float flow = m_FlowMagnitude + m_FlowVariation * m_Random.GetFloat();
    const float flowAngle = m_FlowAngle * kPhysics2DDegreesToRadians;
    const b2Vec2 flowForce(flow * std::cos(flowAngle), flow * std::sin(flowAngle));
    const float surface = GetSurfaceHeight();
    const float linearTolerance = g_Box2DTuning.linearSleepTolerance;
    const float angularTolerance = g_Box2DTuning.angularSleepTolerance;
    for (const EffectorContact& record : m_Contacts)
    {
        // Both pointers are followed before any test, so a record in the list must have its body
        // and fixture set.
        b2Body& body = *record.m_OtherBody;
        const b2Fixture& fixture = *record.m_OtherFixture;
        if (body.GetType() != b2_dynamicBody || fixture.IsSensor() || record.m_OtherCollider == nullptr)
            continue;
        float storedArea = 0.0f;
        Vector2f storedCenter;
        // The area is zero for shapes without an interior, such as edges, and the lookup fails for
        // a fixture the collider does not list.
        if (!record.m_OtherCollider->GetFixtureArea(&fixture, storedArea, storedCenter) || storedArea == 0.0f)
            continue;
        const auto* owner = static_cast<const Rigidbody2D*>(Box2DCompat::GetUserData(body));
        if (owner != nullptr && owner->GetUseAutoMass() && record.m_OtherCollider->GetDensity() == 0.0f)
            continue;
        b2Vec2 centroid(0.0f, 0.0f);
        float area = 0.0f;
        const b2Shape& shape = *fixture.GetShape();
        // The stored area and centre serve just the fully sunk polygon. Other shape types leave
        // area at 0 and drop out at the epsilon test.
        if (shape.GetType() == b2Shape::e_polygon)
            area = CalculatePolygonSubmergedArea(body.GetTransform(), fixture, storedArea, ToB2Vec(storedCenter),
                                                 surface, centroid);
        else if (shape.GetType() == b2Shape::e_circle)
            area =
                CalculateCircleSubmergedArea(b2Mul(body.GetTransform(), static_cast<const b2CircleShape&>(shape).m_p),
                                             shape.m_radius, surface, centroid);
        if (area < b2_epsilon)
            continue;
        // Opposes gravity with the weight of the displaced fluid. Area 0.5, density 2, gravity
        // scale 1 and gravity -9.81 give 9.81 upwards.
        const b2Vec2 buoyancy = -area * m_Density * body.GetGravityScale() * gravity;
        const b2Vec2 velocity = body.GetLinearVelocityFromWorldPoint(centroid);
        const b2Vec2 effectorVelocity = record.m_EffectorBody != nullptr
                                            ? record.m_EffectorBody->GetLinearVelocityFromWorldPoint(centroid)
                                            : b2Vec2(0.0f, 0.0f);
        // The cap is the force that would cancel the relative velocity in one step, so strong drag
        // slows the body instead of throwing it backwards. A mass of 1 and a step of 0.02 cap the
        // factor at 50.
        const float linearDrag = std::min(area * m_LinearDrag, body.GetMass() / deltaTime);
        const b2Vec2 force = buoyancy + area * flowForce - linearDrag * (velocity - effectorVelocity);
        // Applying a force with true wakes the body, so one within the sleep tolerance is dropped
        // and a resting body can fall asleep.
        if (force.LengthSquared() > linearTolerance * linearTolerance)
            body.ApplyForce(force, centroid, true);
        // Capped like the linear drag, with inertia in place of mass. It works against the body's
        // own spin and takes no account of the effector's.
        const float angularDrag = std::min(area * m_AngularDrag, body.GetInertia() / deltaTime);
        const float torque = -angularDrag * body.GetAngularVelocity();
        if (torque * torque > angularTolerance * angularTolerance)
            body.ApplyTorque(torque, true);
    }
}

template<class TransferFunction>
void BuoyancyEffector2D::Transfer(TransferFunction& transfer)
{
    // The random generator is not transferred, so its state is not part of the saved data.
    Super::Transfer(transfer);
    TRANSFER(m_SurfaceLevel);
    TRANSFER(m_Density);
    TRANSFER(m_LinearDrag);
    TRANSFER(m_AngularDrag);
    TRANSFER(m_FlowAngle);
    TRANSFER(m_FlowMagnitude);
    TRANSFER(m_FlowVariation);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(BuoyancyEffector2D)
