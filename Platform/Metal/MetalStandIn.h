#pragma once
// Which stand-in framework the process sees: a test installs a device, a queue and a bundle;
// without one the shell answers null, as on a machine without the framework.
namespace mtl
{
class Bundle;
class CommandQueue;
class Device;

struct StandIn
{
    Device* device = nullptr;
    CommandQueue* queue = nullptr;
    Bundle* bundle = nullptr;
};

// The caller keeps the objects alive until it installs an empty stand-in again.
void InstallStandIn(const StandIn& standIn);
const StandIn& InstalledStandIn();
} // namespace mtl
