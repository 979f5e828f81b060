#pragma once
// Cluster rendering as an optional module: two queries that gate the frame's time step
// (it runs when the first is non-zero or the second is 1). No module of this build
// installs one.
class IClusterRenderer
{
public:
    virtual ~IClusterRenderer() = default;
    virtual int GetTimeStepGateA() = 0;
    virtual int GetTimeStepGateB() = 0;
};

IClusterRenderer* GetIClusterRenderer();
// Nothing in the engine installs a cluster renderer; tests and later hosts may.
void SetIClusterRenderer(IClusterRenderer* renderer);
