#pragma once
// NetworkManager: the part the per-frame entry calls; the manager itself is built with the
// network manager.
namespace OrvaneEngine::Networking
{
class NetworkManager
{
public:
    static void UpdateScene() {}
};
} // namespace OrvaneEngine::Networking
