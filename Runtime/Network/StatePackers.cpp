/*
 * Carries the state of transforms, rigid bodies, animations and scripts through a BitstreamPacker,
 * with the same Serialize calls serving both directions. The order of those calls is the layout of
 * the data, so a change to it must reach both peers together. On reading, values are gathered in
 * locals and applied together after the last one; transforms and rigid bodies are first tested for
 * finite numbers. A script instead gets a stream object that points at the packer while its method
 * runs.
 */
#include "Runtime/Network/StatePackers.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Platform/Transport/GetTime.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"

#include <cmath>
#include <vector>

namespace
{
// Also passed for scale and for linear and angular velocity, so a change here reaches more than
// positions.
constexpr float kPositionDelta = 0.00001f;
constexpr float kRotationDelta = 0.0001f;
constexpr float kAnimationDelta = 0.01f;

// Tells "not logged yet" apart from a log at time 0; without it a first refusal at clock value 500
// would fall inside the 1000 window and go unreported.
bool g_NonFiniteLogged = false;
uint64_t g_NonFiniteLogTime = 0;

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A peer that sends NaN or infinity would otherwise poison the scene; the update is dropped.
void RefuseNonFinite(const Object& target, const char* kind)
{
    const uint64_t now = PeerKit::GetTime();
    // One window serves all objects and kinds: a rigid body refused 400 after a transform gets no
    // message, though its caller still drops the update.
    if (g_NonFiniteLogged && now - g_NonFiniteLogTime < 1000)
        return;
    g_NonFiniteLogged = true;
    g_NonFiniteLogTime = now;
    NetworkError(&target, "Received %s state with values that are not finite numbers; the update was not applied",
                 kind);
}
} // namespace

void ResetNonFiniteStateLogForTests()
{
    g_NonFiniteLogged = false;
    g_NonFiniteLogTime = 0;
}

namespace
{
struct LocalTRS
{
    Vector3f position;
    Quaternionf rotation;
    Vector3f scale;
};

// The transform's three values in their order; reading starts from the current ones.
LocalTRS SerializeLocalTRS(const Transform& transform, BitstreamPacker& packer)
{
    // Starting from the transform's own values means that one the packer leaves untouched on
    // reading is set back unchanged.
    LocalTRS trs{transform.GetLocalPosition(), transform.GetLocalRotation(), transform.GetLocalScale()};
    packer.Serialize(trs.position, kPositionDelta);
    packer.Serialize(trs.rotation, kRotationDelta);
    packer.Serialize(trs.scale, kPositionDelta);
    return trs;
}
} // namespace

bool PackTransform(Transform& transform, BitstreamPacker& packer)
{
    SerializeLocalTRS(transform, packer);
    return packer.HasChanged();
}

bool UnpackTransform(Transform& transform, BitstreamPacker& packer)
{
    const LocalTRS trs = SerializeLocalTRS(transform, packer);
    const Vector3f& position = trs.position;
    const Quaternionf& rotation = trs.rotation;
    const Vector3f& scale = trs.scale;
    // Tested before anything is set, so one bad component refuses all three values and the
    // transform keeps a consistent older state.
    if (!Finite(position) || !Finite(rotation) || !Finite(scale))
    {
        RefuseNonFinite(transform, "transform");
        return false;
    }
    transform.SetLocalTRS(position, rotation, scale);
    return true;
}

bool SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return false;
    // When writing, the body's current state replaces these zeros; when reading, the body is not
    // consulted and the Serialize calls work on the zeroed record.
    IPhysics::RigidBodyState state{};
    if (packer.IsWriting())
        physics->GetRigidBodyState(body, &state);
    packer.Serialize(state.position, kPositionDelta);
    packer.Serialize(state.rotation, kRotationDelta);
    packer.Serialize(state.velocity, kPositionDelta);
    packer.Serialize(state.angularVelocity, kPositionDelta);
    if (packer.IsReading())
    {
        if (!Finite(state.position) || !Finite(state.rotation) || !Finite(state.velocity) ||
            !Finite(state.angularVelocity))
        {
            RefuseNonFinite(body, "rigid body");
            return false;
        }
        physics->SetRigidBodyState(body, state);
    }
    return packer.HasChanged();
}

bool SerializeAnimation(Animation& animation, BitstreamPacker& packer)
{
    IAnimationStateNetworkProvider* provider = GetIAnimationStateNetworkProvider();
    if (provider == nullptr)
        return false;
    // The count comes from the local animation and is not packed, so both peers need the same
    // states in the same order. Each state takes three values: a writer with 3 states packs 9, and
    // a reader with 2 would take only 6 of them.
    const int count = provider->GetNetworkAnimationStateCount(animation);
    if (count <= 0)
        return packer.HasChanged();
    std::vector<AnimationStateForNetwork> states(static_cast<size_t>(count));
    if (packer.IsWriting())
        provider->GetNetworkAnimationState(animation, states.data(), count);
    for (AnimationStateForNetwork& state : states)
    {
        packer.Serialize(state.enabled);
        packer.Serialize(state.weight, kAnimationDelta);
        packer.Serialize(state.time, kAnimationDelta);
    }
    if (packer.IsReading())
        provider->SetNetworkAnimationState(animation, states.data(), count);
    return packer.HasChanged();
}

bool SerializeMono(MonoBehaviour& behaviour, BitstreamPacker& packer, const NetworkMessageInfo& info)
{
    MonoScriptCache* cache = behaviour.GetScriptCache();
    ScriptingClassPtr streamClass = GetCoreScriptingClasses().bitStream;
    const std::vector<ScriptingMethodMono>* methods = cache != nullptr ? &cache->GetMethods() : nullptr;
    // The size test must stay ahead of the indexing, since a shorter method table would otherwise
    // be read past its end.
    if (behaviour.GetInstance() == nullptr || streamClass == nullptr || methods == nullptr ||
        static_cast<size_t>(kMethodSerializeNetView) >= methods->size() || (*methods)[kMethodSerializeNetView].IsNull())
    {
        NetworkError(&behaviour,
                     "Network View synchronization of the script %s failed: it has no "
                     "OnSerializeNetworkView method",
                     behaviour.GetScriptClassName().c_str());
        return false;
    }
    const ScriptingMethodMono method = (*methods)[kMethodSerializeNetView];
    ScriptRef<MonoObject> stream(mono_object_new(mono_domain_get(), streamClass));
    auto* native = dynamic_cast<OrvaneEngine::BitStream*>(stream.Get());
    if (native == nullptr)
        return false;
    OrvaneEngine::Layout::NetworkMessageInfo scriptInfo{
        info.timestamp, {info.sender}, {info.viewID.GetLevelPrefix(), info.viewID.GetIDValue(), info.viewID.GetType()}};
    // Mono takes a reference argument as the object itself and a value-type argument as a pointer
    // to its data, so the stream goes in directly and the info by address. The info may live on
    // this stack because the invocation is finished before the function returns.
    void* args[2] = {stream.Get(), &scriptInfo};
    ScriptRef<MonoObject> instance(behaviour.GetInstance());
    // The stream reaches the packer only while the serialiser runs.
    native->m_Ptr = &packer;
    MonoException* exception = nullptr;
    mono_runtime_invoke(method.method, instance.Get(), args, &exception);
    // Cleared before the exception is looked at, so a script that raised or that kept the stream
    // object is not left with a pointer to a packer that may be gone.
    native->m_Ptr = nullptr;
    if (exception != nullptr)
    {
        Scripting::LogException(exception, behaviour.GetInstanceID(), std::string());
        return false;
    }
    // Reading counts as success whatever the changed flag says; only a write answers whether there
    // is something new.
    return packer.IsReading() || packer.HasChanged();
}
