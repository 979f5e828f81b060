// The network transform in motion: the owner's transform message and the server's handler of
// it, the server's movement test, what each mode's reader applies, and the receivers'
// interpolation over the fixed steps.
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Time.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/components/NetworkTransform.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <cmath>

namespace OrvaneEngine::Networking
{
// ---- engine messages ---------------------------------------------------------------------------

void NetworkTransform::Awake()
{
    // The player never sends OnValidate, so the clamps run here too.
    OnValidate();
    const GameObjectRef go = ComponentRef(this).get_gameObject();
    // The three component handles are cached here, and any the object lacks stays empty. Later
    // code mostly tests these handles, not transformSyncMode, to decide whether poses come from a
    // body or from the transform.
    m_Rigidbody3D = RigidbodyRef(go.GetComponent("Rigidbody").GetWrapper());
    m_Rigidbody2D = Rigidbody2DRef(go.GetComponent("Rigidbody2D").GetWrapper());
    m_CharacterController = CharacterControllerRef(go.GetComponent("CharacterController").GetWrapper());
    const TransformRef transform(ComponentRef(this).get_transform());
    // The starting pose becomes the baseline, so an object that has not moved since Awake is not
    // reported as moved by its position or rotation.
    m_PrevPosition = transform.get_position();
    m_PrevRotation = transform.get_rotation();
    m_PrevSqrVelocity = 0.0f;
    if (get_localPlayerAuthority())
        m_LocalTransformWriter = std::make_unique<NetworkWriter>();
    // A missing body is reported once here but does not disable the component. The other modes are
    // not checked, as this message concerns the two rigidbody modes.
    const bool missing3D = transformSyncMode == TransformSyncMode::Mode3D && !m_Rigidbody3D;
    const bool missing2D = transformSyncMode == TransformSyncMode::Mode2D && !m_Rigidbody2D;
    if (missing3D || missing2D)
        Debug::LogError(Format("NetworkTransform on %s: its mode needs a %s, which the object lacks; its record is "
                               "written from the transform, at rest",
                               go.get_name().c_str(), missing3D ? "Rigidbody" : "Rigidbody2D"));
}

// Sends the owner's pose from a remote client. A process that also runs the server returns at
// once, because there the dirty bit set in FixedUpdateServer marks the movement instead.
void NetworkTransform::Update()
{
    if (!get_hasAuthority() || !get_localPlayerAuthority() || NetworkServer::get_active())
        return;
    // The comparison is strict. With an interval of 0.1 and a last attempt at 5.0, a frame at 5.05
    // does nothing and the first frame later than 5.1 tries again.
    if (NetworkScriptTime() - m_LastClientSyncTime > GetNetworkSendInterval())
    {
        SendTransform();
        // The time advances even when SendTransform found no movement and sent nothing, so
        // HasMoved is also tested at the send rate and not on every frame.
        m_LastClientSyncTime = NetworkScriptTime();
    }
}

void NetworkTransform::FixedUpdate()
{
    // The two roles are tested independently. On a host both parts run in the same step, with the
    // server's movement test ahead of the interpolation that may move the object.
    const Roles roles = GetRoles();
    if (roles.isServer)
        FixedUpdateServer();
    if (roles.isClient)
        FixedUpdateClient();
}

// ---- the owning sender -----------------------------------------------------------------------

bool NetworkTransform::HasMoved()
{
    // The pose is measured against the one stored by the last completed SendTransform, not against
    // the last frame. Slow drift therefore adds up until it crosses a threshold: 0.01 per frame
    // counts as 0.05 after five frames.
    const TransformRef transform(ComponentRef(this).get_transform());
    float moved = 0.0f;
    // The source is chosen by which body exists, 3D before 2D before the transform. SendTransform
    // must store its baseline in the same order, or the next comparison would mix two sources.
    if (m_Rigidbody3D)
        moved = (m_Rigidbody3D.get_position() - m_PrevPosition).get_magnitude();
    else if (m_Rigidbody2D)
        moved = (m_Rigidbody2D.get_position() - Vector2(m_PrevPosition.x, m_PrevPosition.y)).get_magnitude();
    else
        moved = (transform.get_position() - m_PrevPosition).get_magnitude();
    if (moved > kLocalMovementThreshold)
        return true;

    // The 3D and transform cases measure the angle between two quaternions, while a 2D body has a
    // plain number of degrees and its own baseline, m_PrevRotation2D.
    float turned = 0.0f;
    if (m_Rigidbody3D)
        turned = Quaternion::Angle(m_Rigidbody3D.get_rotation(), m_PrevRotation);
    else if (m_Rigidbody2D)
        turned = std::fabs(m_Rigidbody2D.get_rotation() - m_PrevRotation2D);
    else
        turned = Quaternion::Angle(transform.get_rotation(), m_PrevRotation);
    if (turned > kLocalRotationThreshold)
        return true;

    // Squared speeds are compared, which avoids a square root but makes the threshold depend on
    // speed: going from 0 to 1 gives a difference of 1, going from 9 to 10 gives 19.
    if (m_Rigidbody3D)
        return std::fabs(m_Rigidbody3D.get_velocity().get_sqrMagnitude() - m_PrevSqrVelocity) > kLocalVelocityThreshold;
    if (m_Rigidbody2D)
        return std::fabs(m_Rigidbody2D.get_velocity().get_sqrMagnitude() - m_PrevSqrVelocity) > kLocalVelocityThreshold;
    // Without a body there is no velocity to compare, so position and rotation alone decide.
    return false;
}

void NetworkTransform::SendTransform()
{
    // The connection may be null while the client is not ready. In that case, as when nothing
    // moved, the baselines stay as they are and the movement is still seen at the next attempt.
    const std::shared_ptr<NetworkConnection>& connection = ClientScene::get_readyConnection();
    if (!HasMoved() || connection == nullptr)
        return;
    // Authority may come after Awake (a client given authority later): the writer is made then.
    if (m_LocalTransformWriter == nullptr)
        m_LocalTransformWriter = std::make_unique<NetworkWriter>();
    NetworkWriter& writer = *m_LocalTransformWriter;
    writer.StartMessage(MsgType::TransformSync);
    // The id goes first because HandleTransform reads it to find the object, and only then knows
    // which mode's layout follows.
    writer.Write(get_netId());
    // The mode decides the layout of the bytes and no mode tag is written with them. The receiving
    // component must have the same transformSyncMode, or it would read the record with the wrong
    // fields.
    switch (transformSyncMode)
    {
    // Leaves before FinishMessage and SendWriter, so nothing is sent and the baselines are
    // unchanged.
    case TransformSyncMode::ModeNone:
        return;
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
    const TransformRef transform(ComponentRef(this).get_transform());
    // The pose just written becomes the new baseline. It is read from the same source that
    // HasMoved prefers, so an object at rest compares equal next time.
    if (m_Rigidbody3D)
    {
        m_PrevPosition = m_Rigidbody3D.get_position();
        m_PrevRotation = m_Rigidbody3D.get_rotation();
        m_PrevSqrVelocity = m_Rigidbody3D.get_velocity().get_sqrMagnitude();
    }
    else if (m_Rigidbody2D)
    {
        const Vector2 position = m_Rigidbody2D.get_position();
        // The z is stored as 0 because the 2D test in HasMoved looks at x and y alone.
        m_PrevPosition = Vector3(position.x, position.y, 0.0f);
        m_PrevRotation2D = m_Rigidbody2D.get_rotation();
        m_PrevSqrVelocity = m_Rigidbody2D.get_velocity().get_sqrMagnitude();
    }
    else
    {
        m_PrevPosition = transform.get_position();
        m_PrevRotation = transform.get_rotation();
    }
    // The message has to be closed before the writer is handed to the connection.
    writer.FinishMessage();
    connection->SendWriter(writer, GetNetworkChannel());
}

// ---- the server ------------------------------------------------------------------------------

void NetworkTransform::FixedUpdateServer()
{
    // Dirty bits that are already set mean an update is pending, so the distance and angle need
    // not be worked out again. An interval of 0 switches this automatic marking off.
    if (get_syncVarDirtyBits() != 0 || !NetworkServer::get_active() || !get_isServer() ||
        GetNetworkSendInterval() == 0.0f)
        return;
    const TransformRef transform(ComponentRef(this).get_transform());
    const float moved = (transform.get_position() - m_PrevPosition).get_magnitude();
    const float turned = Quaternion::Angle(m_PrevRotation, transform.get_rotation());
    // Either value reaching the threshold is enough to go on; the object counts as still just when
    // both are below it.
    if (moved < movementTheshold && turned < movementTheshold)
        return;
    // Marks the component as changed without sending anything from here.
    SetDirtyBit(1);
}

// Applies a transform message from a client. The id comes from the sender, so the object, its
// component, its local authority setting and the sender's ownership are all checked before any
// mode reader may change state. A failed check leaves the rest of the message unread.
void NetworkTransform::HandleTransform(NetworkMessage& netMsg)
{
    NetworkReader& reader = *netMsg.reader;
    // Must be read first: it is the first field that SendTransform writes, and the reader then
    // stands at the start of the mode's record.
    const NetworkInstanceId netId = reader.ReadNetworkId();
    NetworkIdentity* identity = NetworkServer::FindLocalObject(netId);
    if (identity == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("HandleTransform: no object %s", netId.ToString().c_str()));
        return;
    }
    const ObjectRef<NetworkTransform> found = identity->get_gameObject().GetComponent<NetworkTransform>();
    NetworkTransform* component = found ? found.GetWrapper() : nullptr;
    if (component == nullptr)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("HandleTransform: object %s has no NetworkTransform", netId.ToString().c_str()));
        return;
    }
    // Without local player authority the server itself decides the movement, so a client's pose is
    // not accepted for this object.
    if (!component->get_localPlayerAuthority())
    {
        if (LogFilter::get_logError())
            Debug::LogError(
                Format("HandleTransform: object %s has no local player authority", netId.ToString().c_str()));
        return;
    }
    const auto& owned = netMsg.conn->get_clientOwnedObjects();
    // The set of owned objects is optional. This case is a connection that has no set at all,
    // which must be ruled out before the set is searched below.
    if (!owned.has_value())
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("HandleTransform: connection %d owns no objects; the move of %s is dropped",
                                   netMsg.conn->connectionId, netId.ToString().c_str()));
        return;
    }
    if (owned->count(netId) == 0)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("HandleTransform: connection %d does not own object %s; its move is dropped",
                                     netMsg.conn->connectionId, netId.ToString().c_str()));
        return;
    }
    // A mode reader returns false for a record with non-finite values. In that case the sync time
    // below is not refreshed.
    bool taken = true;
    {
        // The inner block limits this object's lifetime to the reading, so the sender's connection
        // id is tied to the component while a mode reader runs and not beyond it.
        const ReadingFrom sender(component->m_ReadingFromConnection, netMsg.conn->connectionId);
        switch (component->transformSyncMode)
        {
        case TransformSyncMode::ModeNone:
            return;
        case TransformSyncMode::ModeTransform:
            // The false says that this is an update and not the initial state, so readers that
            // know the difference do not force the rotation.
            taken = component->UnserializeModeTransform(reader, false);
            break;
        case TransformSyncMode::Mode3D:
            taken = component->UnserializeMode3D(reader, false);
            break;
        case TransformSyncMode::Mode2D:
            taken = component->UnserializeMode2D(reader, false);
            break;
        case TransformSyncMode::ModeCharacterController:
            taken = component->UnserializeModeCharacterController(reader, false);
            break;
        default:
            break;
        }
    }
    // Also after a rejected move: the owner has been heard.
    if (taken)
        component->m_LastSyncTime = NetworkScriptTime();
}

// ---- the mode readers: what a record does ----------------------------------------------------

bool NetworkTransform::UnserializeModeTransform(NetworkReader& reader, bool)
{
    // All fields are read before any decision, so the reader ends up behind the record even when
    // the values are then ignored.
    Record record;
    record.position = reader.ReadVector3();
    if (RotationSynced())
        record.rotation = UnserializeRotation3D(reader, syncRotationAxis, rotationSyncCompression);
    // The owner's own pose is newer than the one coming back to it, so the record is consumed and
    // dropped.
    if (get_hasAuthority())
        return true;
    if (!RecordIsFinite(record))
        return false;
    const TransformRef transform(ComponentRef(this).get_transform());
    // The callback can veto a move on the server. A veto still returns true, since the record
    // itself was well formed.
    if (get_isServer() && clientMoveCallback3D)
    {
        if (!clientMoveCallback3D(record.position, record.velocity, record.rotation))
            return true;
        // The callback may have changed the values, so the earlier check no longer vouches for
        // them.
        if (!RecordIsFinite(record))
            return false;
    }
    // This mode sets the transform directly and stores no sync target. FixedUpdateClient
    // accordingly has no case for it, and the object steps from record to record.
    transform.set_position(record.position);
    if (RotationSynced())
        transform.set_rotation(record.rotation);
    return true;
}

bool NetworkTransform::UnserializeMode3D(NetworkReader& reader, bool initialState)
{
    // The record is gathered in a local first, and the m_TargetSync fields are written after the
    // checks. A bad record thus leaves the previous target in force.
    Record record;
    record.position = reader.ReadVector3();
    record.velocity = UnserializeVelocity3D(reader, CompressionSyncMode::Uncompressed);
    if (RotationSynced())
        record.rotation = UnserializeRotation3D(reader, syncRotationAxis, rotationSyncCompression);
    const Roles roles = GetRoles();
    if (roles.hasAuthority)
    {
        // The owner has no use for the spin but must still read it, or whatever follows in the
        // same reader would start at the wrong byte.
        if (syncSpin)
            ReadSpin3D(reader);
        return true;
    }
    if (roles.isServer && clientMoveCallback3D)
    {
        // A short spin must change nothing, so it is checked before the callback runs.
        const uint32_t spinBytes = syncSpin ? AxisCount(syncRotationAxis) * AngleBytes(rotationSyncCompression) : 0;
        // Asking for more bytes than remain brings the short read forward to this point. If three
        // axes took 2 bytes each, 6 would be needed, and with 4 left the read would come up short
        // before the callback could act on the move.
        if (reader.Remaining() < spinBytes)
            reader.ReadSpan(spinBytes);
        if (!RecordIsFinite(record))
            return false;
        // The spin stays unread after a rejected move.
        if (!clientMoveCallback3D(record.position, record.velocity, record.rotation))
            return true;
    }
    if (syncSpin)
        record.spin3D = ReadSpin3D(reader);
    // Needed again after the check above, because the callback may have altered the record and the
    // spin has been added since.
    if (!RecordIsFinite(record))
        return false;
    // The targets are stored before the body is looked at, so they are up to date for other
    // readers of them even on an object without a Rigidbody.
    m_TargetSyncPosition = record.position;
    m_TargetSyncVelocity = record.velocity;
    if (RotationSynced())
        m_TargetSyncRotation3D = record.rotation;
    if (syncSpin)
        m_TargetSyncAngularVelocity3D = record.spin3D;

    if (!m_Rigidbody3D)
    {
        WarnMissingBody("Rigidbody");
        return true;
    }
    const RigidbodyRef& body = m_Rigidbody3D;
    // A server that is not also a client does not interpolate here: it moves the body to the
    // record at once. The stored rotation is tested for use because this branch also runs when no
    // rotation travels.
    if (roles.isServer && !roles.isClient)
    {
        body.MovePosition(m_TargetSyncPosition);
        if (IsUsableRotation(m_TargetSyncRotation3D))
            body.MoveRotation(m_TargetSyncRotation3D);
        body.set_velocity(m_TargetSyncVelocity);
        return true;
    }
    // FixedUpdateClient does nothing at interval 0, so the whole record has to be applied now.
    if (GetNetworkSendInterval() == 0.0f)
    {
        body.MovePosition(m_TargetSyncPosition);
        body.set_velocity(m_TargetSyncVelocity);
        if (RotationSynced())
            body.MoveRotation(m_TargetSyncRotation3D);
        if (syncSpin)
            body.set_angularVelocity(m_TargetSyncAngularVelocity3D);
        return true;
    }
    // A gap too large to smooth is jumped. With a snapThreshold of 5, a gap of 6 is closed here,
    // while a gap of 2 is left to InterpolateTransformMode3D.
    if ((body.get_position() - m_TargetSyncPosition).get_magnitude() > snapThreshold)
    {
        body.set_position(m_TargetSyncPosition);
        body.set_velocity(m_TargetSyncVelocity);
    }
    // A factor of 0 makes the interpolation skip the rotation, so it is set directly here; the
    // position is handled the same way below.
    if (interpolateRotation == 0.0f && RotationSynced())
    {
        body.set_rotation(m_TargetSyncRotation3D);
        if (syncSpin)
            body.set_angularVelocity(m_TargetSyncAngularVelocity3D);
    }
    if (interpolateMovement == 0.0f)
        body.set_position(m_TargetSyncPosition);
    // At the initial state the body takes the rotation outright instead of visibly turning to it
    // from its starting pose.
    if (initialState && RotationSynced())
        body.set_rotation(m_TargetSyncRotation3D);
    return true;
}

bool NetworkTransform::UnserializeMode2D(NetworkReader& reader, bool initialState)
{
    Record record;
    const Vector2 position = reader.ReadVector2();
    // 2D values are widened to Vector3 with z 0, so both rigidbody modes share the same position
    // and velocity targets.
    record.position = Vector3(position.x, position.y, 0.0f);
    record.velocity = UnserializeVelocity2D(reader, CompressionSyncMode::Uncompressed);
    if (RotationSynced())
        record.angle2D = UnserializeRotation2D(reader, rotationSyncCompression);
    const Roles roles = GetRoles();
    if (roles.hasAuthority)
    {
        if (syncSpin)
            UnserializeSpin2D(reader, rotationSyncCompression);
        return true;
    }
    if (roles.isServer && clientMoveCallback2D)
    {
        // A 2D body turns about one axis, so one angle is expected here, without the axis count of
        // the 3D mode.
        const uint32_t spinBytes = syncSpin ? AngleBytes(rotationSyncCompression) : 0;
        if (reader.Remaining() < spinBytes)
            reader.ReadSpan(spinBytes);
        if (!RecordIsFinite(record))
            return false;
        // The 2D callback works on Vector2 and a plain angle. The values pass through these locals
        // and are copied back below, so that its changes reach the targets.
        Vector2 movedTo(record.position.x, record.position.y);
        Vector2 velocity(record.velocity.x, record.velocity.y);
        // The callback sees the angle as 0 when no angle travels.
        float angle = RotationSynced() ? record.angle2D : 0.0f;
        if (!clientMoveCallback2D(movedTo, velocity, angle))
            return true;
        record.position = Vector3(movedTo.x, movedTo.y, 0.0f);
        record.velocity = Vector3(velocity.x, velocity.y, 0.0f);
        record.angle2D = angle;
    }
    if (syncSpin)
        record.spin2D = UnserializeSpin2D(reader, rotationSyncCompression);
    if (!RecordIsFinite(record))
        return false;
    // From here on the flow matches the 3D mode: store the targets, then apply them at once or
    // leave them to InterpolateTransformMode2D.
    m_TargetSyncPosition = record.position;
    m_TargetSyncVelocity = record.velocity;
    if (RotationSynced())
        m_TargetSyncRotation2D = record.angle2D;
    if (syncSpin)
        m_TargetSyncAngularVelocity2D = record.spin2D;

    if (!m_Rigidbody2D)
    {
        WarnMissingBody("Rigidbody2D");
        return true;
    }
    const Rigidbody2DRef& body = m_Rigidbody2D;
    const Vector2 target(m_TargetSyncPosition.x, m_TargetSyncPosition.y);
    const Vector2 targetVelocity(m_TargetSyncVelocity.x, m_TargetSyncVelocity.y);
    if (roles.isServer && !roles.isClient)
    {
        // The position is written through the transform and takes effect at once, whereas rotation
        // and velocity go to the body.
        TransformRef(ComponentRef(this).get_transform()).set_position(m_TargetSyncPosition);
        body.MoveRotation(m_TargetSyncRotation2D);
        body.set_velocity(targetVelocity);
        return true;
    }
    if (GetNetworkSendInterval() == 0.0f)
    {
        TransformRef(ComponentRef(this).get_transform()).set_position(m_TargetSyncPosition);
        body.set_velocity(targetVelocity);
        if (RotationSynced())
            body.MoveRotation(m_TargetSyncRotation2D);
        if (syncSpin)
            body.set_angularVelocity(m_TargetSyncAngularVelocity2D);
        return true;
    }
    // The distance is taken in the plane, from the body's own position.
    if ((body.get_position() - target).get_magnitude() > snapThreshold)
    {
        body.set_position(target);
        body.set_velocity(targetVelocity);
    }
    if (interpolateRotation == 0.0f && RotationSynced())
    {
        body.set_rotation(m_TargetSyncRotation2D);
        if (syncSpin)
            body.set_angularVelocity(m_TargetSyncAngularVelocity2D);
    }
    if (interpolateMovement == 0.0f)
        body.set_position(target);
    // Without a test of the axis setting: with axis 0 the stored angle stays 0.
    if (initialState)
        body.set_rotation(m_TargetSyncRotation2D);
    return true;
}

bool NetworkTransform::UnserializeModeCharacterController(NetworkReader& reader, bool initialState)
{
    Record record;
    record.position = reader.ReadVector3();
    if (RotationSynced())
        record.rotation = UnserializeRotation3D(reader, syncRotationAxis, rotationSyncCompression);
    const Roles roles = GetRoles();
    if (roles.hasAuthority)
        return true;
    if (!RecordIsFinite(record))
        return false;
    const CharacterControllerRef& controller = m_CharacterController;
    if (roles.isServer && clientMoveCallback3D)
    {
        // Without a controller there is no velocity to show the callback, so the move is dropped
        // before any target changes.
        if (!controller)
            return true;
        // The callback sees the controller's own velocity and may change it.
        record.velocity = controller.get_velocity();
        if (!clientMoveCallback3D(record.position, record.velocity, record.rotation))
            return true;
        if (!RecordIsFinite(record))
            return false;
        // Records of this mode carry no velocity; the target velocity comes from the callback path
        // alone.
        m_TargetSyncVelocity = record.velocity;
    }
    m_TargetSyncPosition = record.position;
    if (RotationSynced())
        m_TargetSyncRotation3D = record.rotation;
    if (!controller)
    {
        WarnMissingBody("CharacterController");
        return true;
    }
    const TransformRef transform(ComponentRef(this).get_transform());
    const float interval = GetNetworkSendInterval();
    // With interval 0 there is no step to spread the move over (and no interpolation).
    m_FixedStepMove = interval > 0.0f
                          ? (m_TargetSyncPosition - transform.get_position()) / interval * Time::get_fixedDeltaTime()
                          : Vector3();
    // A very small interval can push the division out of float range. A zero step keeps such a
    // value away from the controller.
    if (!IsFinite(m_FixedStepMove))
        m_FixedStepMove = Vector3();
    if (roles.isServer && !roles.isClient)
    {
        transform.set_position(m_TargetSyncPosition);
        if (IsUsableRotation(m_TargetSyncRotation3D))
            transform.set_rotation(m_TargetSyncRotation3D);
        return true;
    }
    if (interval == 0.0f)
    {
        transform.set_position(m_TargetSyncPosition);
        if (RotationSynced())
            transform.set_rotation(m_TargetSyncRotation3D);
        return true;
    }
    if ((transform.get_position() - m_TargetSyncPosition).get_magnitude() > snapThreshold)
        transform.set_position(m_TargetSyncPosition);
    if (interpolateRotation == 0.0f && RotationSynced())
        transform.set_rotation(m_TargetSyncRotation3D);
    if (interpolateMovement == 0.0f)
        transform.set_position(m_TargetSyncPosition);
    if (initialState && RotationSynced())
        transform.set_rotation(m_TargetSyncRotation3D);
    return true;
}

// ---- receivers between records -------------------------------------------------------------

void NetworkTransform::FixedUpdateClient()
{
    // An interval that is not a positive number (0, or NaN from a script) does not interpolate.
    const float interval = GetNetworkSendInterval();
    // A sync time of 0 means that no record has been taken yet, so the targets hold nothing to
    // move towards.
    if (m_LastSyncTime == 0.0f || (!NetworkServer::get_active() && !NetworkClient::get_active()))
        return;
    const Roles roles = GetRoles();
    // The comparison is written as a negated "greater than" so that NaN, which fails every ordered
    // comparison, is refused too. An owner moves its object itself and must not be pulled back.
    if ((!roles.isServer && !roles.isClient) || !(interval > 0.0f) || roles.hasAuthority)
        return;
    switch (transformSyncMode)
    {
    case TransformSyncMode::Mode2D:
        InterpolateTransformMode2D();
        break;
    case TransformSyncMode::Mode3D:
        InterpolateTransformMode3D();
        break;
    case TransformSyncMode::ModeCharacterController:
        InterpolateTransformModeCharacterController();
        break;
    default:
        break;
    }
}

void NetworkTransform::InterpolateTransformMode3D()
{
    if (!m_Rigidbody3D)
        return;
    const RigidbodyRef& body = m_Rigidbody3D;
    const float dt = Time::get_fixedDeltaTime();
    const float interval = GetNetworkSendInterval();
    if (interpolateMovement != 0.0f)
    {
        // This is the velocity that closes the gap within one send interval, scaled by the factor.
        // A gap of 0.5 with interval 0.1 and factor 1 gives 5 units per second.
        const Vector3 velocity = (m_TargetSyncPosition - body.get_position()) * interpolateMovement / interval;
        if (IsFinite(velocity))
            body.set_velocity(velocity);
    }
    if (interpolateRotation != 0.0f && IsUsableRotation(m_TargetSyncRotation3D))
    {
        // The fraction applies to the turn still remaining, so the motion eases out. With a step
        // of 0.02 and a factor of 10, a fifth of the remaining angle is covered per step.
        const Quaternion turned =
            Quaternion::Slerp(body.get_rotation(), m_TargetSyncRotation3D, dt * interpolateRotation);
        if (IsUsableRotation(turned))
            body.MoveRotation(turned);
    }
    // The target itself moves on with the last known velocity, so the body keeps going between
    // records instead of stopping at the last position.
    m_TargetSyncPosition = m_TargetSyncPosition + m_TargetSyncVelocity * dt * kExtrapolation;
}

void NetworkTransform::InterpolateTransformMode2D()
{
    if (!m_Rigidbody2D)
        return;
    const Rigidbody2DRef& body = m_Rigidbody2D;
    const float dt = Time::get_fixedDeltaTime();
    const float interval = GetNetworkSendInterval();
    if (interpolateMovement != 0.0f)
    {
        const Vector2 current = body.get_velocity();
        Vector2 velocity = (Vector2(m_TargetSyncPosition.x, m_TargetSyncPosition.y) - body.get_position()) *
                           interpolateMovement / interval;
        // A body in the air keeps its own fall.
        if (!grounded && velocity.y < 0.0f)
            velocity.y = current.y;
        if (std::isfinite(velocity.x) && std::isfinite(velocity.y))
            body.set_velocity(velocity);
    }
    if (interpolateRotation != 0.0f)
    {
        const TransformRef transform(ComponentRef(this).get_transform());
        // Going through quaternions makes the turn take the short way round: from 350 to 10
        // degrees it covers 20 and not 340. The fraction is relative to the interval here, so 0.02
        // * 1 / 0.1 gives 0.2 per step.
        const Quaternion turned =
            Quaternion::Slerp(transform.get_rotation(), Quaternion::Euler(0.0f, 0.0f, m_TargetSyncRotation2D),
                              dt * interpolateRotation / interval);
        const float angle = turned.get_eulerAngles().z;
        if (std::isfinite(angle))
            body.MoveRotation(angle);
        // The target angle is advanced by the received spin in the same way as the position below,
        // but just while rotation is interpolated.
        m_TargetSyncRotation2D += m_TargetSyncAngularVelocity2D * dt * kExtrapolation;
    }
    m_TargetSyncPosition = m_TargetSyncPosition + m_TargetSyncVelocity * dt * kExtrapolation;
}

void NetworkTransform::InterpolateTransformModeCharacterController()
{
    if (!m_CharacterController)
        return;
    const CharacterControllerRef& controller = m_CharacterController;
    const TransformRef transform(ComponentRef(this).get_transform());
    // With no step left and the rotation reached there is nothing to do, and the controller is not
    // moved needlessly.
    if (m_FixedStepMove == Vector3() && m_TargetSyncRotation3D == transform.get_rotation())
        return;
    const float dt = Time::get_fixedDeltaTime();
    if (interpolateMovement != 0.0f)
        controller.Move(m_FixedStepMove * interpolateMovement);
    if (interpolateRotation != 0.0f && IsUsableRotation(m_TargetSyncRotation3D))
    {
        const Quaternion turned = Quaternion::Slerp(transform.get_rotation(), m_TargetSyncRotation3D,
                                                    dt * interpolateRotation * kControllerRotationRate);
        if (IsUsableRotation(turned))
            transform.set_rotation(turned);
    }
    // The next record is overdue: the rest of the gap is closed in one move.
    if (NetworkScriptTime() - m_LastSyncTime > GetNetworkSendInterval())
    {
        // Cleared so that later steps do not go on past the target; the next record computes a new
        // step.
        m_FixedStepMove = Vector3();
        controller.Move(m_TargetSyncPosition - transform.get_position());
    }
}
} // namespace OrvaneEngine::Networking
