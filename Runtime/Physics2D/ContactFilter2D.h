#pragma once
// ContactFilter2D: the world's contact filter. Until the layer, effector and ignored-pair
// tests land it answers with Box2D's own group and mask test.
#include <box2d/b2_world_callbacks.h>

class ContactFilter2D : public b2ContactFilter
{
};
