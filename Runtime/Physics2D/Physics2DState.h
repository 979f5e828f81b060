#pragma once
// Physics2DState: the process-wide 2D physics state: the one Box2D world, its static ground
// body (the body of colliders without a rigid body), and the contact listener and filter
// installed on the world.
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/ContactFilter2D.h"

class b2Body;
class b2World;
class Physics2DManager;

struct Physics2DState
{
    Physics2DManager* m_Manager = nullptr; // registered in the module registry, not owned
    b2World* m_World = nullptr;            // owned
    b2Body* m_GroundBody = nullptr;
    CollisionListener2D m_Listener;
    ContactFilter2D m_Filter;
    // Sensor fixtures the colliders made in this world and have not destroyed themselves; those
    // a body took with it stay counted, so the count is never below the true one. While it is 0
    // the step's two sensor passes have nothing to find.
    int m_SensorFixtures = 0;

    void CreateWorld(const Vector2f& gravity);
    void DestroyWorld();
    // Replaces an empty world (ground body alone, without fixtures or joints) by a fresh one
    // with the settings' gravity; a world holding anything stays.
    void RecreateWorld();
};

extern Physics2DState* g_Physics2DState;

// Creates the state, the world with gravity (0, -9.81) and installs the two player-loop hooks.
void InitializePhysicsManager2D();
void CleanupPhysicsManager2D();
void RecreatePhysicsWorld2D();

b2World& GetPhysicsWorld2D();
b2Body* GetPhysicsGroundBody2D();
