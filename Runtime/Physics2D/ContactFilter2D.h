#pragma once
// ContactFilter2D: the world's contact filter, asked by Box2D for every new fixture pair and
// after every refilter: static-kinematic pairs without a trigger, disabled colliders, pairs an
// effector's collider mask refuses, ignored layers and ignored collider pairs never collide.
#include <box2d/b2_world_callbacks.h>

class ContactFilter2D : public b2ContactFilter
{
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};
