#pragma once
// NetworkProximityChecker: lets only the clients whose player is near a networked object observe
// it. The server asks it whether a connection may see the object and which connections should,
// and rebuilds the object's observers at a fixed interval; on a client it hides or shows the
// object's renderers as its local visibility changes. Nearby players are found through their
// colliders, in the 3D or the 2D physics world.
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/networking/objects/NetworkBehaviour.h"

namespace OrvaneEngine::Networking
{
class NetworkProximityChecker : public NetworkBehaviour
{
public:
    enum class CheckMethod : int
    {
        Physics3D = 0,
        Physics2D = 1,
    };

    int visibilityRange = 10;
    float visibilityUpdateInterval = 1.0f;
    CheckMethod checkMethod = CheckMethod::Physics3D;
    bool forceHidden = false;

    void Update();
    bool OnCheckObserver(NetworkConnection& newObserver) override;
    bool OnRebuildObservers(ConnectionSet& observers, bool initialize) override;
    void OnSetLocalVisibility(bool vis) override;
    // Switches every renderer of the object and of its whole hierarchy below.
    static void SetVis(const GameObjectRef& go, bool vis);

    float get_lastVisibilityUpdate() const { return m_LastVisibilityUpdate; }

    static MonoClass* Register(MonoImage* image);

private:
    float m_LastVisibilityUpdate = 0.0f;
};
} // namespace OrvaneEngine::Networking
