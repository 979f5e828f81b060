#pragma once
// The floor the particle collision rows cast against: 8 x 8 boxes of 2 x 1 x 2 whose tops are at
// y = 0, as the centre of each tile and as a raw Bullet collision world of the same boxes (the
// baseline's scene).
#include "Runtime/Math/Vector3.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace BenchBoxTiles
{
constexpr int kTiles = 8;

inline Vector3f TileCentre(int i)
{
    return Vector3f(float(i % kTiles) * 2.0f - float(kTiles) + 1.0f, -0.5f,
                    float(i / kTiles) * 2.0f - float(kTiles) + 1.0f);
}

struct BulletTiles
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape box{btVector3(1.0f, 0.5f, 1.0f)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    BulletTiles()
    {
        for (int i = 0; i < kTiles * kTiles; ++i)
        {
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(&box);
            const Vector3f c = TileCentre(i);
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
            world.addCollisionObject(object.get());
            objects.push_back(std::move(object));
        }
        world.updateAabbs();
    }
    ~BulletTiles()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }
    BulletTiles(const BulletTiles&) = delete;
    BulletTiles& operator=(const BulletTiles&) = delete;
};
} // namespace BenchBoxTiles
