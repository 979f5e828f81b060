// The network transform's settings, the angle encoding and the state record of each mode. What
// a receiver does with a record it took in, and the owner's message, are in
// NetworkTransformMotion.cpp.
#include "scripting-api/networking/components/NetworkTransform.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <cmath>

namespace OrvaneEngine::Networking
{
namespace
{
using Compression = NetworkTransform::CompressionSyncMode;
using Axis = NetworkTransform::AxisSyncMode;
using Mode = NetworkTransform::TransformSyncMode;

// Both levels share one encoding, a signed 16-bit count of whole degrees; they do not differ on
// the wire.
bool IsWholeAngleCompression(Compression compression)
{
    return compression == Compression::Level1 || compression == Compression::Level2;
}

// The Euler components an axis mode selects, in wire order (x 0, y 1, z 2); -1 ends the list.
struct TransformAxisSelection
{
    int components[3] = {-1, -1, -1};
};

TransformAxisSelection TransformSelectionOf(Axis mode)
{
    switch (mode)
    {
    case Axis::X:
        return {{0, -1, -1}};
    case Axis::Y:
        return {{1, -1, -1}};
    case Axis::Z:
        return {{2, -1, -1}};
    case Axis::XY:
        return {{0, 1, -1}};
    case Axis::XZ:
        return {{0, 2, -1}};
    case Axis::YZ:
        return {{1, 2, -1}};
    case Axis::XYZ:
        return {{0, 1, 2}};
    default:
        // Axis None and unlisted values select nothing. This relies on the member defaults of -1:
        // zeros would mean x three times.
        return {};
    }
}

// Returns a reference so that ReadSelected can store through it. Every index other than 0 and 1
// gives z, so callers must filter out the -1 entries first.
float& EulerComponent(Vector3& v, int index)
{
    return index == 0 ? v.x : index == 1 ? v.y : v.z;
}

// The vector is taken by value because EulerComponent needs something it can modify. With axis
// mode XZ and Level1, x and then z go out as two bytes each, with no marker saying which axes they
// are.
void WriteSelected(NetworkWriter& writer, Vector3 values, Axis mode, Compression compression)
{
    for (int index : TransformSelectionOf(mode).components)
        if (index >= 0)
            NetworkTransform::WriteAngle(writer, EulerComponent(values, index), compression);
}

// Must consume exactly what WriteSelected produced for the same mode and compression. Components
// that were not selected keep their initial value.
Vector3 ReadSelected(NetworkReader& reader, Axis mode, Compression compression)
{
    Vector3 values;
    for (int index : TransformSelectionOf(mode).components)
        if (index >= 0)
            EulerComponent(values, index) = NetworkTransform::ReadAngle(reader, compression);
    return values;
}

void RegisterNetworkTransformCRC()
{
    NetworkCRC::RegisterBehaviour("NetworkTransform", 1);
}
} // namespace

// ---- settings ------------------------------------------------------------------------------

void NetworkTransform::OnValidate()
{
    // The mode is tested as an integer because a stored setting can hold a number that no
    // enumerator has. Such a value falls back to the mode that needs no physics body.
    const auto mode = static_cast<int32_t>(transformSyncMode);
    if (mode < 0 || mode > 4)
        transformSyncMode = TransformSyncMode::ModeTransform;
    // The float clamps test for a value below 0 only: 0 and NaN pass.
    if (sendInterval < 0.0f)
        sendInterval = 0.0f;
    const auto axis = static_cast<int32_t>(syncRotationAxis);
    if (axis < 0 || axis > 7)
        syncRotationAxis = AxisSyncMode::None;
    if (movementTheshold < 0.0f)
        movementTheshold = 0.0f;
    // The fallbacks differ: -1 becomes 0 for the send interval and the movement threshold, but
    // 0.01 here and for the two interpolation factors.
    if (snapThreshold < 0.0f)
        snapThreshold = 0.01f;
    if (interpolateRotation < 0.0f)
        interpolateRotation = 0.01f;
    if (interpolateMovement < 0.0f)
        interpolateMovement = 0.01f;
}

// ---- values on the wire ----------------------------------------------------------------------

int16_t NetworkTransform::CompressAngle(float angle)
{
    // A plain cast is undefined past 32 bits and for NaN; the low 16 bits of the truncation are
    // what travels, so take them in double precision, where every float is exact.
    if (!std::isfinite(angle))
        return 0;
    // Inside the 32-bit range the plain truncation is defined, and its low 16 bits are the same.
    if (std::fabs(angle) < 2147483648.0f)
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(angle))));
    // Only magnitudes of 2147483648 or more get here. fmod is exact and keeps the sign of its
    // first argument, so the remainder lies strictly between -65536 and 65536.
    double low = std::fmod(std::trunc(static_cast<double>(angle)), 65536.0);
    // Moves a negative remainder into the unsigned 16-bit range, since casting a negative double
    // to an unsigned type is undefined. For -3000000000 the remainder is -24064, which becomes
    // 41472 and travels as -24064, the same low 16 bits.
    if (low < 0.0)
        low += 65536.0;
    return static_cast<int16_t>(static_cast<uint16_t>(low));
}

// WriteAngle, ReadAngle and AngleBytes must agree on every compression value. One that is neither
// uncompressed nor a whole-angle level writes nothing, reads back as 0 and counts 0 bytes, so the
// stream stays in step.
void NetworkTransform::WriteAngle(NetworkWriter& writer, float angle, CompressionSyncMode compression)
{
    if (compression == CompressionSyncMode::Uncompressed)
        writer.Write(angle);
    else if (IsWholeAngleCompression(compression))
        writer.Write(CompressAngle(angle));
}

// Whole-angle levels lose the fraction toward zero: 359.9 arrives as 359 and -0.5 as 0.
float NetworkTransform::ReadAngle(NetworkReader& reader, CompressionSyncMode compression)
{
    if (compression == CompressionSyncMode::Uncompressed)
        return reader.ReadSingle();
    if (IsWholeAngleCompression(compression))
        return static_cast<float>(reader.ReadInt16());
    return 0.0f;
}

// Size of one angle as WriteAngle sends it. Multiplied by AxisCount it gives the size of a 3D
// rotation: XYZ at Level1 takes 3 * 2 = 6 bytes.
uint32_t NetworkTransform::AngleBytes(CompressionSyncMode compression)
{
    if (compression == CompressionSyncMode::Uncompressed)
        return 4;
    return IsWholeAngleCompression(compression) ? 2 : 0;
}

uint32_t NetworkTransform::AxisCount(AxisSyncMode mode)
{
    uint32_t count = 0;
    for (int index : TransformSelectionOf(mode).components)
        count += index >= 0 ? 1 : 0;
    return count;
}

// The compression argument is unnamed because velocity is sent in full whatever the setting; the
// same holds for the other three velocity helpers.
void NetworkTransform::SerializeVelocity3D(NetworkWriter& writer, const Vector3& velocity, CompressionSyncMode)
{
    writer.Write(velocity);
}

void NetworkTransform::SerializeVelocity2D(NetworkWriter& writer, const Vector2& velocity, CompressionSyncMode)
{
    writer.Write(velocity);
}

Vector3 NetworkTransform::UnserializeVelocity3D(NetworkReader& reader, CompressionSyncMode)
{
    return reader.ReadVector3();
}

Vector3 NetworkTransform::UnserializeVelocity2D(NetworkReader& reader, CompressionSyncMode)
{
    const Vector2 velocity = reader.ReadVector2();
    // Widened with z = 0 because the velocity target is a Vector3 shared by the 2D and 3D modes;
    // SerializeMode2D takes x and y from it when relaying.
    return Vector3(velocity.x, velocity.y, 0.0f);
}

// Sends Euler angles, not the quaternion, so that single axes can be left out. A rotation of (10,
// 90, 0) sent with axis Y is rebuilt from y = 90 alone, and the 10 on x is lost.
void NetworkTransform::SerializeRotation3D(NetworkWriter& writer, const Quaternion& rotation, AxisSyncMode mode,
                                           CompressionSyncMode compression)
{
    WriteSelected(writer, rotation.get_eulerAngles(), mode, compression);
}

Quaternion NetworkTransform::UnserializeRotation3D(NetworkReader& reader, AxisSyncMode mode,
                                                   CompressionSyncMode compression)
{
    // With no axis selected the sender wrote nothing, so the reader is left where it is.
    if (AxisCount(mode) == 0)
        return Quaternion::get_identity();
    return Quaternion::Euler(ReadSelected(reader, mode, compression));
}

// Sends the angle as given. SerializeMode2D reduces it to one turn beforehand, which keeps it
// inside the 16-bit range.
void NetworkTransform::SerializeRotation2D(NetworkWriter& writer, float rotation, CompressionSyncMode compression)
{
    WriteAngle(writer, rotation, compression);
}

float NetworkTransform::UnserializeRotation2D(NetworkReader& reader, CompressionSyncMode compression)
{
    return ReadAngle(reader, compression);
}

// Spin uses the rotation's axis selection and compression, so whole-angle levels also cut its
// fraction: 2.7 is sent as 2, and 0.7 as 0.
void NetworkTransform::SerializeSpin3D(NetworkWriter& writer, const Vector3& angularVelocity, AxisSyncMode mode,
                                       CompressionSyncMode compression)
{
    WriteSelected(writer, angularVelocity, mode, compression);
}

Vector3 NetworkTransform::UnserializeSpin3D(NetworkReader& reader, AxisSyncMode mode, CompressionSyncMode compression)
{
    return ReadSelected(reader, mode, compression);
}

void NetworkTransform::SerializeSpin2D(NetworkWriter& writer, float angularVelocity, CompressionSyncMode compression)
{
    WriteAngle(writer, angularVelocity, compression);
}

float NetworkTransform::UnserializeSpin2D(NetworkReader& reader, CompressionSyncMode compression)
{
    return ReadAngle(reader, compression);
}

// Brings an angle into one turn: 725 gives 5, and -90 gives -90 + 360 = 270. A tiny negative angle
// can round to 360 itself in the final cast to float. NaN and infinity come out as NaN.
float NetworkTransform::Reduce2DAngle(float angle)
{
    double reduced = std::fmod(static_cast<double>(angle), 360.0);
    if (reduced < 0.0)
        reduced += 360.0;
    return static_cast<float>(reduced);
}

// ---- the state record --------------------------------------------------------------------------

bool NetworkTransform::OnSerialize(NetworkWriter& writer, bool initialState)
{
    // An update starts with a packed 0 or 1 telling the reader whether a record follows. The
    // initial state has no such flag, so OnDeserialize must be given the same initialState value.
    if (!initialState)
    {
        // Even with nothing to send the 0 has to be written, because the reader expects the flag
        // in every update.
        if (get_syncVarDirtyBits() == 0)
        {
            writer.WritePackedUInt32(0);
            return false;
        }
        writer.WritePackedUInt32(1);
    }
    switch (transformSyncMode)
    {
    // For an update the flag 1 has already gone out. OnDeserialize reads it and then returns for
    // this mode too, so both sides agree on an empty record.
    case TransformSyncMode::ModeNone:
        return false;
    case TransformSyncMode::ModeTransform:
        SerializeModeTransform(writer);
        break;
    case TransformSyncMode::Mode3D:
        SerializeMode3D(writer);
        break;
    case TransformSyncMode::Mode2D:
        SerializeMode2D(writer);
        break;
    case TransformSyncMode::ModeCharacterController:
        SerializeModeCharacterController(writer);
        break;
    default:
        break;
    }
    return true;
}

void NetworkTransform::OnDeserialize(NetworkReader& reader, bool initialState)
{
    // On a host the server's copy and the local client's copy are the same object, so applying the
    // record would overwrite the source with its own data. This returns before anything is read.
    if (get_isServer() && NetworkServer::get_localClientActive())
        return;
    // The order of the tests matters: for the initial state the short circuit keeps the reader
    // from consuming a flag that was not written.
    if (!initialState && reader.ReadPackedUInt32() == 0)
        return;
    bool taken = true;
    switch (transformSyncMode)
    {
    case TransformSyncMode::ModeNone:
        return;
    case TransformSyncMode::ModeTransform:
        taken = UnserializeModeTransform(reader, initialState);
        break;
    case TransformSyncMode::Mode3D:
        taken = UnserializeMode3D(reader, initialState);
        break;
    case TransformSyncMode::Mode2D:
        taken = UnserializeMode2D(reader, initialState);
        break;
    case TransformSyncMode::ModeCharacterController:
        taken = UnserializeModeCharacterController(reader, initialState);
        break;
    default:
        break;
    }
    // A refused record must not move the time. A nonzero m_LastSyncTime is what makes the server's
    // serializers relay the received targets, so a dropped record would otherwise have them send
    // targets it never set.
    if (taken)
        m_LastSyncTime = NetworkScriptTime();
}

void NetworkTransform::SerializeModeTransform(NetworkWriter& writer)
{
    const TransformRef transform(ComponentRef(this).get_transform());
    const Vector3 position = transform.get_position();
    const Quaternion rotation = transform.get_rotation();
    writer.Write(position);
    if (RotationSynced())
        SerializeRotation3D(writer, rotation, syncRotationAxis, rotationSyncCompression);
    // Keeps the pose as of this record. The mode has no velocity, hence the 0.
    m_PrevPosition = position;
    m_PrevRotation = rotation;
    m_PrevSqrVelocity = 0.0f;
}

void NetworkTransform::SerializeMode3D(NetworkWriter& writer)
{
    const TransformRef transform(ComponentRef(this).get_transform());
    // Once the server has taken in a record it passes on the received targets, not its own body,
    // which need not have reached them yet. Before the first record, or off the server, the
    // object's own state is sent.
    const bool relay = m_LastSyncTime != 0.0f && get_isServer();
    // Without its body the record comes from the transform, at rest, so receivers stay in step.
    const bool body = static_cast<bool>(m_Rigidbody3D);
    const Vector3 position = body ? m_Rigidbody3D.get_position() : transform.get_position();
    const Vector3 velocity = body ? m_Rigidbody3D.get_velocity() : Vector3();
    // The fields carry no tags, so position, velocity, rotation and spin must be read back in this
    // order, with the last two present only if the receiver's settings enable them too.
    writer.Write(relay ? m_TargetSyncPosition : position);
    SerializeVelocity3D(writer, relay ? m_TargetSyncVelocity : velocity, CompressionSyncMode::Uncompressed);
    if (RotationSynced())
        SerializeRotation3D(writer,
                            relay  ? m_TargetSyncRotation3D
                            : body ? m_Rigidbody3D.get_rotation()
                                   : transform.get_rotation(),
                            syncRotationAxis, rotationSyncCompression);
    // The spin is the body's own, also when relaying.
    if (syncSpin)
        SerializeSpin3D(writer, body ? m_Rigidbody3D.get_angularVelocity() : Vector3(), syncRotationAxis,
                        rotationSyncCompression);
    // These hold the object's own state even when targets were relayed. With a target at x = 5 and
    // a body at x = 4, 5 is sent and 4 is kept.
    m_PrevPosition = position;
    m_PrevRotation = transform.get_rotation();
    // The squared length avoids a square root; (3, 0, 4) is kept as 25. Anything compared with it
    // must be squared as well.
    m_PrevSqrVelocity = velocity.get_sqrMagnitude();
}

void NetworkTransform::SerializeMode2D(NetworkWriter& writer)
{
    const TransformRef transform(ComponentRef(this).get_transform());
    const bool relay = m_LastSyncTime != 0.0f && get_isServer();
    const bool body = static_cast<bool>(m_Rigidbody2D);
    const Vector3 fromTransform = transform.get_position();
    // Without a 2D body the transform's x and y stand in and the velocity is zero, so the record
    // keeps its layout.
    const Vector2 position = body ? m_Rigidbody2D.get_position() : Vector2(fromTransform.x, fromTransform.y);
    const Vector2 velocity = body ? m_Rigidbody2D.get_velocity() : Vector2();
    writer.Write(relay ? Vector2(m_TargetSyncPosition.x, m_TargetSyncPosition.y) : position);
    SerializeVelocity2D(writer, relay ? Vector2(m_TargetSyncVelocity.x, m_TargetSyncVelocity.y) : velocity,
                        CompressionSyncMode::Uncompressed);
    if (RotationSynced())
    {
        // The same order of sources as for the position: relayed target, then body, then the
        // transform's z angle.
        const float angle = relay  ? m_TargetSyncRotation2D
                            : body ? m_Rigidbody2D.get_rotation()
                                   : transform.get_eulerAngles().z;
        // A 2D angle can run past a full turn, so it is reduced first. At most 360 remains for a
        // finite angle, which fits the 16-bit form.
        SerializeRotation2D(writer, Reduce2DAngle(angle), rotationSyncCompression);
    }
    // Spin is a rate, not a direction, so it is not reduced to one turn: 450 and 90 are different
    // speeds. It comes from the local body even when the rest is relayed.
    if (syncSpin)
        SerializeSpin2D(writer, body ? m_Rigidbody2D.get_angularVelocity() : 0.0f, rotationSyncCompression);
    // The z of 0 is a filler, not the transform's depth; a comparison with this position in 2D has
    // to leave z out.
    m_PrevPosition = Vector3(position.x, position.y, 0.0f);
    m_PrevRotation = transform.get_rotation();
    m_PrevSqrVelocity = velocity.get_sqrMagnitude();
}

// Sends position and rotation only. No velocity or spin is written, and the values come from the
// transform or the relayed targets, not from a controller.
void NetworkTransform::SerializeModeCharacterController(NetworkWriter& writer)
{
    const TransformRef transform(ComponentRef(this).get_transform());
    const bool relay = m_LastSyncTime != 0.0f && get_isServer();
    writer.Write(relay ? m_TargetSyncPosition : transform.get_position());
    if (RotationSynced())
        SerializeRotation3D(writer, relay ? m_TargetSyncRotation3D : transform.get_rotation(), syncRotationAxis,
                            rotationSyncCompression);
    m_PrevPosition = transform.get_position();
    m_PrevRotation = transform.get_rotation();
    m_PrevSqrVelocity = 0.0f;
}

// Axis and compression are not part of the record, so the receiver's settings must equal the
// sender's. If the sender uses XYZ at Level1 it writes 6 bytes; a receiver set to Y would take 2
// and leave 4 unread.
Vector3 NetworkTransform::ReadSpin3D(NetworkReader& reader) const
{
    return UnserializeSpin3D(reader, syncRotationAxis, rotationSyncCompression);
}

bool NetworkTransform::IsFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool NetworkTransform::IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// A quaternion of four zeros is finite but describes no rotation and cannot be normalized, so it
// is ruled out separately.
bool NetworkTransform::IsUsableRotation(const Quaternion& q)
{
    return IsFinite(q) && (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f || q.w != 0.0f);
}

// One bad value rejects the whole record. All fields are tested whatever the mode, so fields that
// a mode does not fill must hold finite values. The result does not depend on the log level; only
// the warning does.
bool NetworkTransform::RecordIsFinite(const Record& record) const
{
    const bool finite = IsFinite(record.position) && IsFinite(record.velocity) && IsFinite(record.rotation) &&
                        std::isfinite(record.angle2D) && IsFinite(record.spin3D) && std::isfinite(record.spin2D);
    if (!finite && LogFilter::get_logWarn())
    {
        // The cast is there because this method is const and get_netId is called on a non-const
        // object.
        const std::string id = const_cast<NetworkTransform*>(this)->get_netId().ToString();
        // A negative connection id means the sender is not known, and the message then leaves it
        // out.
        if (m_ReadingFromConnection >= 0)
            Debug::LogWarning(Format("NetworkTransform: a record for object %s from connection %d holds a value that "
                                     "is not finite; it is dropped",
                                     id.c_str(), m_ReadingFromConnection));
        else
            Debug::LogWarning(
                Format("NetworkTransform: a record for object %s holds a value that is not finite; it is dropped",
                       id.c_str()));
    }
    return finite;
}

void NetworkTransform::WarnMissingBody(const char* body)
{
    // Records can arrive many times a second, so the warning is given once per component and later
    // calls return silently.
    if (m_WarnedMissingBody)
        return;
    m_WarnedMissingBody = true;
    Debug::LogWarning(Format("NetworkTransform: object %s has no %s; the records it receives are dropped",
                             get_netId().ToString().c_str(), body));
}

MonoClass* NetworkTransform::Register(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkTransform");
    builder.Parent(NetworkBehaviour::Class())
        .CppType<NetworkTransform>()
        .Method<&RegisterNetworkTransformCRC>(kRegisterScriptCRCRoutine, kStatic)
        .Method<&NetworkTransform::Awake>("Awake", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransform::OnValidate>("OnValidate", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransform::Update>("Update", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransform::FixedUpdate>("FixedUpdate", METHOD_ATTRIBUTE_PRIVATE);
    // The settings travel with a prefab's copies and load with a scene (the clamps run at Awake);
    // the received state and the cached bodies are the session's.
    static_assert(sizeof(TransformSyncMode) == sizeof(int32_t) && sizeof(AxisSyncMode) == sizeof(int32_t) &&
                      sizeof(CompressionSyncMode) == sizeof(int32_t),
                  "the enumerations are stored as 32-bit integers");
    // Each call passes a name and an offset, so the kind it states must match the member. The
    // enumerations go through Int, which is why their size is asserted above.
    UI::StoredFields fields(builder);
    fields.Int("m_TransformSyncMode", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, transformSyncMode));
    fields.Float("m_SendInterval", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, sendInterval));
    fields.Int("m_SyncRotationAxis", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, syncRotationAxis));
    fields.Int("m_RotationSyncCompression", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, rotationSyncCompression));
    fields.Bool("m_SyncSpin", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, syncSpin));
    fields.Float("m_MovementTheshold", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, movementTheshold));
    fields.Float("m_SnapThreshold", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, snapThreshold));
    fields.Float("m_InterpolateRotation", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, interpolateRotation));
    fields.Float("m_InterpolateMovement", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, interpolateMovement));
    fields.Bool("m_Grounded", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransform, grounded));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking
