// The network transform over 1,000 objects, each row beside its plain peer in the same run:
// - OnSerialize in transform mode, uncompressed (24 bytes a record), against writing the same
//   position and the same get_eulerAngles with a NetworkWriter;
// - OnSerialize in 3D body mode at compression 1 without spin (30 bytes), against writing the
//   body's position and velocity and the same get_eulerAngles as three 16-bit angles;
// - OnDeserialize of a state update and FixedUpdate on 1,000 client copies in 3D body mode at
//   compression 1, against reading the same records and blending arrays of positions (Lerp) and
//   rotations (Slerp) as far;
// - the network animator's 16-parameter block (6 floats, 5 integers, 5 booleans) written from and
//   read back into 1,000 animators, against writing the same values read by hash from each
//   animator and reading them back into it with the same setters.
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/common/BenchSmoke.h"
#include "bench/common/PhysicsBenchMain.h"
#include "scripting-api/Animation/Animator.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Physics/Rigidbody.h"
#include "scripting-api/RendererFaceSupport.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/components/NetworkAnimator.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/Testing/HeadlessNetworkWorld.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkTime.h"
#include "tools/animfixtures/AnimFixtures.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace OrvaneEngine::Networking;
using OrvaneEngine::Quaternion;
using OrvaneEngine::RigidbodyRef;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector3;
using Mode = NetworkTransform::TransformSyncMode;
using Compression = NetworkTransform::CompressionSyncMode;

// A smoke run makes 50 of each kind of object: making 3,000 networked objects and 1,000 animators
// under the sanitizers takes a hundred times as long as the rows' frames over them.
const int kObjects = BenchSmoke::Size(1000, 50);
// The step by which the receive row moves the clock, the plain blend scales its turn and velocity,
// and each animator is updated once at setup.
constexpr float kFixedStep = 0.02f;

// Read by the network code through Clock. Only BM_ReceiveBody3D advances it, so the serialize rows
// run at a standing time.
float s_Clock = 1.0f;
float Clock()
{
    return s_Clock;
}

// Beside the physics world's: what the networked objects' headless world needs.
void NetSyncClasses()
{
    // Runs when RunPhysicsBenchmarks calls it, not when the headless world is made. The world is
    // built later, inside the first row that needs it.
    RegisterClass_Material();
    RegisterUIClasses();
    RegisterClass_Font();
}

// Plain pointers into an object that the headless world made; nothing here frees them.
struct Synced
{
    NetworkTransform* transform = nullptr;
    NetworkIdentity* identity = nullptr;
};

// Three groups of objects made once for all transform rows. Order ties two of them together:
// record i in updates was written by bodies[i] and is read by receivers[i].
struct World
{
    // Also used by Lamps for its own objects, so it has to outlive this struct's constructor; it
    // is never deleted.
    Testing::HeadlessNetworkWorld* world = nullptr;
    std::vector<Synced> plain, bodies, receivers;
    // The receivers' state updates, back to back: packed dirty bits 1, then the record.
    std::shared_ptr<std::vector<uint8_t>> updates;

    // The senders are made and their records written before the client is switched on, and only
    // then are the receivers made and started as client objects.
    World()
    {
        world = new Testing::HeadlessNetworkWorld();
        SetNetworkScriptTimeForTests(&Clock);
        for (int i = 0; i < kObjects; ++i)
        {
            plain.push_back(Make(i, Mode::ModeTransform, Compression::Uncompressed));
            bodies.push_back(Make(i, Mode::Mode3D, Compression::Level1));
        }
        // The senders' records, written as their dirty state updates.
        NetworkWriter writer;
        for (const Synced& sender : bodies)
        {
            // The record is written with the initial flag, which puts no dirty bits in front of
            // it, while the receivers read with the flag off and expect them. Writing the 1 by
            // hand turns each record into a state update.
            writer.WritePackedUInt32(1);
            sender.transform->OnSerialize(writer, true);
        }
        // Moves the written bytes into a shared vector one at a time until none remain, so both
        // receive rows can put a reader of their own on the same data.
        NetworkReader copy(writer.ToArray());
        updates = std::make_shared<std::vector<uint8_t>>();
        while (copy.Remaining() > 0)
            updates->push_back(copy.ReadByte());
        NetworkClient::SetActive(true);
        for (int i = 0; i < kObjects; ++i)
        {
            // The negated index starts a receiver at the mirrored place, so there is a way to go
            // towards the target: sender 4 stands at (2, 1, -4) and its receiver at (-2, -1, 4).
            // Only receiver 0 begins where its sender is.
            receivers.push_back(Make(-i, Mode::Mode3D, Compression::Level1));
            // Ids run from 1, so no receiver gets 0. The id is set before OnStartClient is called.
            receivers.back().identity->SetNetworkInstanceId(NetworkInstanceId(static_cast<uint32_t>(i + 1)));
            receivers.back().identity->OnStartClient();
        }
    }

    // An object at a place and turn of its own, its body (in body mode) without gravity.
    Synced Make(int i, Mode mode, Compression compression) const
    {
        Testing::HeadlessNetworkWorld::Made made =
            world->MakeNetworked("Synced", {mono_orvane_class_for_cpp_type(typeid(NetworkTransform))});
        // Spreads the objects by index, so the records differ: index 4 gives the position (2, 1,
        // -4) and the Euler angles (4, 8, 12).
        const float f = static_cast<float>(i);
        TransformRef(made.gameObject.get_transform()).set_position(Vector3(f * 0.5f, f * 0.25f, -f));
        TransformRef(made.gameObject.get_transform()).set_rotation(Quaternion::Euler(f, f * 2.0f, f * 3.0f));
        // The body has to be on the object before Awake is called below, as get_rigidbody3D is
        // tested straight after it. The mode and the compression are likewise set before Awake.
        if (mode == Mode::Mode3D)
            AddComponents(*static_cast<Orvane::GameObject*>(made.gameObject.GetCachedPtr()), "Rigidbody", nullptr);
        Synced synced{static_cast<NetworkTransform*>(made.behaviours[0]), made.identity};
        synced.transform->transformSyncMode = mode;
        synced.transform->rotationSyncCompression = compression;
        synced.transform->Awake();
        // Without a body, as in transform mode, there is nothing to set up.
        if (synced.transform->get_rigidbody3D())
        {
            synced.transform->get_rigidbody3D().set_useGravity(false);
            // The z part is always 1, so no body has a zero velocity. Index 100 gives (1, 0, 1),
            // and a receiver's negative index turns only the x part around.
            synced.transform->get_rigidbody3D().set_velocity(Vector3(f * 0.01f, 0.0f, 1.0f));
        }
        return synced;
    }
};

// Called by each row ahead of its timed loop, so building the objects is never part of a
// measurement, whichever row runs first.
World& Objects()
{
    static World* s_World = new World();
    return *s_World;
}

void BM_SerializeTransform(benchmark::State& state)
{
    World& objects = Objects();
    NetworkWriter writer;
    for (auto _ : state)
    {
        // Every pass starts again at the front of the same buffer. The writer therefore stays at
        // the size of one pass, and the position after the loop is that of the last pass alone.
        writer.SeekZero();
        for (const Synced& synced : objects.plain)
            synced.transform->OnSerialize(writer, true);
        benchmark::DoNotOptimize(writer.get_FullPosition());
    }
    // One pass divided by the objects: three floats of position and three of angles make 24 bytes
    // a record.
    state.counters["bytes"] = static_cast<double>(writer.get_FullPosition()) / kObjects;
}
BENCHMARK(BM_SerializeTransform);

void BM_SerializeTransform_RawWrites(benchmark::State& state)
{
    World& objects = Objects();
    // The transforms are looked up beforehand, so the loop times reading and writing and not the
    // way from component to transform.
    std::vector<TransformRef> transforms;
    for (const Synced& synced : objects.plain)
        transforms.emplace_back(OrvaneEngine::ComponentRef(synced.transform).get_transform());
    NetworkWriter writer;
    for (auto _ : state)
    {
        writer.SeekZero();
        for (const TransformRef& transform : transforms)
        {
            writer.Write(transform.get_position());
            // The conversion from quaternion to angles stays inside the loop, because the
            // serializer's record holds angles too and has to pay for it.
            const Vector3 angles = transform.get_rotation().get_eulerAngles();
            writer.Write(angles.x);
            writer.Write(angles.y);
            writer.Write(angles.z);
        }
        benchmark::DoNotOptimize(writer.get_FullPosition());
    }
    state.counters["bytes"] = static_cast<double>(writer.get_FullPosition()) / kObjects;
}
BENCHMARK(BM_SerializeTransform_RawWrites);

void BM_SerializeBody3D(benchmark::State& state)
{
    World& objects = Objects();
    NetworkWriter writer;
    for (auto _ : state)
    {
        writer.SeekZero();
        for (const Synced& synced : objects.bodies)
            synced.transform->OnSerialize(writer, true);
        benchmark::DoNotOptimize(writer.get_FullPosition());
    }
    // Position and velocity take 12 bytes each and the three angles 2 bytes each, 30 in all.
    state.counters["bytes"] = static_cast<double>(writer.get_FullPosition()) / kObjects;
}
BENCHMARK(BM_SerializeBody3D);

void BM_SerializeBody3D_RawWrites(benchmark::State& state)
{
    World& objects = Objects();
    std::vector<RigidbodyRef> bodies;
    for (const Synced& synced : objects.bodies)
        bodies.push_back(synced.transform->get_rigidbody3D());
    NetworkWriter writer;
    for (auto _ : state)
    {
        writer.SeekZero();
        for (const RigidbodyRef& body : bodies)
        {
            writer.Write(body.get_position());
            writer.Write(body.get_velocity());
            const Vector3 angles = body.get_rotation().get_eulerAngles();
            // The cast drops the fraction, so 12.7 degrees goes out as 12.
            writer.Write(static_cast<int16_t>(angles.x));
            writer.Write(static_cast<int16_t>(angles.y));
            writer.Write(static_cast<int16_t>(angles.z));
        }
        benchmark::DoNotOptimize(writer.get_FullPosition());
    }
    state.counters["bytes"] = static_cast<double>(writer.get_FullPosition()) / kObjects;
}
BENCHMARK(BM_SerializeBody3D_RawWrites);

// Each pass is one client frame: a new time, one update for every receiver, then one FixedUpdate
// for every receiver. Nothing in the loop steps the physics world, so the row times the
// component's own work.
void BM_ReceiveBody3D(benchmark::State& state)
{
    World& objects = Objects();
    NetworkReader reader(objects.updates);
    for (auto _ : state)
    {
        s_Clock += kFixedStep;
        // The same updates are read again in every pass.
        reader.SeekZero();
        // The updates carry no index or id. Each receiver must use up exactly its own dirty bits
        // and record, or all those after it would read from the wrong place.
        for (const Synced& synced : objects.receivers)
            synced.transform->OnDeserialize(reader, false);
        for (const Synced& synced : objects.receivers)
            synced.transform->FixedUpdate();
    }
    benchmark::DoNotOptimize(objects.receivers.back().transform->get_targetSyncPosition());
}
BENCHMARK(BM_ReceiveBody3D);

// Reads the same bytes as the component does but keeps its state in flat arrays, in two loops that
// mirror the deserialize and FixedUpdate passes.
void BM_ReceiveBody3D_PlainBlend(benchmark::State& state)
{
    World& objects = Objects();
    NetworkReader reader(objects.updates);
    std::vector<Vector3> positions(kObjects), targets(kObjects), velocities(kObjects);
    // The rotations start at identity, so the first Slerp already has a proper rotation to turn
    // from.
    std::vector<Quaternion> rotations(kObjects, Quaternion::get_identity()), turns(kObjects);
    for (auto _ : state)
    {
        reader.SeekZero();
        for (size_t i = 0; i < targets.size(); ++i)
        {
            // Steps over the dirty bits in front of the record. The value is not needed, but
            // without this read the position would start one byte early.
            reader.ReadPackedUInt32();
            targets[i] = reader.ReadVector3();
            velocities[i] = reader.ReadVector3();
            const float x = reader.ReadInt16();
            const float y = reader.ReadInt16();
            const float z = reader.ReadInt16();
            turns[i] = Quaternion::Euler(x, y, z);
        }
        for (size_t i = 0; i < targets.size(); ++i)
        {
            // Goes half of the remaining way each pass: from 0 towards 8 it reaches 4, then 6,
            // then 7.
            positions[i] = Vector3::Lerp(positions[i], targets[i], 0.5f);
            // The factor is 0.02 x 10 = 0.2, a fifth of the remaining turn.
            rotations[i] = Quaternion::Slerp(rotations[i], turns[i], kFixedStep * 10.0f);
            // Moves the target on by 0.005 of the velocity, so a speed of 1 adds 0.005. The next
            // pass reads the target anew, so these steps do not add up.
            targets[i] = targets[i] + velocities[i] * kFixedStep * 0.25f;
        }
        benchmark::DoNotOptimize(positions.back());
        benchmark::DoNotOptimize(rotations.back());
    }
}
BENCHMARK(BM_ReceiveBody3D_PlainBlend);

// ---- the network animator's parameter block ----

struct Lamps
{
    // Runs parallel to animators: the same index is the same object in both.
    std::vector<NetworkAnimator*> networks;
    std::vector<::Animator*> animators;
    // The parameters' hashes and types in the controller's order.
    std::vector<int> hashes;
    // Holds 1 for a float, 3 for an integer and 4 for a boolean; the raw row branches on these
    // numbers when writing and when reading.
    std::vector<int> types;

    Lamps()
    {
        ControllerFixture description;
        for (int i = 0; i < 16; ++i)
        {
            // Parameters 0 to 5 are floats, 6 to 10 integers and 11 to 15 booleans. The types
            // pushed below use the same limits and have to change with them.
            const char* type = i < 6 ? "float" : i < 11 ? "int" : "bool";
            description.parameters.push_back({"P" + std::to_string(i), type, static_cast<float>(i)});
            // Hashed from the same name the controller gets, since the raw row finds the
            // parameters by hash alone.
            hashes.push_back(OrvaneEngine::AnimatorRef::StringToHash("P" + std::to_string(i)));
            types.push_back(i < 6 ? 1 : i < 11 ? 3 : 4);
        }
        description.states = {{"Idle", -1, 1}};
        std::string error;
        AnimatorController* controller = ProduceAnimatorController(description, error);
        // Without the controller the animators would have no parameters to write, so the run ends
        // here with the reason.
        if (controller == nullptr)
        {
            std::fprintf(stderr, "net_sync bench: the lamps' controller: %s\n", error.c_str());
            std::abort();
        }
        // Asking for Objects builds the transform objects first if no row has done so yet.
        Testing::HeadlessNetworkWorld& world = *Objects().world;
        for (int i = 0; i < kObjects; ++i)
        {
            Testing::HeadlessNetworkWorld::Made made =
                world.MakeNetworked("Lamp", {mono_orvane_class_for_cpp_type(typeid(NetworkAnimator))});
            auto* animator = static_cast<::Animator*>(
                AddComponent(*static_cast<Orvane::GameObject*>(made.gameObject.GetCachedPtr()), "Animator"));
            // The controller is set and the animator updated once before the network component is
            // given it, so that set_animator gets an animator which already has its controller.
            animator->SetRuntimeAnimatorController(controller);
            animator->UpdateWithDelta(kFixedStep);
            auto* network = static_cast<NetworkAnimator*>(made.behaviours[0]);
            network->set_animator(OrvaneEngine::FaceOf<OrvaneEngine::AnimatorRef>(animator));
            networks.push_back(network);
            animators.push_back(animator);
        }
    }
};

Lamps& LampObjects()
{
    static Lamps* s_Lamps = new Lamps();
    return *s_Lamps;
}

void BM_AnimatorBlock16(benchmark::State& state)
{
    Lamps& lamps = LampObjects();
    NetworkWriter writer;
    for (auto _ : state)
    {
        for (NetworkAnimator* network : lamps.networks)
        {
            // Rewound for every animator and not once a pass, so the final position is the size of
            // a single block and the byte counter needs no division.
            writer.SeekZero();
            network->WriteParameters(writer, false);
            NetworkReader reader(writer.ToArray());
            // Each animator reads back the values it has just written, so its parameters are meant
            // to stay the same from pass to pass.
            network->ReadParameters(reader, false);
        }
    }
    state.counters["bytes"] = static_cast<double>(writer.get_FullPosition());
}
BENCHMARK(BM_AnimatorBlock16);

void BM_AnimatorBlock16_RawWrites(benchmark::State& state)
{
    Lamps& lamps = LampObjects();
    NetworkWriter writer;
    for (auto _ : state)
    {
        for (::Animator* animator : lamps.animators)
        {
            writer.SeekZero();
            // The block carries no types or hashes. Writing and reading must both follow the order
            // of hashes, with the same branch for each index.
            for (size_t i = 0; i < lamps.hashes.size(); ++i)
            {
                if (lamps.types[i] == 1)
                {
                    float value = 0.0f;
                    animator->GetFloat(lamps.hashes[i], value);
                    writer.Write(value);
                }
                else if (lamps.types[i] == 3)
                {
                    int value = 0;
                    animator->GetInteger(lamps.hashes[i], value);
                    // Packed as unsigned: a small value such as 6 takes one byte, while a negative
                    // one would wrap to a large number and take five. The cast on reading turns it
                    // back.
                    writer.WritePackedUInt32(static_cast<uint32_t>(value));
                }
                else
                {
                    bool value = false;
                    animator->GetBool(lamps.hashes[i], value);
                    writer.Write(value);
                }
            }
            // The array is made and a reader set up for each animator, as in the component's row,
            // so that cost is on both sides.
            NetworkReader reader(writer.ToArray());
            for (size_t i = 0; i < lamps.hashes.size(); ++i)
            {
                if (lamps.types[i] == 1)
                    animator->SetFloat(lamps.hashes[i], reader.ReadSingle());
                else if (lamps.types[i] == 3)
                    animator->SetInteger(lamps.hashes[i], static_cast<int>(reader.ReadPackedUInt32()));
                else
                    animator->SetBool(lamps.hashes[i], reader.ReadBoolean());
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(writer.get_FullPosition());
}
BENCHMARK(BM_AnimatorBlock16_RawWrites);
} // namespace

// The rows were only registered before main; their objects are built when they run, by which time
// RunPhysicsBenchmarks is in charge.
int main(int argc, char** argv)
{
    return RunPhysicsBenchmarks(argc, argv, nullptr, &NetSyncClasses);
}
