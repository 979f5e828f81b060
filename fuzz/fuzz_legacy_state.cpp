// Fuzzes the receiving side of network-view state. The first byte picks the observed component
// (bits 0-1: transform, rigid body, animation with three states) and the state synchronisation
// (bit 2: reliable with delta, else unreliable); the second is the length of a first message,
// unpacked as an initial state (which sets the baseline, of any length the bytes give); the rest
// is unpacked as an update against it. Nothing may crash or read past the stream, and no value
// that is not finite may reach the transform.
#include "FuzzRequire.h"

#include "Platform/Transport/BitStream.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePackers.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace
{
// Three animation states that keep what they are given.
class FuzzAnimationStates : public IAnimationStateNetworkProvider
{
public:
    int GetNetworkAnimationStateCount(Animation&) override { return 3; }
    void GetNetworkAnimationState(Animation&, AnimationStateForNetwork* states, int count) override
    {
        for (int i = 0; i < count && i < 3; ++i)
            states[i] = m_States[i];
    }
    void SetNetworkAnimationState(Animation&, const AnimationStateForNetwork* states, int count) override
    {
        FuzzRequire::Require(count == 3);
        for (int i = 0; i < count; ++i)
            m_States[i] = states[i];
    }

private:
    AnimationStateForNetwork m_States[3];
};

struct StateFuzzFixture
{
    NetworkView* views[3];
    Transform* transform;
};

const StateFuzzFixture& StateFuzzFixtureOnce()
{
    static StateFuzzFixture s_Fixture = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        InitializeObjectModel(nullptr);
        auto* manager = static_cast<NetworkManager*>(
            Object::Produce(NetworkManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, manager);
        // Three fixed states stand in for the module's provider, which stays held here.
        static IAnimationStateNetworkProvider* s_ModuleProvider = GetIAnimationStateNetworkProvider();
        (void)s_ModuleProvider;
        static FuzzAnimationStates s_States;
        SetIAnimationStateNetworkProvider(&s_States);
        StateFuzzFixture fixture{};
        Orvane::GameObject& moved = CreateGameObject("moved", "Transform", "NetworkView", nullptr);
        Orvane::GameObject& body = CreateGameObject("body", "Transform", "Rigidbody", "NetworkView", nullptr);
        Orvane::GameObject& animated = CreateGameObject("animated", "Transform", "Animation", "NetworkView", nullptr);
        fixture.views[0] = moved.QueryComponent<NetworkView>();
        fixture.views[0]->SetObserved(moved.QueryComponentTransform());
        fixture.views[1] = body.QueryComponent<NetworkView>();
        fixture.views[1]->SetObserved(body.QueryComponentImplementation(54));
        fixture.views[2] = animated.QueryComponent<NetworkView>();
        fixture.views[2]->SetObserved(animated.QueryComponent<Animation>());
        fixture.transform = moved.QueryComponentTransform();
        return fixture;
    }();
    return s_Fixture;
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using FuzzRequire::Require;
    if (size < 2)
        return 0;
    const StateFuzzFixture& fixture = StateFuzzFixtureOnce();
    NetworkView& view = *fixture.views[(data[0] & 3) % 3];
    view.SetStateSynchronization((data[0] & 4) != 0 ? 1 : 2);
    const size_t first = data[1] < size - 2 ? data[1] : size - 2;
    PeerKit::BitStream initial(data + 2, first);
    view.Unpack(initial, NetworkMessageInfo(), kInitialState);
    Require(initial.GetReadOffset() <= initial.GetNumberOfBitsUsed());
    Require(view.HasReceivedInitialState());
    PeerKit::BitStream update(data + 2 + first, size - 2 - first);
    view.Unpack(update, NetworkMessageInfo(), kStateUpdate);
    Require(update.GetReadOffset() <= update.GetNumberOfBitsUsed());
    // A delta baseline never outgrows the values one update carries.
    Require(view.GetLastReceivedState().size() <= 3u * 9u + 64u);
    Require(Finite(fixture.transform->GetLocalPosition()) && Finite(fixture.transform->GetLocalScale()));
    return 0;
}
