// The network transform's state record: its size in each mode and setting, the angle encoding
// with its wrap and its answer for every float, the 2D angle's reduction, the dirty flag of a
// state update, and the settings' clamps applied when the component awakes.
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/components/Tests/NetworkTransformFixture.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace NetworkTransformWireTests
{
namespace
{
using NetworkTransformTesting::AxisMode;
using NetworkTransformTesting::CompressionMode;
using NetworkTransformTesting::NetworkTransformTest;
using NetworkTransformTesting::TransformMode;
using OrvaneEngine::Quaternion;
using OrvaneEngine::TransformRef;
using OrvaneEngine::Vector2;
using OrvaneEngine::Vector3;
using OrvaneEngine::Networking::NetworkReader;
using OrvaneEngine::Networking::NetworkTransform;
using OrvaneEngine::Networking::NetworkWriter;

// Expected bytes are made with the same writer that the component uses, so the comparisons check
// which values are sent and in what order, without fixing the byte order of a float. Each value
// adds 4 bytes.
std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    NetworkWriter writer;
    for (float value : values)
        writer.Write(value);
    return NetworkTransformTest::Bytes(writer);
}

TEST_F(NetworkTransformTest, EachModesRecordHasItsSizeAndLeadsWithThePosition)
{
    struct Case
    {
        const char* what;
        TransformMode mode;
        AxisMode axis;
        CompressionMode compression;
        bool spin;
        size_t bytes;
    };
    // The sizes add up from the parts. A 3D position or velocity takes 12 bytes and a 2D one 8, an
    // uncompressed angle 4 and a compressed one 2. The 3D body at level 1 is 12 + 12 + 3 * 2 = 30,
    // and with two angles and two spins 24 + 4 + 4 = 32. The controller sends no velocity: 12 + 2
    // = 14. An out-of-range compression drops angles and spin alike, leaving 24.
    const Case cases[] = {
        {"transform, all angles uncompressed", TransformMode::ModeTransform, AxisMode::XYZ,
         CompressionMode::Uncompressed, false, 24},
        {"transform, no rotation", TransformMode::ModeTransform, AxisMode::None, CompressionMode::Uncompressed, false,
         12},
        {"3D body, all angles at level 1, no spin", TransformMode::Mode3D, AxisMode::XYZ, CompressionMode::Level1,
         false, 30},
        {"3D body, two angles and their spin at level 2", TransformMode::Mode3D, AxisMode::XZ, CompressionMode::Level2,
         true, 32},
        {"2D body, angle and spin uncompressed", TransformMode::Mode2D, AxisMode::Z, CompressionMode::Uncompressed,
         true, 24},
        {"2D body, no angle", TransformMode::Mode2D, AxisMode::None, CompressionMode::Uncompressed, false, 16},
        {"controller, one angle at level 1", TransformMode::ModeCharacterController, AxisMode::Y,
         CompressionMode::Level1, false, 14},
        {"3D body, compression out of range writes no angle", TransformMode::Mode3D, AxisMode::XYZ,
         static_cast<CompressionMode>(3), true, 24},
        {"transform, axis out of range writes no angle", TransformMode::ModeTransform, static_cast<AxisMode>(8),
         CompressionMode::Uncompressed, false, 12},
    };
    for (const Case& c : cases)
    {
        Mover mover = MakeMover(c.what, c.mode, c.axis, c.compression, c.spin);
        TransformRef(mover.object.gameObject.get_transform()).set_position(Vector3(1.0f, 2.0f, 3.0f));
        // The position is given to the body as well as to the transform, because a body mode
        // writes its body's position. Movers of other modes have no such body and skip this.
        if (mover.transform->get_rigidbody3D())
            mover.transform->get_rigidbody3D().set_position(Vector3(1.0f, 2.0f, 3.0f));
        if (mover.transform->get_rigidbody2D())
            mover.transform->get_rigidbody2D().set_position(Vector2(1.0f, 2.0f));
        NetworkWriter writer;
        // The initial state carries no dirty flag, so the record begins at byte 0 and its size can
        // be compared directly.
        EXPECT_TRUE(mover.transform->OnSerialize(writer, true)) << c.what;
        const std::vector<uint8_t> bytes = Bytes(writer);
        EXPECT_EQ(bytes.size(), c.bytes) << c.what;
        const std::vector<uint8_t> position =
            c.mode == TransformMode::Mode2D ? FloatBytes({1.0f, 2.0f}) : FloatBytes({1.0f, 2.0f, 3.0f});
        // Fatal, since the range built next would run past the end of a shorter record.
        ASSERT_GE(bytes.size(), position.size()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(position.size())), position)
            << c.what;
    }
}

TEST_F(NetworkTransformTest, AnglesAtLevelOneArriveTruncatedAndWrapInSixteenBits)
{
    NetworkWriter writer;
    // The fractions are well away from whole numbers, so the small error of going through a
    // quaternion cannot change the truncated result: 10.9 becomes 10, 359.7 becomes 359 and 0.2
    // becomes 0.
    NetworkTransform::SerializeRotation3D(writer, Quaternion::Euler(10.9f, 359.7f, 0.2f), AxisMode::XYZ,
                                          CompressionMode::Level1);
    NetworkReader reader(writer.ToArray());
    const Vector3 euler =
        NetworkTransform::UnserializeRotation3D(reader, AxisMode::XYZ, CompressionMode::Level1).get_eulerAngles();
    // The angles come back out of a quaternion, so they are compared with a tolerance, here and
    // not in the exact checks further down.
    EXPECT_NEAR(euler.x, 10.0f, 0.01f);
    EXPECT_NEAR(euler.y, 359.0f, 0.01f);
    EXPECT_NEAR(std::fmod(euler.z + 360.0f, 360.0f), 0.0f, 0.01f);

    struct Case
    {
        float angle;
        int16_t wire;
    };
    // NaN and the infinities have no integer value, and converting them to an integer is undefined
    // in C++. The encoding therefore needs an answer of its own for them, which is 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 1e10 truncates to 10,000,000,000, whose low 16 bits are 0xE400.
    const Case cases[] = {{-0.5f, 0},         {0.8f, 0},          {-1.7f, -1},   {359.7f, 359},
                          {40000.0f, -25536}, {-40000.0f, 25536}, {65536.0f, 0}, {32767.9f, 32767},
                          {1e10f, -7168},     {nan, 0},           {inf, 0},      {-inf, 0}};
    // The fraction is cut towards zero, so -0.5 gives 0 and -1.7 gives -1, not -2. What remains is
    // kept modulo 65536 as a signed value: 40000 - 65536 = -25536, -40000 + 65536 = 25536, and
    // 0xE400 is 58368 - 65536 = -7168.
    for (const Case& c : cases)
    {
        EXPECT_EQ(NetworkTransform::CompressAngle(c.angle), c.wire) << c.angle;
        // Levels 1 and 2 share one encoding for angles, so both must give the same two bytes.
        for (CompressionMode level : {CompressionMode::Level1, CompressionMode::Level2})
        {
            NetworkWriter one;
            NetworkTransform::WriteAngle(one, c.angle, level);
            // Fatal, so that a wrong length is reported here and the read below always has its two
            // bytes.
            ASSERT_EQ(one.get_Position(), 2) << c.angle;
            NetworkReader back(one.ToArray());
            // The reader gets the wrapped value and not the angle that was sent: 40000 arrives as
            // -25536. A float holds each 16-bit integer exactly, so no tolerance is needed.
            EXPECT_EQ(NetworkTransform::ReadAngle(back, level), static_cast<float>(c.wire)) << c.angle;
        }
    }
    // A spin of (0.8, -1.7, 0) about all axes arrives whole.
    NetworkWriter spin;
    NetworkTransform::SerializeSpin3D(spin, Vector3(0.8f, -1.7f, 0.0f), AxisMode::XYZ, CompressionMode::Level1);
    NetworkReader spinBack(spin.ToArray());
    const Vector3 arrived = NetworkTransform::UnserializeSpin3D(spinBack, AxisMode::XYZ, CompressionMode::Level1);
    // Spin goes through the same truncation as angles, so 0.8 is lost entirely and -1.7 arrives as
    // -1. A slow spin under 1 in size reads as no spin.
    EXPECT_EQ(arrived.x, 0.0f);
    EXPECT_EQ(arrived.y, -1.0f);
    // Out-of-range compression: nothing travels and 0 is read.
    NetworkWriter none;
    NetworkTransform::WriteAngle(none, 12.0f, static_cast<CompressionMode>(3));
    EXPECT_EQ(none.get_Position(), 0);
    // The reader has no bytes at all, so ReadAngle must return its 0 without reading. Writer and
    // reader have to agree on this, or the rest of a record would be read from the wrong place.
    NetworkReader empty(none.ToArray());
    EXPECT_EQ(NetworkTransform::ReadAngle(empty, static_cast<CompressionMode>(3)), 0.0f);
}

TEST_F(NetworkTransformTest, SelectedAxesTravelInTableOrderAndOthersReadAsZero)
{
    // Uncompressed, the spin components read back exactly; unselected ones are 0.
    struct Case
    {
        AxisMode axis;
        Vector3 expected;
    };
    // These values are exact in binary and differ from one another, with one negative, so a
    // swapped or lost component shows up in an exact comparison.
    const Vector3 spin(1.5f, -2.5f, 3.25f);
    const Case cases[] = {{AxisMode::X, {1.5f, 0, 0}},
                          {AxisMode::Y, {0, -2.5f, 0}},
                          {AxisMode::Z, {0, 0, 3.25f}},
                          {AxisMode::XY, {1.5f, -2.5f, 0}},
                          {AxisMode::XZ, {1.5f, 0, 3.25f}},
                          {AxisMode::YZ, {0, -2.5f, 3.25f}},
                          {AxisMode::XYZ, spin},
                          {AxisMode::None, {0, 0, 0}}};
    for (const Case& c : cases)
    {
        NetworkWriter writer;
        NetworkTransform::SerializeSpin3D(writer, spin, c.axis, CompressionMode::Uncompressed);
        // Ties the bytes written to AxisCount: two axes give 8 bytes, None gives 0. A count that
        // disagreed with the writer would misstate a record's size.
        EXPECT_EQ(static_cast<uint32_t>(writer.get_Position()), 4 * NetworkTransform::AxisCount(c.axis));
        NetworkReader reader(writer.ToArray());
        const Vector3 back = NetworkTransform::UnserializeSpin3D(reader, c.axis, CompressionMode::Uncompressed);
        EXPECT_EQ(back.x, c.expected.x) << static_cast<int>(c.axis);
        EXPECT_EQ(back.y, c.expected.y) << static_cast<int>(c.axis);
        EXPECT_EQ(back.z, c.expected.z) << static_cast<int>(c.axis);
    }
    // The XZ pair goes x first: the second float on the wire is z.
    NetworkWriter pair;
    // The bytes are checked as well as the round trip, because a writer and reader that both
    // swapped the pair would still agree with each other.
    NetworkTransform::SerializeSpin3D(pair, spin, AxisMode::XZ, CompressionMode::Uncompressed);
    EXPECT_EQ(Bytes(pair), FloatBytes({1.5f, 3.25f}));
    // No axes: the identity, nothing read.
    NetworkReader nothing(pair.ToArray());
    // The reader holds 8 bytes here, so its position staying at 0 shows that they were left alone
    // and not that there was nothing to read.
    EXPECT_EQ(NetworkTransform::UnserializeRotation3D(nothing, AxisMode::None, CompressionMode::Uncompressed),
              Quaternion::get_identity());
    EXPECT_EQ(nothing.get_Position(), 0u);
}

TEST_F(NetworkTransformTest, TheTwoDimensionalAngleIsSentWithinZeroToThreeSixty)
{
    // The result lies from 0 up to but not including 360: 725 - 720 = 5, 360 becomes 0, and -720.5
    // leaves -0.5, which is raised to 359.5.
    const std::pair<float, float> reductions[] = {
        {-90.0f, 270.0f}, {725.0f, 5.0f}, {360.0f, 0.0f}, {0.0f, 0.0f}, {-720.5f, 359.5f}};
    for (const auto& [angle, sent] : reductions)
        EXPECT_FLOAT_EQ(NetworkTransform::Reduce2DAngle(angle), sent) << angle;

    // A body turned to -90 degrees sends 270; its spin goes as it is.
    Mover mover = MakeMover("Turned", TransformMode::Mode2D, AxisMode::Z, CompressionMode::Uncompressed, true);
    // Rotation and spin are set on the body, which is where the 2D mode takes them from.
    mover.transform->get_rigidbody2D().set_rotation(-90.0f);
    mover.transform->get_rigidbody2D().set_angularVelocity(-30.0f);
    NetworkWriter writer;
    mover.transform->OnSerialize(writer, true);
    NetworkReader reader(writer.ToArray());
    // The position and the velocity come first, 16 bytes together, and are read only to reach the
    // angle.
    reader.ReadVector2();
    reader.ReadVector2();
    EXPECT_FLOAT_EQ(reader.ReadSingle(), 270.0f);
    // The sign of a spin is its direction of turning, so adding 360 as for an angle would turn -30
    // into a fast spin the other way.
    EXPECT_FLOAT_EQ(reader.ReadSingle(), -30.0f);
}

TEST_F(NetworkTransformTest, AStateUpdateCarriesTheDirtyFlagAndModeNoneWritesNoRecord)
{
    Mover moving = MakeMover("Moving", TransformMode::ModeTransform);
    {
        NetworkWriter writer;
        // A clean component still writes its flag, a single 0, although it returns false. The
        // receiver reads a flag from each update, so leaving it out would shift whatever follows.
        EXPECT_FALSE(moving.transform->OnSerialize(writer, false)) << "clean";
        EXPECT_EQ(Bytes(writer), std::vector<uint8_t>{0});
    }
    moving.transform->SetDirtyBit(1);
    {
        NetworkWriter writer;
        EXPECT_TRUE(moving.transform->OnSerialize(writer, false));
        // One byte for the flag and 24 for the record: a 12-byte position and three angles of 4
        // bytes.
        EXPECT_EQ(Bytes(writer).size(), 25u) << "the flag 1, then the record";
        EXPECT_EQ(Bytes(writer)[0], 1);
    }
    Mover idle = MakeMover("Idle", TransformMode::ModeNone);
    idle.transform->SetDirtyBit(1);
    {
        NetworkWriter writer;
        EXPECT_FALSE(idle.transform->OnSerialize(writer, false));
        // The flag reports the dirty bit even though this mode has no record to send, so a 1 is
        // not always followed by data. The receiver has to know the mode to read on correctly.
        EXPECT_EQ(Bytes(writer), std::vector<uint8_t>{1});
        NetworkWriter initial;
        EXPECT_FALSE(idle.transform->OnSerialize(initial, true));
        // The initial state has no flag, so without a record nothing is written at all.
        EXPECT_EQ(initial.get_Position(), 0);
    }
}

TEST_F(NetworkTransformTest, AwakeAppliesTheClampsBecauseThePlayerNeverValidates)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mover mover = MakeMover("Clamped", TransformMode::ModeTransform);
    NetworkTransform& t = *mover.transform;
    // Bad values are put straight into the fields after the mover is made, and Awake is then
    // called by hand. The casts make enum values outside the named ones, as bad stored data could.
    t.transformSyncMode = static_cast<TransformMode>(9);
    t.syncRotationAxis = static_cast<AxisMode>(-1);
    t.snapThreshold = -3.0f;
    t.sendInterval = 0.0f;
    t.movementTheshold = nan;
    t.interpolateMovement = -0.5f;
    t.interpolateRotation = 0.0f;
    t.rotationSyncCompression = static_cast<CompressionMode>(7);
    t.Awake();
    EXPECT_EQ(t.transformSyncMode, TransformMode::ModeTransform);
    EXPECT_EQ(t.syncRotationAxis, AxisMode::None);
    // A snap threshold below zero goes to 0.01, while the send interval may be 0 and is left
    // there.
    EXPECT_FLOAT_EQ(t.snapThreshold, 0.01f);
    EXPECT_EQ(t.sendInterval, 0.0f);
    // NaN is not less than 0, since each ordered comparison with NaN is false, so it passes
    // through the clamp unchanged.
    EXPECT_TRUE(std::isnan(t.movementTheshold)) << "only values below 0 are clamped";
    // Negative interpolation becomes 0.01, but an exact 0 is kept, as the rotation factor below
    // shows. The result therefore jumps: -0.5 ends up above 0.
    EXPECT_FLOAT_EQ(t.interpolateMovement, 0.01f);
    EXPECT_EQ(t.interpolateRotation, 0.0f);
    // The value stays out of range after Awake, so the angle writer and reader have to cope with
    // it themselves. They treat such a compression as sending no angle.
    EXPECT_EQ(t.rotationSyncCompression, static_cast<CompressionMode>(7)) << "compression has no clamp";

    // The enums are now out of range on the other side, the mode below and the axis above, and
    // fall back to the same values as before. This time OnValidate is called directly.
    t.transformSyncMode = static_cast<TransformMode>(-1);
    t.syncRotationAxis = static_cast<AxisMode>(8);
    t.sendInterval = -1.0f;
    t.movementTheshold = -1.0f;
    t.OnValidate();
    EXPECT_EQ(t.transformSyncMode, TransformMode::ModeTransform);
    EXPECT_EQ(t.syncRotationAxis, AxisMode::None);
    // A negative interval or movement threshold goes to 0, not to the 0.01 used for the snap
    // threshold.
    EXPECT_EQ(t.sendInterval, 0.0f);
    EXPECT_EQ(t.movementTheshold, 0.0f);
}

TEST_F(NetworkTransformTest, ABodyModeWithoutItsBodyWritesFromTheTransformAtRestAndSaysSoOnce)
{
    // The capture opens before the mover is made, because the message about the absent body is
    // logged during creation and is counted before anything is written.
    CapturedLog log;
    Mover mover =
        MakeMover("Bodiless", TransformMode::Mode3D, AxisMode::None, CompressionMode::Uncompressed, false, false);
    EXPECT_EQ(log.Count("Rigidbody"), 1u) << log.Text();
    TransformRef(mover.object.gameObject.get_transform()).set_position(Vector3(4.0f, 5.0f, 6.0f));
    NetworkWriter writer;
    mover.transform->OnSerialize(writer, true);
    // The position comes from the transform and the velocity is sent as zeros. The record keeps
    // the 24 bytes of the 3D mode, so a receiver that does have a body can read it as usual.
    EXPECT_EQ(Bytes(writer), FloatBytes({4.0f, 5.0f, 6.0f, 0.0f, 0.0f, 0.0f}));
}
} // namespace
} // namespace NetworkTransformWireTests
