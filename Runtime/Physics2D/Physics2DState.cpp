/*
 * Owns the lifetime of the single Box2D world and hooks 2D physics into the player loop.
 * InitializePhysicsManager2D builds the state and its world, RecreateWorld swaps an unused world
 * for a fresh one, and CleanupPhysicsManager2D undoes it all. Other code reaches the world through
 * the global state pointer.
 */
#include "Runtime/Physics2D/Physics2DState.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoopCallbacks.h"
#include "Runtime/Physics2D/Box2DCompat.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <box2d/box2d.h>

Physics2DState* g_Physics2DState = nullptr;

namespace
{
void CallPhysics2DDynamicUpdate()
{
    if (IPhysics2D* physics = GetIPhysics2D())
        physics->DynamicUpdate();
}

void CallPhysics2DFixedUpdate()
{
    if (IPhysics2D* physics = GetIPhysics2D())
        physics->FixedUpdate();
}
} // namespace

void Physics2DState::CreateWorld(const Vector2f& gravity)
{
    m_World = ORVANE_NEW(b2World, kMemPhysics2D)(b2Vec2(gravity.x, gravity.y));
    // The world keeps pointers to these two members, so the state must outlive the world.
    m_World->SetContactListener(&m_Listener);
    m_World->SetContactFilter(&m_Filter);
    m_SensorFixtures = 0;
    const b2BodyDef ground;
    m_GroundBody = Box2DCompat::CreateBody(*m_World, ground);
}

void Physics2DState::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    // The order matters: fixtures are forgotten and the ground body destroyed while the world that
    // holds them still exists.
    Box2DCompat::ForgetAllFixtures();
    Box2DCompat::DestroyBody(*m_World, m_GroundBody);
    m_GroundBody = nullptr;
    ORVANE_DELETE(m_World, kMemPhysics2D);
    m_World = nullptr;
}

void Physics2DState::RecreateWorld()
{
    // The ground body counts as one, so a count above 1 means that another body exists. Replacing
    // the world would leave that body's owner with a dangling pointer.
    if (m_World == nullptr || m_World->GetBodyCount() > 1 || m_World->GetJointCount() != 0)
        return;
    if (m_GroundBody != nullptr &&
        (m_GroundBody->GetFixtureList() != nullptr || m_GroundBody->GetJointList() != nullptr))
        return;
    DestroyWorld();
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    CreateWorld(settings != nullptr ? settings->GetGravity() : Vector2f(0.0f, -9.81f));
}

void InitializePhysicsManager2D()
{
    if (g_Physics2DState != nullptr)
        return;
    auto* state = ORVANE_NEW(Physics2DState, kMemPhysics)();
    g_Physics2DState = state;
    state->m_Manager = static_cast<Physics2DManager*>(GetIPhysics2D());
    // Uses the default gravity; loaded settings set theirs later through UpdateBox2DGravity.
    state->CreateWorld(Vector2f(0.0f, -9.81f));
    gPlayerLoopCallbacks.Physics2DUpdate = &CallPhysics2DDynamicUpdate;
    gPlayerLoopCallbacks.Physics2DFixedUpdate = &CallPhysics2DFixedUpdate;
}

void CleanupPhysicsManager2D()
{
    Physics2DState* state = g_Physics2DState;
    if (state == nullptr)
        return;
    state->DestroyWorld();
    state->m_Manager = nullptr;
    gPlayerLoopCallbacks.Physics2DUpdate = nullptr;
    gPlayerLoopCallbacks.Physics2DFixedUpdate = nullptr;
    g_Physics2DState = nullptr;
    ORVANE_DELETE(state, kMemPhysics);
}

void RecreatePhysicsWorld2D()
{
    if (g_Physics2DState != nullptr)
        g_Physics2DState->RecreateWorld();
}

// Requires an existing state and world; neither pointer is checked.
b2World& GetPhysicsWorld2D()
{
    return *g_Physics2DState->m_World;
}

b2Body* GetPhysicsGroundBody2D()
{
    return g_Physics2DState->m_GroundBody;
}
