#pragma once
// IPhysics2D: what the engine calls of the 2D physics module, installed by the module when it
// initialises (GetIPhysics2D). The query slots join when the 2D queries land.
class IPhysics2D
{
public:
    virtual ~IPhysics2D() = default;
    // One fixed step of the world.
    virtual void FixedUpdate() = 0;
    // Once per frame after the fixed steps: interpolated and extrapolated poses.
    virtual void DynamicUpdate() = 0;
};
