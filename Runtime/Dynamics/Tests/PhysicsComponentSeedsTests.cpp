// Writes the seeds of the physics components fuzz target from the components' own writers
// (run by hand with --gtest_also_run_disabled_tests and ORVANE_FUZZ_CORPUS set to the
// fuzz/corpus folder).
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/CharacterJoint.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/ConfigurableJoint.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/FixedJoint.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/SpringJoint.h"
#include "Runtime/Dynamics/Testing/ClothGrid.h"
#include "Runtime/Dynamics/Tests/PhysicsTestFixture.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace PhysicsComponentSeedsTests
{
namespace
{
using PhysicsTesting::PhysicsTest;

// Replaces every occurrence of the marker's bytes with the value's.
template<class T>
void Patch(dynamic_array<uint8_t>& bytes, T marker, T value)
{
    // Tests every byte offset, not only multiples of sizeof(T), since a field can start anywhere
    // in the stream. The comparison is on bit patterns in this machine's byte order, so a marker
    // finds each field that holds exactly those bytes, and one that occurs nowhere changes
    // nothing. Adding sizeof(T) to i, instead of subtracting it from the size, keeps a buffer
    // shorter than T from wrapping the unsigned bound.
    for (size_t i = 0; i + sizeof(T) <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, &marker, sizeof(T)) == 0)
            std::memcpy(bytes.data() + i, &value, sizeof(T));
}

// Replaces the last occurrence only: the capsule's direction is its last word before the centre.
template<class T>
void PatchLast(dynamic_array<uint8_t>& bytes, T marker, T value)
{
    // Walks backwards from the last offset where a whole T still fits. With 12 bytes and a 4-byte
    // T, i starts at 9 and the decrement in the condition makes 8 the first offset tested. Testing
    // before decrementing also lets the unsigned index reach 0 and stop there.
    for (size_t i = bytes.size() - sizeof(T) + 1; i-- > 0;)
        if (std::memcmp(bytes.data() + i, &marker, sizeof(T)) == 0)
        {
            std::memcpy(bytes.data() + i, &value, sizeof(T));
            // Stopping at the first hit leaves equal bytes nearer the start untouched, which is
            // the difference from Patch.
            return;
        }
}

// Turns a component's serialized bytes into seed files. Each file is one selector byte followed by
// the payload, and the selector names both the kind of component and the way the payload is to be
// read. WriteAll gives a kind its six standard seeds; the test body adds the damaged ones through
// Write.
class PhysicsComponentSeeds : public PhysicsTest
{
protected:
    // The payload is cut to its first keep bytes; the default of SIZE_MAX keeps all of it. The
    // function must return void, because the ASSERT macros leave it with a plain return.
    void Write(const std::string& name, uint8_t kind, uint8_t read, const dynamic_array<uint8_t>& bytes,
               size_t keep = SIZE_MAX)
    {
        const char* corpus = std::getenv("ORVANE_FUZZ_CORPUS");
        // A failed ASSERT ends only this call. The test carries on with its next seed, so an unset
        // variable is reported once for each Write rather than once for the run.
        ASSERT_NE(corpus, nullptr);
        const std::string path = std::string(corpus) + "/physics_components/" + name;
        // The physics_components folder has to exist already, since fopen creates the file but not
        // its directories. An older seed of the same name is overwritten, and binary mode keeps
        // the bytes free of newline translation.
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr) << path;
        // The low three bits hold the read and the bits above them the kind: kind 14 with read 6
        // gives 14 * 8 + 6 = 118. A read must stay below 8 or it spills into the kind, and a kind
        // must stay below 32 to fit the byte.
        const uint8_t selector = static_cast<uint8_t>((kind << 3) | read);
        std::fwrite(&selector, 1, 1, file);
        // The min lets keep exceed the payload size without reading past the end of the buffer.
        std::fwrite(bytes.data(), 1, std::min(keep, bytes.size()), file);
        std::fclose(file);
    }
    // Each read of the bytes, and a stream cut in half.
    void WriteAll(const std::string& name, uint8_t kind, Object& source, const dynamic_array<uint8_t>& bytes)
    {
        // The read numbers used throughout the test are these: 0 streamed, 1 swapped, 2 safe and 6
        // safe as version one. Renumbering a read means changing the bare numbers in the Write
        // calls below as well.
        Write(name + "_streamed", kind, 0, bytes);
        // The only seed that needs the source object; the others reuse the bytes as they were
        // written.
        Write(name + "_swapped", kind, 1, ObjectTransferTesting::SwappedBytes(source, bytes));
        Write(name + "_safe", kind, 2, bytes);
        Write(name + "_safe_version_one", kind, 6, bytes);
        // Half is rounded down and leaves out the selector, so a 101-byte payload becomes a
        // 51-byte file: the selector and 50 bytes.
        Write(name + "_truncated", kind, 0, bytes, bytes.size() / 2);
        Write(name + "_safe_truncated", kind, 2, bytes, bytes.size() / 2);
    }
};

// The DISABLED_ prefix keeps this out of ordinary test runs, as it writes files instead of
// checking behaviour. Each section follows one pattern: set distinctive values, serialize, write
// the standard seeds, then overwrite those values in copies of the bytes. The bad values go into
// the bytes and not through the setters, so no setter gets a chance to alter or refuse them.
TEST_F(PhysicsComponentSeeds, DISABLED_WriteFuzzSeeds)
{
    // This object serves the first sections and is needed again at the end, where the cloth refers
    // to its sphere and capsule.
    Orvane::GameObject& go = CreateGameObject("seed", "Transform", "Rigidbody", "BoxCollider", "SphereCollider",
                                              "CapsuleCollider", "ConstantForce", nullptr);
    auto& body = ObjectModelTesting::Get<Rigidbody>(go);
    // The numbers given to setters double as the markers Patch searches for. Changing one here
    // means changing the same literal in the patch calls below, or those seeds silently come out
    // undamaged.
    body.SetMass(3.25f);
    body.SetDrag(0.125f);
    const dynamic_array<uint8_t> bodyBytes = ObjectTransferTesting::WriteObject(body);
    WriteAll("body", 0, body, bodyBytes);
    // The first entry spells out the pair type so that the list has a type to deduce; the bare
    // braces after it convert to that type.
    for (const auto& [name, mass] : {std::pair<const char*, float>{"body_mass_zero", 0.0f},
                                     {"body_mass_huge", 1e30f},
                                     {"body_mass_nan", NAN},
                                     {"body_mass_infinite", INFINITY}})
    {
        // Every case starts from a fresh copy, because patching destroys the markers the next case
        // needs.
        dynamic_array<uint8_t> patched = bodyBytes;
        Patch(patched, 3.25f, mass);
        // The drag gets the same value as the mass, so body_mass_zero also has a drag of 0.
        Patch(patched, 0.125f, mass);
        Write(name, 0, 0, patched);
        Write(std::string(name) + "_safe", 0, 2, patched);
    }

    auto& box = ObjectModelTesting::Get<BoxCollider>(go);
    // Three different sizes let a patch single out one axis: replacing 2.5 spoils y and leaves
    // 1.25 and 3.75 as they are.
    box.SetSize(Vector3f(1.25f, 2.5f, 3.75f));
    const dynamic_array<uint8_t> boxBytes = ObjectTransferTesting::WriteObject(box);
    // Version 1 reads the same floats as the half extents.
    WriteAll("box", 1, box, boxBytes);
    for (const auto& [name, size] : {std::pair<const char*, float>{"box_size_nan", NAN},
                                     {"box_size_infinite", -INFINITY},
                                     {"box_size_negative", -2.0f}})
    {
        dynamic_array<uint8_t> patched = boxBytes;
        Patch(patched, 2.5f, size);
        Write(name, 1, 0, patched);
        Write(std::string(name) + "_safe", 1, 2, patched);
    }

    auto& sphere = ObjectModelTesting::Get<SphereCollider>(go);
    sphere.SetRadius(0.875f);
    const dynamic_array<uint8_t> sphereBytes = ObjectTransferTesting::WriteObject(sphere);
    WriteAll("sphere", 2, sphere, sphereBytes);
    for (const auto& [name, radius] : {std::pair<const char*, float>{"sphere_radius_negative", -4.0f},
                                       {"sphere_radius_nan", NAN},
                                       {"sphere_radius_infinite", INFINITY}})
    {
        dynamic_array<uint8_t> patched = sphereBytes;
        Patch(patched, 0.875f, radius);
        Write(name, 2, 0, patched);
    }

    auto& capsule = ObjectModelTesting::Get<CapsuleCollider>(go);
    capsule.SetRadius(0.625f);
    capsule.SetHeight(2.75f);
    capsule.SetDirection(2);
    const dynamic_array<uint8_t> capsuleBytes = ObjectTransferTesting::WriteObject(capsule);
    WriteAll("capsule", 3, capsule, capsuleBytes);
    for (const auto& [name, direction] :
         {std::pair<const char*, int>{"capsule_direction_7", 7}, {"capsule_direction_minus_1", -1}})
    {
        dynamic_array<uint8_t> patched = capsuleBytes;
        // A small integer such as 2 is a weak marker, as counts, flags or versions may hold the
        // same four bytes. Patch would change all of those too, so only the last match is
        // replaced.
        PatchLast(patched, 2, direction);
        Write(name, 3, 0, patched);
        Write(std::string(name) + "_safe", 3, 2, patched);
    }
    for (const auto& [name, value] :
         {std::pair<const char*, float>{"capsule_radius_negative", -0.625f}, {"capsule_nan", NAN}})
    {
        dynamic_array<uint8_t> patched = capsuleBytes;
        Patch(patched, 0.625f, value);
        // The height takes the value as well, so capsule_radius_negative has both radius and
        // height at -0.625.
        Patch(patched, 2.75f, value);
        Write(name, 3, 0, patched);
    }

    auto* material = ObjectTransferTesting::Produce<PhysicMaterial>();
    material->SetBounciness(0.375f);
    material->SetDynamicFriction(0.4375f);
    const dynamic_array<uint8_t> materialBytes = ObjectTransferTesting::WriteObject(*material);
    WriteAll("material", 4, *material, materialBytes);
    for (const auto& [name, value] : {std::pair<const char*, float>{"material_nan", NAN},
                                      {"material_bounce_high", 1.5f},
                                      {"material_infinite", INFINITY}})
    {
        dynamic_array<uint8_t> patched = materialBytes;
        Patch(patched, 0.375f, value);
        Patch(patched, 0.4375f, value);
        Write(name, 4, 0, patched);
        Write(std::string(name) + "_safe", 4, 2, patched);
    }

    auto& force = ObjectModelTesting::Get<ConstantForce>(go);
    force.m_Force = Vector3f(0.5f, 1.5f, 0.5f);
    force.m_Torque = Vector3f(0.0f, 0.0f, 1.5f);
    const dynamic_array<uint8_t> forceBytes = ObjectTransferTesting::WriteObject(force);
    WriteAll("constant_force", 5, force, forceBytes);
    dynamic_array<uint8_t> patched = forceBytes;
    // 1.5 was given to the force's y and the torque's z, so this one patch puts a NaN in both
    // vectors. Both arguments must be float for T to be deduced; a plain 1.5 would not compile.
    Patch(patched, 1.5f, NAN);
    Write("constant_force_nan", 5, 0, patched);

    // A character controller on an object of its own (it takes no body), each field a distinct
    // value: version 1 reads the slope limit clamped; each size made not finite or negative,
    // and slope limits below 0 and above 90.
    Orvane::GameObject& hero = CreateGameObject("heroSeed", "Transform", "CharacterController", nullptr);
    auto& character = ObjectModelTesting::Get<CharacterController>(hero);
    character.SetHeight(2.125f);
    character.SetRadius(0.4375f);
    character.SetStepOffset(0.3125f);
    character.SetSkinWidth(0.0625f);
    character.SetSlopeLimit(52.5f);
    const dynamic_array<uint8_t> characterBytes = ObjectTransferTesting::WriteObject(character);
    WriteAll("character", 7, character, characterBytes);
    // Each row damages one field, found by its own marker, while the other four keep their valid
    // values. The five markers must stay different from one another for that to hold.
    const struct
    {
        const char* name;
        float marker, value;
    } characterCases[] = {
        {"character_height_nan", 2.125f, NAN},
        {"character_height_negative", 2.125f, -2.0f},
        {"character_radius_infinite", 0.4375f, INFINITY},
        {"character_radius_negative", 0.4375f, -0.5f},
        {"character_step_negative", 0.3125f, -1.0f},
        {"character_step_nan", 0.3125f, NAN},
        {"character_skin_negative", 0.0625f, -0.25f},
        {"character_skin_nan", 0.0625f, NAN},
        {"character_slope_minus_10", 52.5f, -10.0f},
        {"character_slope_200", 52.5f, 200.0f},
    };
    for (const auto& c : characterCases)
    {
        dynamic_array<uint8_t> changed = characterBytes;
        Patch(changed, c.marker, c.value);
        Write(c.name, 7, 0, changed);
        // Read 6 takes the same damaged bytes through the version-one path, where the slope limit
        // is clamped.
        Write(std::string(c.name) + "_safe_version_one", 7, 6, changed);
    }

    // A convex mesh collider naming a mesh the fuzz run does not have, and a concave one.
    Orvane::GameObject& meshObject = CreateGameObject("meshSeed", "Transform", "Rigidbody", "MeshCollider", nullptr);
    auto& meshCollider = ObjectModelTesting::Get<MeshCollider>(meshObject);
    meshCollider.SetConvex(true);
    meshCollider.SetSharedMesh(PPtr<Mesh>(ObjectTransferTesting::Produce<Mesh>()));
    WriteAll("mesh_collider", 6, meshCollider, ObjectTransferTesting::WriteObject(meshCollider));
    meshCollider.SetConvex(false);
    // The flag is changed on the object and serialized again, not patched: a single byte of 0 or 1
    // would match all over the stream.
    Write("mesh_collider_concave", 6, 0, ObjectTransferTesting::WriteObject(meshCollider));

    // The joints (kinds 8 to 10): each with distinctive values that are then made NaN, infinite
    // or negative; the hinge also with its limits stored the old way.
    Orvane::GameObject& jointObject =
        CreateGameObject("jointSeed", "Transform", "Rigidbody", "HingeJoint", "FixedJoint", "SpringJoint", nullptr);
    auto& hinge = ObjectModelTesting::Get<HingeJoint>(jointObject);
    hinge.SetAnchor(Vector3f(0.75f, 0.25f, 0.0f));
    hinge.SetAxis(Vector3f(0.0f, 0.0f, 1.0f));
    JointLimits limits;
    // The minimum of -30 and the spring's target of 45 are not among the markers patched below, so
    // they stay finite beside the damaged values. In hinge_minus_infinite the minimum therefore
    // ends up above a maximum of minus infinity.
    limits.min = -30.0f;
    limits.max = 60.0f;
    limits.bounciness = 0.3125f;
    hinge.SetLimits(limits);
    hinge.SetUseLimits(true);
    JointSpring spring;
    spring.spring = 6.5f;
    spring.targetPosition = 45.0f;
    hinge.SetSpring(spring);
    hinge.SetUseSpring(true);
    JointMotor motor;
    motor.targetVelocity = 90.0f;
    motor.force = 12.5f;
    hinge.SetMotor(motor);
    hinge.SetBreakForce(7.25f);
    const dynamic_array<uint8_t> hingeBytes = ObjectTransferTesting::WriteObject(hinge);
    WriteAll("hinge", 8, hinge, hingeBytes);
    // 3e38 is still a finite float, just under the largest one of about 3.4e38, so it passes a
    // finiteness check yet overflows as soon as it is doubled.
    for (const auto& [name, value] : {std::pair<const char*, float>{"hinge_nan", NAN},
                                      {"hinge_infinite", INFINITY},
                                      {"hinge_minus_infinite", -INFINITY},
                                      {"hinge_huge", 3e38f}})
    {
        dynamic_array<uint8_t> patched = hingeBytes;
        for (float marker : {0.75f, 60.0f, 0.3125f, 6.5f, 90.0f, 12.5f, 7.25f})
            Patch(patched, marker, value);
        Write(name, 8, 0, patched);
        Write(std::string(name) + "_safe", 8, 2, patched);
    }
    auto& fixed = ObjectModelTesting::Get<FixedJoint>(jointObject);
    fixed.SetBreakTorque(3.5f);
    const dynamic_array<uint8_t> fixedBytes = ObjectTransferTesting::WriteObject(fixed);
    WriteAll("fixed", 9, fixed, fixedBytes);
    dynamic_array<uint8_t> fixedNan = fixedBytes;
    Patch(fixedNan, 3.5f, NAN);
    Write("fixed_nan", 9, 0, fixedNan);
    auto& springJoint = ObjectModelTesting::Get<SpringJoint>(jointObject);
    // The minimum distance is deliberately larger than the maximum, 1.25 against 0.625, so the
    // range is inverted even before any patching.
    springJoint.SetMinDistance(1.25f);
    springJoint.SetMaxDistance(0.625f);
    springJoint.SetSpring(42.5f);
    const dynamic_array<uint8_t> springBytes = ObjectTransferTesting::WriteObject(springJoint);
    WriteAll("spring", 10, springJoint, springBytes);
    for (const auto& [name, value] :
         {std::pair<const char*, float>{"spring_nan", NAN}, {"spring_negative", -5.0f}, {"spring_infinite", INFINITY}})
    {
        dynamic_array<uint8_t> patched = springBytes;
        // 0.025 is not set above; it takes effect only where the joint's own stored values contain
        // it.
        for (float marker : {1.25f, 0.625f, 42.5f, 0.025f})
            Patch(patched, marker, value);
        Write(name, 10, 0, patched);
    }
    // The character joint (kind 11); its version-1 read takes the limits as the old records.
    Orvane::GameObject& limbObject = CreateGameObject("limbSeed", "Transform", "Rigidbody", "CharacterJoint", nullptr);
    auto& characterJoint = ObjectModelTesting::Get<CharacterJoint>(limbObject);
    characterJoint.SetLowTwistLimit(SoftJointLimit{-35.5f, 0.5f, 0.0f});
    characterJoint.SetSwing1Limit(SoftJointLimit{0.0f, 0.0f, 0.0f});
    characterJoint.SetTwistLimitSpring(SoftJointLimitSpring{80.5f, 1.5f});
    characterJoint.SetProjectionAngle(150.5f);
    const dynamic_array<uint8_t> characterJointBytes = ObjectTransferTesting::WriteObject(characterJoint);
    WriteAll("character_joint", 11, characterJoint, characterJointBytes);
    for (const auto& [name, value] : {std::pair<const char*, float>{"character_joint_nan", NAN},
                                      {"character_joint_infinite", INFINITY},
                                      {"character_joint_swing_negative", -5.0f}})
    {
        dynamic_array<uint8_t> patched = characterJointBytes;
        // 40 is likewise not set here and matches only a value the joint already holds. All the
        // markers get the same replacement, so character_joint_swing_negative also turns the low
        // twist limit from -35.5 into -5.
        for (float marker : {-35.5f, 80.5f, 150.5f, 40.0f})
            Patch(patched, marker, value);
        Write(name, 11, 0, patched);
        Write(std::string(name) + "_safe_version_one", 11, 6, patched);
    }
    // The configurable joint (kind 12): motions 3 and −1, a NaN target rotation, world space and
    // swapped bodies, and its version-1 read.
    Orvane::GameObject& d6Object =
        CreateGameObject("configurableSeed", "Transform", "Rigidbody", "ConfigurableJoint", nullptr);
    auto& configurable = ObjectModelTesting::Get<ConfigurableJoint>(d6Object);
    configurable.SetMotion(0, 1);
    configurable.SetMotion(3, 1);
    // 7 is the marker that the motion cases below replace with 3 and -1.
    configurable.SetMotion(4, 7);
    configurable.SetLinearLimit(SoftJointLimit{0.5f, 0.25f, 0.0f});
    // A unit quaternion, as 0.36 + 0.64 = 1. Its two nonzero components are both markers, so the
    // patched cases spoil the rotation as a whole.
    configurable.SetTargetRotation(Quaternionf(0.0f, 0.6f, 0.0f, 0.8f));
    configurable.SetTargetPosition(Vector3f(1.5f, 0.0f, 0.0f));
    JointDrive drive;
    drive.positionSpring = 12.25f;
    configurable.SetDrive(5, drive);
    configurable.SetRotationDriveMode(1);
    configurable.SetConfiguredInWorldSpace(true);
    configurable.SetSwapBodies(true);
    const dynamic_array<uint8_t> configurableBytes = ObjectTransferTesting::WriteObject(configurable);
    WriteAll("configurable", 12, configurable, configurableBytes);
    for (const auto& [name, motion] :
         {std::pair<const char*, int>{"configurable_motion_3", 3}, {"configurable_motion_minus_1", -1}})
    {
        dynamic_array<uint8_t> patched = configurableBytes;
        Patch(patched, 7, motion);
        Write(name, 12, 0, patched);
        Write(std::string(name) + "_safe", 12, 2, patched);
    }
    for (const auto& [name, value] :
         {std::pair<const char*, float>{"configurable_nan", NAN}, {"configurable_infinite", INFINITY}})
    {
        dynamic_array<uint8_t> patched = configurableBytes;
        for (float marker : {0.6f, 0.8f, 1.5f, 12.25f, 0.5f})
            Patch(patched, marker, value);
        Write(name, 12, 0, patched);
        Write(std::string(name) + "_safe_version_one", 12, 6, patched);
    }

    // The wheel collider, with its curves and sizes made bad one by one.
    Orvane::GameObject& wheelObject = CreateGameObject("wheelSeed", "Transform", "WheelCollider", nullptr);
    auto& wheel = ObjectModelTesting::Get<WheelCollider>(wheelObject);
    // Reset has to come before the setters, so that it cannot overwrite the marker values they
    // store.
    wheel.Reset();
    wheel.SetRadius(0.375f);
    wheel.SetSuspensionDistance(0.625f);
    wheel.SetMass(21.5f);
    wheel.SetForwardFriction(WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f});
    const dynamic_array<uint8_t> wheelBytes = ObjectTransferTesting::WriteObject(wheel);
    WriteAll("wheel", 13, wheel, wheelBytes);
    // Each case names its own marker, so the fields are damaged separately. A marker still hits
    // every equal value: 1.0 is both the second and the fifth number of the forward curve, and
    // wheel_extremum_value_0 zeroes the two together.
    for (const auto& [name, marker, value] :
         {std::tuple<const char*, float, float>{"wheel_nan_radius", 0.375f, NAN},
          {"wheel_infinite_distance", 0.625f, INFINITY},
          {"wheel_distance_0", 0.625f, 0.0f},
          {"wheel_distance_minus_1", 0.625f, -1.0f},
          {"wheel_mass_0", 21.5f, 0.0f},
          {"wheel_radius_negative", 0.375f, -0.375f},
          {"wheel_extremum_value_0", 1.0f, 0.0f},
          {"wheel_curves_nan", 0.4f, NAN},
          {"wheel_stiffness_negative", 0.8f, -3.0f}})
    {
        dynamic_array<uint8_t> patched = wheelBytes;
        Patch(patched, marker, value);
        Write(name, 13, 0, patched);
        Write(std::string(name) + "_safe", 13, 2, patched);
    }

    // The cloth (kind 14) on a 3 × 3 grid: its coefficient list has 9 entries where the fuzz
    // target's grid has 100. A trailing byte picks the skinned stream's stride and normals.
    Orvane::GameObject& clothObject = CreateGameObject("seed cloth", "Transform", "SkinnedMeshRenderer", nullptr);
    // The mesh is assigned before the Cloth is added, so the grid is already there when the
    // coefficients are fetched. A grid of 3 gives 9 entries, which keeps the index 4 used below in
    // range.
    clothObject.QueryComponent<SkinnedMeshRenderer>()->SetMesh(&ClothGridTesting::MakeClothGrid(3, 0.1f));
    auto& cloth = *static_cast<Orvane::Cloth*>(AddComponent(clothObject, "Cloth"));
    std::vector<ClothConstrainCoefficients> coefficients = cloth.GetCoefficients();
    coefficients[0] = {0.0f, 0.0f};
    // Entry 4 carries the markers for the two distance cases, 0.375 and 0.0625; entry 0 is zero in
    // both values.
    coefficients[4] = {0.375f, 0.0625f};
    cloth.SetCoefficientsChecked(coefficients);
    cloth.SetDamping(0.25f);
    cloth.SetFriction(0.75f);
    cloth.SetExternalAcceleration(Vector3f(1.5f, 0.0f, 0.0f));
    cloth.SetSolverFrequency(90);
    // Two shapes of pair: a sphere with an empty partner, and the same sphere named on both sides.
    const std::vector<Orvane::Cloth::SpherePair> pairs = {
        {PPtr<SphereCollider>(&ObjectModelTesting::Get<SphereCollider>(go)), PPtr<SphereCollider>()},
        {PPtr<SphereCollider>(&ObjectModelTesting::Get<SphereCollider>(go)),
         PPtr<SphereCollider>(&ObjectModelTesting::Get<SphereCollider>(go))}};
    cloth.SetSphereColliders(&pairs);
    const std::vector<PPtr<CapsuleCollider>> capsules = {
        PPtr<CapsuleCollider>(&ObjectModelTesting::Get<CapsuleCollider>(go))};
    cloth.SetCapsuleColliders(&capsules);
    dynamic_array<uint8_t> clothBytes = ObjectTransferTesting::WriteObject(cloth);
    WriteAll("cloth", 14, cloth, clothBytes);
    // The names follow from the choice byte. Its low five bits plus 12 give the stride, so 0x25 is
    // 5 + 12 = 17 and 0x7F is 31 + 12 = 43. The bit 0x20 is set in the three cases with normals
    // and 0x40 in the one with the sphere.
    for (const auto& [name, choice] : {std::pair<const char*, uint8_t>{"cloth_stride_12", 0x00},
                                       {"cloth_stride_24_normals", 0x2C},
                                       {"cloth_stride_17_normals", 0x25},
                                       {"cloth_stride_43_normals_sphere", 0x7F}})
    {
        dynamic_array<uint8_t> tail = clothBytes;
        tail.push_back(choice);
        Write(name, 14, 0, tail);
    }
    for (const auto& [name, marker, value] :
         {std::tuple<const char*, float, float>{"cloth_damping_nan", 0.25f, NAN},
          {"cloth_friction_negative", 0.75f, -2.0f},
          {"cloth_acceleration_infinite", 1.5f, INFINITY},
          {"cloth_max_distance_nan", 0.375f, NAN},
          {"cloth_sphere_distance_negative", 0.0625f, -5.0f},
          {"cloth_max_distance_huge", 0.375f, 3e38f}})
    {
        dynamic_array<uint8_t> patched = clothBytes;
        Patch(patched, marker, value);
        // Appended after patching, so the marker search never sees this byte. It is the same
        // choice as in cloth_stride_24_normals.
        patched.push_back(0x2C);
        Write(name, 14, 0, patched);
        Write(std::string(name) + "_safe", 14, 2, patched);
    }
    // Every coefficient fixed, and a solver frequency of 0.
    dynamic_array<uint8_t> allFixed = clothBytes;
    Patch(allFixed, 0.375f, 0.0f);
    Write("cloth_all_fixed", 14, 0, allFixed);
    dynamic_array<uint8_t> frequency = clothBytes;
    // The casts fix the width of the comparison at four bytes. A 64-bit type would also require
    // the next four bytes to be zero, and would overwrite them.
    Patch(frequency, uint32_t(90), uint32_t(0));
    Write("cloth_frequency_0", 14, 0, frequency);
}
} // namespace
} // namespace PhysicsComponentSeedsTests
