// Fuzzes the synchronised components' readers. The first bytes choose the component and its
// settings; the rest is a state-update body or the owner's transform (6), child transform (16)
// or animator (40, 41, 42) message, taken in on a server, a client or a host that holds an
// object of the owning connection and one of another connection. Bytes:
//   0: bit 0 the child component (else the network transform), bits 1-2 the role (0 server,
//      1 client, 2 host, 3 server), bit 3 sent by the other connection, bit 4 spin, bit 5 an
//      initial state, bit 6 a message (else a state update), bit 7 the id comes from the body
//      (else the owned object's id is put first, the other's when bit 3 is set);
//   1: the mode (0-5) and, from 6 to 11, the network animator instead (over a lamp whose
//      controller has a float, an int, a bool and a trigger);
//   2: the axes (0-8), for the animator the message (0 state, 1 parameters, 2 trigger);
//   3: the compression (0-3), for the animator its auto-send bits (low four); the rest is the body.
// After each input a few fixed steps run and the object writes its record; every transform,
// body, child pose and animator float parameter must stay finite, whatever the bytes were.
#include "FuzzRequire.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/DynamicsClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/Testing/ModuleObjectModel.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/Physics2D/Rigidbody2D.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace SyncComponentsFuzz
{
namespace
{
using FuzzRequire::Require;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::Quaternion;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::NetworkAnimator;
using OrvaneEngine::Networking::NetworkTransform;
using OrvaneEngine::Networking::NetworkTransformChild;

void SyncFuzzClasses()
{
    RegisterDynamicsClasses();
    RegisterClass_Material();
    RegisterUIClasses();
    RegisterClass_Font();
}

float s_Clock = 0.0f;
float SyncFuzzClock()
{
    return s_Clock;
}

OrvaneEngine::Networking::Testing::HeadlessNetworkWorld& WorldOnce()
{
    static OrvaneEngine::Networking::Testing::HeadlessNetworkWorld* s_World = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return true; });
        RegisterModule_Physics2D();
        ModuleObjectModel::Initialize(&SyncFuzzClasses);
        auto* physics = static_cast<PhysicsManager*>(
            Object::Produce(PhysicsManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, physics);
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        auto* settings = static_cast<Physics2DSettings*>(
            Object::Produce(Physics2DSettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, settings);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        auto* world = new OrvaneEngine::Networking::Testing::HeadlessNetworkWorld();
        OrvaneEngine::Networking::SetNetworkScriptTimeForTests(&SyncFuzzClock);
        return world;
    }();
    return *s_World;
}

struct Synced
{
    GameObjectRef gameObject;
    OrvaneEngine::Networking::NetworkIdentity* identity = nullptr;
    NetworkTransform* transform = nullptr;
    NetworkTransformChild* children[2] = {nullptr, nullptr};
    TransformRef parts[2];
};

// An object with a network transform in the mode over its body, two child components over a
// turret and a barrel below it, with the settings; awakened as a loaded scene is.
Synced MakeSynced(const char* name, int mode, int axis, int compression, bool spin)
{
    auto& world = WorldOnce();
    const auto made = world.MakeNetworked(name, {mono_orvane_class_for_cpp_type(typeid(NetworkTransform)),
                                                 mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild)),
                                                 mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild))});
    Synced synced;
    synced.gameObject = made.gameObject;
    synced.identity = made.identity;
    synced.transform = static_cast<NetworkTransform*>(made.behaviours[0]);
    auto& native = *static_cast<Orvane::GameObject*>(made.gameObject.GetCachedPtr());
    if (mode == 3)
        AddComponents(native, "Rigidbody", nullptr);
    if (mode == 2)
        AddComponents(native, "Rigidbody2D", nullptr);
    if (mode == 4)
        AddComponents(native, "CharacterController", nullptr);
    synced.transform->transformSyncMode = static_cast<NetworkTransform::TransformSyncMode>(mode);
    synced.transform->syncRotationAxis = static_cast<NetworkTransform::AxisSyncMode>(axis);
    synced.transform->rotationSyncCompression = static_cast<NetworkTransform::CompressionSyncMode>(compression);
    synced.transform->syncSpin = spin;
    synced.transform->Awake();
    // Out-of-range settings stay as chosen: the readers must cope with any value.
    synced.transform->transformSyncMode = static_cast<NetworkTransform::TransformSyncMode>(mode);
    synced.transform->syncRotationAxis = static_cast<NetworkTransform::AxisSyncMode>(axis);
    if (synced.transform->get_rigidbody3D())
        synced.transform->get_rigidbody3D().set_useGravity(false);
    if (synced.transform->get_rigidbody2D())
        synced.transform->get_rigidbody2D().set_gravityScale(0.0f);
    const TransformRef parent(made.gameObject.get_transform());
    for (int i = 0; i < 2; ++i)
    {
        Orvane::GameObject& part = CreateGameObject(i == 0 ? "Turret" : "Barrel", "Transform", nullptr);
        const GameObjectRef ref(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&part)));
        synced.parts[i] = TransformRef(ref.get_transform());
        synced.parts[i].set_parent(i == 0 ? parent : synced.parts[0]);
        synced.children[i] = static_cast<NetworkTransformChild*>(made.behaviours[static_cast<size_t>(i) + 1]);
        synced.children[i]->syncRotationAxis = static_cast<NetworkTransform::AxisSyncMode>(axis);
        synced.children[i]->rotationSyncCompression = static_cast<NetworkTransform::CompressionSyncMode>(compression);
        synced.children[i]->set_target(synced.parts[i]);
        synced.children[i]->Awake();
        synced.children[i]->syncRotationAxis = static_cast<NetworkTransform::AxisSyncMode>(axis);
    }
    return synced;
}

// The lamp's controller, made once: its parameters are what the blocks are read against.
AnimatorController& LampControllerOnce()
{
    static AnimatorController* s_Controller = []
    {
        std::string error;
        AnimatorController* controller = ProduceAnimatorController(LampController(false), error);
        Require(controller != nullptr);
        return controller;
    }();
    return *s_Controller;
}

struct Lamp
{
    GameObjectRef gameObject;
    OrvaneEngine::Networking::NetworkIdentity* identity = nullptr;
    NetworkAnimator* network = nullptr;
    Animator* native = nullptr;
};

Lamp MakeLamp(const char* name, uint32_t autoSendBits)
{
    auto& world = WorldOnce();
    const auto made = world.MakeNetworked(name, {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
    Lamp lamp;
    lamp.gameObject = made.gameObject;
    lamp.identity = made.identity;
    lamp.network = static_cast<NetworkAnimator*>(made.behaviours[0]);
    auto& native = *static_cast<Orvane::GameObject*>(made.gameObject.GetCachedPtr());
    lamp.native = static_cast<Animator*>(AddComponent(native, "Animator"));
    Require(lamp.native != nullptr);
    lamp.native->SetRuntimeAnimatorController(&LampControllerOnce());
    lamp.network->set_animator(OrvaneEngine::FaceOf<OrvaneEngine::AnimatorRef>(lamp.native));
    for (int i = 0; i < 4; ++i)
        lamp.network->SetParameterAutoSend(i, (autoSendBits >> i & 1) != 0);
    lamp.native->UpdateWithDelta(1.0f / 30.0f);
    return lamp;
}

void RequireFinite(const Lamp& lamp)
{
    float speed = 0.0f;
    lamp.native->GetFloat(OrvaneEngine::AnimatorRef::StringToHash("Speed"), speed);
    Require(std::isfinite(speed));
}

void RequireFinite(const Synced& synced)
{
    const TransformRef transform(synced.gameObject.get_transform());
    Require(NetworkTransform::IsFinite(transform.get_position()) &&
            NetworkTransform::IsFinite(transform.get_rotation()));
    if (const auto& body = synced.transform->get_rigidbody3D())
        Require(NetworkTransform::IsFinite(body.get_position()) && NetworkTransform::IsFinite(body.get_velocity()) &&
                NetworkTransform::IsFinite(body.get_rotation()) &&
                NetworkTransform::IsFinite(body.get_angularVelocity()));
    if (const auto& body = synced.transform->get_rigidbody2D())
    {
        const Vector2 position = body.get_position();
        const Vector2 velocity = body.get_velocity();
        Require(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(velocity.x) &&
                std::isfinite(velocity.y) && std::isfinite(body.get_rotation()) &&
                std::isfinite(body.get_angularVelocity()));
    }
    for (const TransformRef& part : synced.parts)
        Require(NetworkTransform::IsFinite(part.get_localPosition()) &&
                NetworkTransform::IsFinite(part.get_localRotation()));
}
// What the first bytes chose for both kinds of object.
struct Input
{
    const uint8_t* data = nullptr;
    size_t size = 0;
    bool server = false;
    bool foreignSender = false;
    bool initialState = false;
    bool message = false;
    bool idInBody = false;
    OrvaneEngine::Networking::NetworkConnection* connections[2] = {nullptr, nullptr};
    std::shared_ptr<OrvaneEngine::Networking::NetworkConnection> owners[2];
};

// Starts the two objects as the role has them (the owner's and the other connection's on a
// server, ids 1 and 2 in the client scene on a client), hands `deliver` a reader over the body
// (the chosen object's id in front unless the body brings its own) and the sending connection,
// then runs three fixed steps of `step`; both objects must stay finite throughout.
template<class Object, class Deliver, class Step>
void Exercise(Object& owned, Object& others, const Input& input, Deliver deliver, Step step)
{
    using namespace OrvaneEngine::Networking;
    for (Object* object : {&owned, &others})
    {
        object->identity->set_localPlayerAuthority(true);
        if (input.server)
            object->identity->OnStartServer(false);
        else
        {
            const NetworkInstanceId id(object == &owned ? 1u : 2u);
            object->identity->SetNetworkInstanceId(id);
            ClientScene::SetLocalObject(id, object->gameObject);
            object->identity->OnStartClient();
        }
    }
    if (input.server)
    {
        owned.identity->SetClientOwner(input.owners[0]);
        others.identity->SetClientOwner(input.owners[1]);
    }
    NetworkWriter body;
    if (input.message && !input.idInBody)
        body.Write((input.foreignSender ? others : owned).identity->get_netId());
    for (size_t i = 4; i < input.size; ++i)
        body.Write(input.data[i]);
    NetworkReader reader(body.ToArray());
    try
    {
        deliver(reader, input.connections[input.foreignSender ? 1 : 0]);
    }
    catch (const MonoException&)
    {
        // A short or malformed message: the receive loop drops it the same way.
    }
    RequireFinite(owned);
    RequireFinite(others);
    for (int i = 0; i < 3; ++i)
    {
        s_Clock += 0.02f;
        for (Object* object : {&owned, &others})
            step(*object);
        RequireFinite(owned);
        RequireFinite(others);
    }
}

using OrvaneEngine::Networking::NetworkConnection;
using OrvaneEngine::Networking::NetworkMessage;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkWriter;

// The transform components: a state update of the owned object, or message 6 or 16.
void RunTransformInput(const Input& input, bool child, int mode, int axis, int compression, bool spin)
{
    Synced owned = MakeSynced("Owned", mode, axis, compression, spin);
    Synced others = MakeSynced("Others", mode, axis, compression, spin);
    Exercise(
        owned, others, input,
        [&](NetworkReader& reader, NetworkConnection* sender)
        {
            if (input.message)
            {
                NetworkMessage netMsg;
                netMsg.conn = sender;
                netMsg.reader = &reader;
                if (child)
                    NetworkTransformChild::HandleChildTransform(netMsg);
                else
                    NetworkTransform::HandleTransform(netMsg);
            }
            else if (child)
                owned.children[0]->OnDeserialize(reader, input.initialState);
            else
                owned.transform->OnDeserialize(reader, input.initialState);
        },
        [](Synced& synced)
        {
            synced.transform->FixedUpdate();
            for (NetworkTransformChild* part : synced.children)
                part->FixedUpdate();
        });
    // The relay (or the server's own state) goes out again whole.
    NetworkWriter out;
    owned.transform->OnSerialize(out, true);
    owned.children[1]->OnSerialize(out, true);
    // The turret and the barrel go with their root.
    for (Synced* synced : {&owned, &others})
        OrvaneEngine::ObjectRefBase::DestroyImmediate(synced->gameObject);
}

// The animator: its initial state, or message 40, 41 or 42 through the server's handlers (server
// and host) or the client scene's (client); in the steps the owner's lamp sends again. On a client
// the owned lamp has authority, so its own state coming back is ignored.
void RunAnimatorInput(const Input& input, int which, uint32_t autoSendBits)
{
    Lamp owned = MakeLamp("OwnedLamp", autoSendBits);
    Lamp others = MakeLamp("OthersLamp", autoSendBits);
    if (!input.server)
    {
        owned.identity->ForceAuthority(true);
        owned.network->OnStartAuthority();
    }
    Exercise(
        owned, others, input,
        [&](NetworkReader& reader, NetworkConnection* sender)
        {
            if (!input.message)
            {
                owned.network->OnDeserialize(reader, input.initialState);
                return;
            }
            NetworkMessage netMsg;
            netMsg.conn = sender;
            netMsg.reader = &reader;
            using Handler = void (*)(NetworkMessage&);
            static constexpr Handler kServer[] = {&NetworkAnimator::OnAnimationServerMessage,
                                                  &NetworkAnimator::OnAnimationParametersServerMessage,
                                                  &NetworkAnimator::OnAnimationTriggerServerMessage};
            static constexpr Handler kClient[] = {&NetworkAnimator::OnAnimationClientMessage,
                                                  &NetworkAnimator::OnAnimationParametersClientMessage,
                                                  &NetworkAnimator::OnAnimationTriggerClientMessage};
            (input.server ? kServer : kClient)[which](netMsg);
        },
        [](Lamp& lamp)
        {
            lamp.native->UpdateWithDelta(0.02f);
            lamp.network->FixedUpdate();
        });
    NetworkWriter out;
    owned.network->OnSerialize(out, true);
    for (Lamp* lamp : {&owned, &others})
        OrvaneEngine::ObjectRefBase::DestroyImmediate(lamp->gameObject);
}
} // namespace
} // namespace SyncComponentsFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace OrvaneEngine::Networking;
    using namespace SyncComponentsFuzz;
    if (size < 4)
        return 0;
    WorldOnce();
    SetLogEntryHandler([](LogType, const char*, va_list) { return true; });
    const uint8_t flags = data[0];
    const bool child = (flags & 1) != 0;
    const int role = (flags >> 1) & 3;
    const bool foreignSender = (flags & 8) != 0;
    const bool spin = (flags & 16) != 0;
    const bool initialState = (flags & 32) != 0;
    const bool message = (flags & 64) != 0;
    const bool idInBody = (flags & 128) != 0;
    const bool animator = data[1] % 12 >= 6;

    NetworkServer::ResetForTests();
    ClientScene::ResetForTests();
    NetworkIdentity::ResetForTests();
    NetworkClient::SetActive(false);
    s_Clock = 1.0f;
    const bool server = role != 1;
    const bool client = role == 1 || role == 2;
    if (client)
        NetworkClient::SetActive(true);
    if (server)
        NetworkServer::SetActiveForTests(true, role == 2);
    Input input;
    input.data = data;
    input.size = size;
    input.server = server;
    input.foreignSender = foreignSender;
    input.initialState = initialState;
    input.message = message;
    input.idInBody = idInBody;
    for (int i = 0; i < 2; ++i)
    {
        input.owners[i] = std::make_shared<NetworkConnection>();
        input.owners[i]->connectionId = i + 1;
        input.connections[i] = input.owners[i].get();
    }
    if (animator)
        RunAnimatorInput(input, data[2] % 3, data[3] & 15u);
    else
        RunTransformInput(input, child, data[1] % 6, data[2] % 9, data[3] % 4, spin);

    NetworkServer::ResetForTests();
    ClientScene::ResetForTests();
    NetworkClient::SetActive(false);
    SetLogEntryHandler(nullptr);
    mono_gc_collect(0);
    return 0;
}
