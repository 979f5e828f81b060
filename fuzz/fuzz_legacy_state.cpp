// Fuzzes the receiving side of network-view state. The first byte picks the observed component
// (bits 0-1: transform, rigid body, animation with three states, or a script whose
// OnSerializeNetworkView serialises one value of every kind a script stream takes) and the state synchronisation
// (bit 2: reliable with delta, else unreliable); the second is the length of a first message,
// unpacked as an initial state (which sets the baseline, of any length the bytes give); the rest
// is unpacked as an update against it. Nothing may crash or read past the stream, and no value
// that is not finite may reach the transform.
#include "FuzzRequire.h"
#include "fuzz/FuzzLegacyScripts.h"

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
#include "scripting-api/BitStream.h"
#include "scripting-api/NetworkViewID.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace LegacyStateFuzz
{
// One value of every kind, in one fixed order, as a script's serialiser reads and writes them.
struct FuzzStateScript : OrvaneEngine::MonoBehaviour
{
    void OnSerializeNetworkView(OrvaneEngine::BitStream* stream, OrvaneEngine::NetworkMessageInfo)
    {
        const OrvaneEngine::BitStreamRef s(stream);
        s.Serialize(flag);
        s.Serialize(letter);
        s.Serialize(small);
        s.Serialize(number);
        s.Serialize(speed, 0.01f);
        s.Serialize(turn);
        s.Serialize(at, 0.001f);
        s.Serialize(player);
        s.Serialize(view);
        s.Serialize(label);
        ++serialised;
    }
    bool flag = false;
    char16_t letter = 0;
    int16_t small = 0;
    int32_t number = 0;
    float speed = 0;
    OrvaneEngine::Quaternion turn;
    OrvaneEngine::Vector3 at;
    OrvaneEngine::NetworkPlayer player;
    OrvaneEngine::NetworkViewID view;
    std::string label;
    int serialised = 0;
};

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
    NetworkView* views[4];
    Transform* transform;
};

const StateFuzzFixture& StateFuzzFixtureOnce()
{
    static StateFuzzFixture s_Fixture = []
    {
        FuzzLegacyScripts::Runtime& runtime = FuzzLegacyScripts::RuntimeOnce();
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
        MonoClass* script = ManagedClassBuilder(runtime.image, "Fuzz", "StateScript")
                                .Parent(FuzzLegacyScripts::MonoBehaviourClass())
                                .CppType<FuzzStateScript>()
                                .Method<&FuzzStateScript::OnSerializeNetworkView>("OnSerializeNetworkView");
        Orvane::GameObject& scripted = CreateGameObject("scripted", "Transform", "NetworkView", nullptr);
        fixture.views[3] = scripted.QueryComponent<NetworkView>();
        fixture.views[3]->SetObserved(&FuzzLegacyScripts::Attach(scripted, script));
        return fixture;
    }();
    return s_Fixture;
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace LegacyStateFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace LegacyStateFuzz;
    using FuzzRequire::Require;
    if (size < 2)
        return 0;
    const StateFuzzFixture& fixture = StateFuzzFixtureOnce();
    NetworkView& view = *fixture.views[data[0] & 3];
    view.SetStateSynchronization((data[0] & 4) != 0 ? 1 : 2);
    const size_t first = data[1] < size - 2 ? data[1] : size - 2;
    PeerKit::BitStream initial(data + 2, first);
    view.Unpack(initial, NetworkMessageInfo(), kInitialState);
    Require(initial.GetReadOffset() <= initial.GetNumberOfBitsUsed());
    Require(view.HasReceivedInitialState());
    PeerKit::BitStream update(data + 2 + first, size - 2 - first);
    view.Unpack(update, NetworkMessageInfo(), kStateUpdate);
    Require(update.GetReadOffset() <= update.GetNumberOfBitsUsed());
    // A delta baseline never outgrows the values one update carries: for the script, nine fixed
    // values and a string within its bound.
    const bool script = (data[0] & 3) == 3;
    Require(view.GetLastReceivedState().size() <= (script ? 128u + 2u * 4096u : 3u * 9u + 64u));
    Require(Finite(fixture.transform->GetLocalPosition()) && Finite(fixture.transform->GetLocalScale()));
    // The script's streams and strings are the collector's: free them within the run.
    if (script)
        mono_gc_collect(0);
    return 0;
}
