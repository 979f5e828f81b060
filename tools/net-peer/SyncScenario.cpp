// The sync scenarios: a host whose players carry a network transform (transform mode, all
// angles at level 1) and a network transform child over a turret (uncompressed), and clients
// that own, watch or forge. The owner (sync-owner) moves its player from the origin to
// (2, 0, 0) over 60 frames and turns its turret to 90 degrees about y; the host logs once that it
// relays a player it heard from its owner; an observer (sync-observer) logs when a remote
// player's copy rests within 0.05 of (2, 0, 0) and its turret within a tenth of a degree of 90;
// a forger (sync-forger) sends one transform, one child and one of each animator message (state,
// parameters, trigger) for the moved player, which the host refuses, logging each refusal, and
// the player stays where its owner put it, its lamp as its owner left it. Each player carries a
// lamp: an animator over the lamp's controller and a network animator; once the owner has moved
// it sets "Lit" and fires "Flash", and an observer logs the parameter once its copy has it and
// each time the trigger arrives. Clients
// make their copies from a registered prefab, which carries the components' stored settings.
// With --sample the host is the net-sync sample's, for the app as its client: its players are the
// sample's (3D body mode with spin at level 1, the visualizer, the lamp and the sample's mover
// after the child), it sends each client the online scene "NetArena" as a network manager would, gives
// itself a player at the origin and each client one at (-3, 0, 0), and once a client has its
// player it waits 30 frames, then moves its own to (2, 0, 0) over 60 frames, turning it to 30
// degrees and its turret to 90, and lights its lamp and flashes it. Its world has no physics: its players write their records from
// their transforms with zero velocity and spin, and the clients' records move no body there.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/NetworkTransformChild.h"
#include "scripting-api/networking/components/NetworkTransformVisualizer.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/LocalClient.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "tools/animfixtures/AnimFixtures.h"
#include "tools/net-peer/ClientPeer.h"
#include "tools/net-peer/GameServerPeer.h"
#include "tools/net-peer/NetPeer.h"

#include <chrono>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace NetPeer
{
namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::AnimatorRef;
using OrvaneEngine::GameObjectRef;
using OrvaneEngine::Quaternion;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;

constexpr const char* kSyncAssetId = "5f0c1a2b3c4d5e6f708192a3b4c5d6e7";
constexpr int kMoveFrames = 60;
const Vector3 kDestination(2.0f, 0.0f, 0.0f);
constexpr float kTurretAngle = 90.0f;
// The sample's own prefab, scene, client start, turn and wait.
constexpr const char* kSampleAssetId = "7e1f0a2b3c4d5e6f708192a3b4c5d6e7";
constexpr const char* kSampleOnlineScene = "NetArena";
const Vector3 kSampleClientStart(-3.0f, 0.0f, 0.0f);
constexpr float kSampleTurn = 30.0f;
constexpr long kSampleWaitFrames = 30;

NetworkTransform* TransformOf(const GameObjectRef& go)
{
    const auto found = go.GetComponent<NetworkTransform>();
    return found ? found.GetWrapper() : nullptr;
}

NetworkTransformChild* ChildOf(const GameObjectRef& go)
{
    const auto children = NetworkTransformChild::ChildrenOf(go);
    return children.empty() ? nullptr : children.front();
}

NetworkAnimator* LampOf(const GameObjectRef& go)
{
    const auto found = go.GetComponent<NetworkAnimator>();
    return found ? found.GetWrapper() : nullptr;
}

// The lamp's controller, made once for every player of the process; null (said once) when it
// could not be made.
AnimatorController* LampControllerOnce()
{
    static AnimatorController* s_Controller = []
    {
        std::string error;
        AnimatorController* controller = ProduceAnimatorController(LampController(false), error);
        if (controller == nullptr)
            Line("{\"event\":\"error\",\"what\":\"lamp\"}");
        return controller;
    }();
    return s_Controller;
}

// The player's lamp: an animator over the lamp's controller, driven by its network animator
// (stored, so a copy drives its own animator).
void ConfigureLamp(const GameObjectRef& go)
{
    NetworkAnimator* lamp = LampOf(go);
    AnimatorController* controller = lamp != nullptr ? LampControllerOnce() : nullptr;
    if (controller == nullptr)
        return;
    auto& native = *static_cast<Orvane::GameObject*>(go.GetCachedPtr());
    auto* animator = static_cast<::Animator*>(AddComponent(native, "Animator"));
    if (animator == nullptr)
        return;
    animator->SetRuntimeAnimatorController(controller);
    lamp->set_animator(OrvaneEngine::FaceOf<AnimatorRef>(animator));
}

bool LampFlag(const GameObjectRef& go, const char* name)
{
    const NetworkAnimator* lamp = LampOf(go);
    bool value = false;
    if (lamp != nullptr && lamp->get_animator())
        lamp->get_animator().Native().GetBool(AnimatorRef::StringToHash(name), value);
    return value;
}

// The components' settings and a turret as the child's target, awakened over the set values.
void ConfigureSynced(const GameObjectRef& go, bool sample)
{
    NetworkTransform* transform = TransformOf(go);
    NetworkTransformChild* child = ChildOf(go);
    NetworkIdentity* identity = NetworkIdentity::FindOn(go);
    if (transform == nullptr || child == nullptr || identity == nullptr)
        return;
    identity->set_localPlayerAuthority(true);
    Orvane::GameObject& made = CreateGameObject("Turret", "Transform", nullptr);
    const TransformRef turret(
        GameObjectRef(static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&made))).get_transform());
    turret.set_parent(TransformRef(go.get_transform()));
    // The child sends the turret's local position too: the sample's stands above its player.
    if (sample)
        turret.set_localPosition(Vector3(0.0f, 1.25f, 0.0f));
    transform->transformSyncMode =
        sample ? NetworkTransform::TransformSyncMode::Mode3D : NetworkTransform::TransformSyncMode::ModeTransform;
    transform->syncSpin = sample;
    transform->rotationSyncCompression = NetworkTransform::CompressionSyncMode::Level1;
    transform->Awake();
    // Uncompressed: level 1 truncates, and 90 degrees read back from a rotation as 89.99999
    // would arrive as 89.
    child->rotationSyncCompression = NetworkTransform::CompressionSyncMode::Uncompressed;
    child->set_target(turret);
    child->Awake();
    ConfigureLamp(go);
}

// Every player carries the lamp's network animator after its child component; the sample's holds
// the visualizer (without a marker: a server shows none) before the lamp and, for the sample's
// mover, a plain behaviour after it: the behaviours of a copy and of its original are read in the same order.
Made MakeSyncedPlayer(Testing::HeadlessNetworkWorld& world, const char* name, bool sample)
{
    MonoClass* const transform = mono_orvane_class_for_cpp_type(typeid(NetworkTransform));
    MonoClass* const child = mono_orvane_class_for_cpp_type(typeid(NetworkTransformChild));
    MonoClass* const lamp = mono_orvane_class_for_cpp_type(typeid(NetworkAnimator));
    Made made = sample ? world.MakeNetworked(name, {transform, child,
                                                    mono_orvane_class_for_cpp_type(typeid(NetworkTransformVisualizer)),
                                                    lamp, world.classes.plain})
                       : world.MakeNetworked(name, {transform, child, lamp});
    made.identity->SetDynamicAssetId(NetworkHash128::Parse(sample ? kSampleAssetId : kSyncAssetId));
    ConfigureSynced(made.gameObject, sample);
    return made;
}

// The owner's step of its kMoveFrames: from the origin toward kDestination, turning the player to
// `turn` degrees about y and its turret to kTurretAngle; the last step says so and lights the lamp.
void SteerOwned(const GameObjectRef& go, int step, float turn)
{
    const float share = static_cast<float>(step) / kMoveFrames;
    const TransformRef transform(go.get_transform());
    transform.set_position(kDestination * share);
    if (turn != 0.0f)
        transform.set_rotation(Quaternion::Euler(0.0f, turn * share, 0.0f));
    if (NetworkTransformChild* child = ChildOf(go); child != nullptr && child->get_target())
        child->get_target().set_localRotation(Quaternion::Euler(0.0f, kTurretAngle * share, 0.0f));
    if (step != kMoveFrames)
        return;
    Line("{\"event\":\"moved\",\"to\":[2,0,0]}");
    // At rest the lamp goes on and flashes once (the flash fires as it comes back from the host).
    if (NetworkAnimator* lamp = LampOf(go); lamp != nullptr && lamp->get_animator())
    {
        lamp->get_animator().SetBool(AnimatorRef::StringToHash("Lit"), true);
        lamp->SetTrigger("Flash");
    }
}

// The fixed step the headless world does not run: the components' own, every frame.
void FixedStep(const NetworkScene::LocalObjects& objects)
{
    for (const auto& [id, reference] : objects)
    {
        NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
        if (identity == nullptr)
            continue;
        const GameObjectRef go = identity->get_gameObject();
        if (NetworkTransform* transform = TransformOf(go))
            transform->FixedUpdate();
        if (NetworkTransformChild* child = ChildOf(go))
            child->FixedUpdate();
        if (NetworkAnimator* lamp = LampOf(go); lamp != nullptr && lamp->get_animator())
        {
            lamp->get_animator().Native().UpdateWithDelta(1.0f / 60.0f);
            lamp->FixedUpdate();
        }
    }
}

float TurretAngle(const GameObjectRef& go)
{
    const NetworkTransformChild* child = ChildOf(go);
    if (child == nullptr || !child->get_target())
        return 0.0f;
    return Quaternion::Angle(child->get_target().get_localRotation(), Quaternion::get_identity());
}

// The host's refusals of forged moves, one line each, in place of their warnings.
bool SyncHostLog(LogType type, const char* format, va_list args)
{
    char text[1024];
    std::vsnprintf(text, sizeof(text), format, args);
    const std::string line = text;
    if (type == kLogTypeWarning && line.find("does not own") != std::string::npos)
    {
        // Each handler names itself in its warning.
        static const std::pair<const char*, const char*> kHandlers[] = {
            {"OnAnimationParametersServerMessage", "41"}, {"OnAnimationTriggerServerMessage", "42"},
            {"OnAnimationServerMessage", "40"},           {"HandleChildTransform", "16"}};
        const char* msg = "6";
        for (const auto& [handler, id] : kHandlers)
            if (line.find(handler) != std::string::npos)
            {
                msg = id;
                break;
            }
        Line(std::string("{\"event\":\"refused\",\"msg\":") + msg + "}");
        return false;
    }
    // Everything else the host logs (the transport's and the channels' complaints) stays in its
    // output, which a failing test prints.
    return true;
}

void SyncPause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void RegisterSyncPrefab(Testing::HeadlessNetworkWorld& world, bool sample)
{
    Made prefab = MakeSyncedPlayer(world, "SyncPrefab", sample);
    prefab.gameObject.SetActive(false);
    ClientScene::RegisterPrefab(prefab.gameObject, NetworkHash128::Parse(sample ? kSampleAssetId : kSyncAssetId));
}
} // namespace

int RunSyncHost(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    GameServerHandlers handlers;
    handlers.world = &world;
    const bool sample = a.sample;
    // The sample's host: its own player (the first made) and the frame a client's came.
    GameObjectRef own;
    long clientPlayerFrame = -1;
    long frame = 0;
    handlers.makePlayer = [&world, &own, sample] {
        Made made = MakeSyncedPlayer(world, "Player", sample);
        if (sample && own)
            TransformRef(made.gameObject.get_transform()).set_position(kSampleClientStart);
        if (sample && !own)
            own = made.gameObject;
        return made;
    };
    handlers.onPlayer = [&own, &clientPlayerFrame, &frame](Made& player, NetworkConnection&) {
        if (player.gameObject != own && clientPlayerFrame < 0)
            clientPlayerFrame = frame;
    };
    if (sample)
        handlers.onConnect = [](NetworkConnection& connection) {
            // The server's own local connection is slot 0; it loads no scene.
            if (connection.connectionId == 0)
                return;
            NetworkSystem::StringMessage scene(kSampleOnlineScene);
            connection.Send(MsgType::Scene, scene);
        };
    NetworkServer::set_maxDelay(a.maxDelay);
    NetworkServer::Configure(config, 8);
    handlers.Register();
    // The refusals are warnings.
    LogFilter::set_currentLogLevel(LogFilter::Warn);
    SetLogEntryHandler(&SyncHostLog);
    if (!NetworkServer::Listen(a.address, a.port))
    {
        Line("{\"event\":\"error\",\"what\":\"listen\"}");
        return 1;
    }
    RegisterSyncPrefab(world, sample);
    LocalClient* local = ClientScene::ConnectLocalServer();
    ClientScene::Ready(local->get_connection());
    if (sample)
        ClientScene::AddPlayer(local->get_connection(), 0);
    Line("{\"event\":\"listen\",\"port\":" + std::to_string(ListenPortOf(NetworkServer::get_serverHostId(), a.port)) +
         "}");
    std::set<uint32_t> relayed;
    int ownStep = 0;
    for (; frame < a.frames && !StopRequested(); ++frame)
    {
        world.Frame();
        Frame();
        if (own && clientPlayerFrame >= 0 && frame > clientPlayerFrame + kSampleWaitFrames && ownStep < kMoveFrames)
            SteerOwned(own, ++ownStep, kSampleTurn);
        FixedStep(NetworkServer::get_objects());
        NetworkServer::Update();
        NetworkClient::UpdateClients();
        for (const auto& [id, reference] : NetworkServer::get_objects())
        {
            NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
            NetworkTransform* transform = identity != nullptr ? TransformOf(identity->get_gameObject()) : nullptr;
            if (transform != nullptr && transform->get_lastSyncTime() != 0.0f && relayed.insert(id.get_Value()).second)
                Line("{\"event\":\"relay\",\"netId\":" + std::to_string(id.get_Value()) + "}");
        }
        SyncPause();
    }
    SetLogEntryHandler(nullptr);
    NetworkServer::Shutdown();
    NetworkClient::ShutdownAll();
    return 0;
}

int RunSyncClient(const Arguments& a, const ConnectionConfig& config, Testing::HeadlessNetworkWorld& world)
{
    RegisterSyncPrefab(world, false);
    NetworkClient client;
    client.Configure(config, 8);
    client.Connect(a.address, a.port);
    ClientPeer peer;
    peer.client = &client;
    peer.Register();

    const bool owner = a.scenario == "sync-owner";
    const bool forger = a.scenario == "sync-forger";
    int moveFrame = 0;
    std::set<uint32_t> atRest;
    std::set<uint32_t> turned;
    std::map<uint32_t, bool> lit;
    std::map<uint32_t, bool> flashing;
    bool forged = false;
    for (long frame = 0; frame < a.frames && !StopRequested() && !peer.disconnected; ++frame)
    {
        world.Frame();
        Frame();
        FixedStep(ClientScene::get_objects());
        NetworkClient::UpdateClients();
        for (const auto& [id, reference] : ClientScene::get_objects())
        {
            NetworkIdentity* identity = reference ? reference.GetWrapper() : nullptr;
            if (identity == nullptr)
                continue;
            const GameObjectRef go = identity->get_gameObject();
            const TransformRef transform(go.get_transform());
            if (identity->get_isLocalPlayer())
            {
                if (!owner || moveFrame >= kMoveFrames)
                    continue;
                // The owner's copy, steered by its own hand; at rest it lights its lamp and flashes
                // it once (the flash fires when it comes back through the host).
                SteerOwned(go, ++moveFrame, 0.0f);
                continue;
            }
            const uint32_t netId = id.get_Value();
            const float error = (transform.get_position() - kDestination).get_magnitude();
            if (!owner && !forger && error <= 0.05f && atRest.insert(netId).second)
            {
                char text[128];
                std::snprintf(text, sizeof(text), "{\"event\":\"atRest\",\"netId\":%u,\"err\":%.4f}", netId, error);
                Line(text);
            }
            const float angle = TurretAngle(go);
            if (!owner && !forger && std::fabs(angle - kTurretAngle) <= 0.1f && turned.insert(netId).second)
                Line("{\"event\":\"child\",\"angle\":" + std::to_string(static_cast<int>(std::lround(angle))) + "}");
            // "Lit" each time it changes; each arrival of the trigger sets it afresh, one line per
            // rising edge.
            const bool isLit = LampFlag(go, "Lit");
            if (!owner && !forger && isLit != lit[netId])
                Line(std::string("{\"event\":\"param\",\"name\":\"Lit\",\"value\":") + (isLit ? "true" : "false") +
                     "}");
            lit[netId] = isLit;
            const bool flash = LampFlag(go, "Flash");
            if (!owner && !forger && flash && !flashing[netId])
                Line("{\"event\":\"trigger\",\"name\":\"Flash\"}");
            flashing[netId] = flash;
            // The forger claims the moved player's moves once it sees it there.
            if (forger && !forged && client.get_connection() != nullptr && error <= 0.05f)
            {
                forged = true;
                NetworkWriter move;
                move.StartMessage(MsgType::TransformSync);
                move.Write(identity->get_netId());
                move.Write(Vector3(-5.0f, 0.0f, 0.0f));
                for (int i = 0; i < 3; ++i)
                    move.Write(static_cast<int16_t>(0));
                move.FinishMessage();
                client.get_connection()->SendWriter(move, 0);
                NetworkWriter turn;
                turn.StartMessage(MsgType::ChildTransformSync);
                turn.Write(identity->get_netId());
                turn.WritePackedUInt32(0);
                turn.Write(Vector3());
                for (int i = 0; i < 3; ++i)
                    turn.Write(static_cast<int16_t>(0));
                turn.FinishMessage();
                client.get_connection()->SendWriter(turn, 0);
                // And its lamp: switched off, at another state, flashed.
                NetworkWriter block;
                block.Write(0.0f);
                block.WritePackedUInt32(0);
                block.Write(false);
                NetworkSystem::AnimationMessage state;
                state.netId = identity->get_netId();
                state.stateHash = AnimatorRef::StringToHash("Base Layer.Dim");
                state.parameters = block.ToArray();
                client.get_connection()->Send(MsgType::Animation, state);
                NetworkSystem::AnimationParametersMessage parameters;
                parameters.netId = identity->get_netId();
                parameters.parameters = block.ToArray();
                client.get_connection()->Send(MsgType::AnimationParameters, parameters);
                NetworkSystem::AnimationTriggerMessage trigger;
                trigger.netId = identity->get_netId();
                trigger.hash = AnimatorRef::StringToHash("Flash");
                client.get_connection()->Send(MsgType::AnimationTrigger, trigger);
                Line("{\"event\":\"forged\",\"netId\":" + std::to_string(netId) + "}");
            }
        }
        SyncPause();
    }
    int status = 1;
    if (StopRequested() && client.get_connection() != nullptr)
    {
        EndClient(client);
        status = 0;
    }
    client.Shutdown();
    return status;
}
} // namespace NetPeer
