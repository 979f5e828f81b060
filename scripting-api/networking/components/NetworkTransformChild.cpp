/*
 * Keeps one descendant of a networked object in step across machines by its local position and
 * rotation. The owning client compares the target with the last pose it wrote and sends a message
 * when it differs; the server checks ownership and stores the record as the pose to reach. Once
 * the server's transform follows, its fixed step sees the change and marks the component dirty, so
 * OnSerialize passes the pose on to clients. The message and the state update share one record
 * format. OnValidate must run first, because it finds the root and the index that messages carry.
 */
#include "scripting-api/networking/components/NetworkTransformChild.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Runtime/Utilities/Format.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <cmath>

namespace OrvaneEngine::Networking
{
namespace
{
void RegisterNetworkTransformChildCRC()
{
    NetworkCRC::RegisterBehaviour("NetworkTransformChild", 1);
}

void ChildError(const std::string& text)
{
    if (LogFilter::get_logError())
        Debug::LogError("NetworkTransformChild: " + text);
}
} // namespace

// The assignment may not last: validation can empty the target again, so a caller that needs to
// know must read it back.
void NetworkTransformChild::set_target(const TransformRef& value)
{
    m_Target = value;
    OnValidate();
}

// A component's position in this list is its index on the wire, so both sides need these
// components in the same order. Null elements are kept, because leaving one out would shift the
// indices after it; code that dereferences an entry has to check it.
std::vector<NetworkTransformChild*> NetworkTransformChild::ChildrenOf(const GameObjectRef& gameObject)
{
    std::vector<NetworkTransformChild*> children;
    if (!gameObject)
        return children;
    const ScriptRef<MonoArray> found = gameObject.GetComponents<NetworkTransformChild>();
    if (!found)
        return children;
    for (uintptr_t i = 0; i < found->length; ++i)
    {
        MonoObject* element =
            *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(found.Get(), sizeof(MonoObject*), i));
        children.push_back(static_cast<NetworkTransformChild*>(element));
    }
    return children;
}

void NetworkTransformChild::OnValidate()
{
    if (m_Target)
    {
        if (!m_Target.get_parent())
        {
            ChildError("the target has no parent; it is cleared");
            m_Target = TransformRef();
            return;
        }
        const TransformRef top = m_Target.get_root();
        // The target has a parent at this point, so the topmost ancestor is a different transform
        // from the target itself.
        m_Root = top ? top.get_gameObject().GetComponent<NetworkTransform>() : ObjectRef<NetworkTransform>();
        if (!m_Root)
        {
            ChildError("the target's topmost ancestor has no NetworkTransform; the target is cleared");
            m_Target = TransformRef();
            return;
        }
    }
    // Reset before the search, so that the test after the loop can tell "not found" from index 0.
    m_ChildIndex = kNoChildIndex;
    // Without a target and a root there is nothing to search.
    if (m_Root)
    {
        // The search runs over the root's object, not the target's, because the component stands
        // beside the network transform. With two such components there, the second gets index 1.
        const std::vector<NetworkTransformChild*> children =
            ChildrenOf(ComponentRef(m_Root.GetWrapper()).get_gameObject());
        for (size_t i = 0; i < children.size(); ++i)
            if (children[i] == this)
            {
                m_ChildIndex = static_cast<uint32_t>(i);
                break;
            }
        if (m_ChildIndex == kNoChildIndex)
        {
            ChildError("this component is not on the root's object; the target is cleared");
            m_Target = TransformRef();
        }
    }
    if (sendInterval < 0.0f)
        sendInterval = 0.0f;
    // The stored value is a plain integer, so it can lie outside the enumeration; such a value
    // turns rotation syncing off.
    const auto axis = static_cast<int32_t>(syncRotationAxis);
    if (axis < 0 || axis > 7)
        syncRotationAxis = NetworkTransform::AxisSyncMode::None;
    if (movementThreshold < 0.0f)
        movementThreshold = 0.0f;
    // A negative share becomes 0.01 rather than 0, so the pose still creeps toward its target. An
    // exact 0 is kept and holds the rotation where it is.
    if (interpolateRotation < 0.0f)
        interpolateRotation = 0.01f;
    if (interpolateRotation > 1.0f)
        interpolateRotation = 1.0f;
    if (interpolateMovement < 0.0f)
        interpolateMovement = 0.01f;
    if (interpolateMovement > 1.0f)
        interpolateMovement = 1.0f;
}

void NetworkTransformChild::Awake()
{
    // The player never sends OnValidate: the clamps, the root and the index are found here.
    OnValidate();
    // Tested after validation, which may have cleared the target. Starting from the current pose
    // keeps an object at rest from counting as moved away from zero.
    if (m_Target)
    {
        m_PrevPosition = m_Target.get_localPosition();
        m_PrevRotation = m_Target.get_localRotation();
    }
    if (get_localPlayerAuthority())
        m_LocalTransformWriter = std::make_unique<NetworkWriter>();
}

// ---- the record ------------------------------------------------------------------------------

bool NetworkTransformChild::OnSerialize(NetworkWriter& writer, bool initialState)
{
    // Only updates after the first carry a leading flag: 0 for nothing to read, 1 for a record
    // that follows. OnDeserialize must mirror this exactly, or it would take the flag for part of
    // the position.
    if (!initialState)
    {
        if (get_syncVarDirtyBits() == 0)
        {
            writer.WritePackedUInt32(0);
            return false;
        }
        writer.WritePackedUInt32(1);
    }
    SerializeModeTransform(writer);
    return true;
}

void NetworkTransformChild::OnDeserialize(NetworkReader& reader, bool initialState)
{
    // On a host the server side already holds the state, so the local client's copy is ignored and
    // nothing is read from it.
    if (get_isServer() && NetworkServer::get_localClientActive())
        return;
    if (!initialState && reader.ReadPackedUInt32() == 0)
        return;
    // The time is stamped only for a record that was taken in. A nonzero time is also what lets
    // FixedUpdateClient start blending.
    if (UnserializeModeTransform(reader, initialState))
        m_LastSyncTime = NetworkScriptTime();
}

void NetworkTransformChild::SerializeModeTransform(NetworkWriter& writer)
{
    // Without a target the record is the rest pose, so the records after it stay in step.
    const Vector3 position = m_Target ? m_Target.get_localPosition() : Vector3();
    const Quaternion rotation = m_Target ? m_Target.get_localRotation() : Quaternion::get_identity();
    writer.Write(position);
    if (syncRotationAxis != NetworkTransform::AxisSyncMode::None)
        NetworkTransform::SerializeRotation3D(writer, rotation, syncRotationAxis, rotationSyncCompression);
    // Both movement tests measure from the last written pose, not from the last frame. A slow
    // drift therefore adds up until it passes the threshold instead of being missed at every step.
    m_PrevPosition = position;
    m_PrevRotation = rotation;
}

bool NetworkTransformChild::UnserializeModeTransform(NetworkReader& reader, bool)
{
    const bool rotates = syncRotationAxis != NetworkTransform::AxisSyncMode::None;
    // The whole record is read before any decision, so a record that is ignored or dropped still
    // leaves the reader at the start of what follows.
    Vector3 position = reader.ReadVector3();
    Quaternion rotation = Quaternion::get_identity();
    if (rotates)
        rotation = NetworkTransform::UnserializeRotation3D(reader, syncRotationAxis, rotationSyncCompression);
    // The side with authority is the source of the motion, so an echoed record must not pull it
    // back. It still counts as taken.
    if (get_hasAuthority())
        return true;
    // Captures by reference, so calling it again after the callback tests the values as the
    // callback left them.
    auto finite = [&] { return NetworkTransform::IsFinite(position) && NetworkTransform::IsFinite(rotation); };
    if (!finite())
    {
        if (LogFilter::get_logWarn())
        {
            const std::string id = get_netId().ToString();
            if (m_ReadingFromConnection >= 0)
                Debug::LogWarning(Format("NetworkTransformChild: a record for object %s from connection %d holds a "
                                         "value that is not finite; it is dropped",
                                         id.c_str(), m_ReadingFromConnection));
            else
                Debug::LogWarning(Format("NetworkTransformChild: a record for object %s holds a value that is not "
                                         "finite; it is dropped",
                                         id.c_str()));
        }
        return false;
    }
    if (get_isServer() && clientMoveCallback3D)
    {
        // The record has no velocity. This zero vector only satisfies the callback's signature,
        // and whatever the callback writes to it is discarded.
        Vector3 velocity;
        // A refused move returns true: the stored target stays as it was, yet the caller goes on
        // as for an accepted record and stamps the time.
        if (!clientMoveCallback3D(position, velocity, rotation))
            return true;
        if (!finite())
            return false;
    }
    m_TargetSyncPosition = position;
    // With rotation off the stored value stays all zeros, which IsUsableRotation rejects, so the
    // receiver's own rotation is left alone.
    if (rotates)
        m_TargetSyncRotation3D = rotation;
    return true;
}

// ---- sending -----------------------------------------------------------------------------------

void NetworkTransformChild::Update()
{
    // Only a pure client sends here. Where a server is active, FixedUpdateServer reports the
    // motion through the dirty bit instead.
    if (!get_hasAuthority() || !get_localPlayerAuthority() || NetworkServer::get_active())
        return;
    if (NetworkScriptTime() - m_LastClientSyncTime > GetNetworkSendInterval())
    {
        SendTransform();
        // Stamped even if nothing was sent, so movement is tested at most once per interval. At
        // 0.1 seconds, a move that starts just after a test waits for about that long.
        m_LastClientSyncTime = NetworkScriptTime();
    }
}

bool NetworkTransformChild::HasMoved()
{
    if (!m_Target)
        return false;
    // The threshold is compared with a squared distance: 0.00001 corresponds to about 0.0032
    // units. The rotation threshold below is in degrees.
    if ((m_Target.get_localPosition() - m_PrevPosition).get_sqrMagnitude() > kLocalMovementThreshold)
        return true;
    return Quaternion::Angle(m_Target.get_localRotation(), m_PrevRotation) > kLocalRotationThreshold;
}

void NetworkTransformChild::SendTransform()
{
    const std::shared_ptr<NetworkConnection>& connection = ClientScene::get_readyConnection();
    if (!HasMoved() || connection == nullptr)
        return;
    // Awake creates the writer only if local player authority was already set, so it may have to
    // be made here. It is then reused for later messages.
    if (m_LocalTransformWriter == nullptr)
        m_LocalTransformWriter = std::make_unique<NetworkWriter>();
    NetworkWriter& writer = *m_LocalTransformWriter;
    writer.StartMessage(MsgType::ChildTransformSync);
    // HandleChildTransform reads in this same order: object id, packed child index, record. A
    // change here needs the same change there.
    writer.Write(get_netId());
    writer.WritePackedUInt32(m_ChildIndex);
    SerializeModeTransform(writer);
    writer.FinishMessage();
    connection->SendWriter(writer, GetNetworkChannel());
}

// ---- the server and the receivers -------------------------------------------------------------

void NetworkTransformChild::FixedUpdate()
{
    // A host runs both halves. The server half goes first, so a pose blended in this step is
    // noticed as movement in the next one.
    if (get_isServer())
        FixedUpdateServer();
    if (get_isClient())
        FixedUpdateClient();
}

void NetworkTransformChild::FixedUpdateServer()
{
    // When the component is already dirty there is nothing to add: OnSerialize takes the pose at
    // the time of writing, not at the time of marking.
    if (get_syncVarDirtyBits() != 0 || !NetworkServer::get_active() || !get_isServer() ||
        GetNetworkSendInterval() == 0.0f || !m_Target)
        return;
    // The squared distance, unlike the root's plain one.
    const float moved = (m_Target.get_localPosition() - m_PrevPosition).get_sqrMagnitude();
    const float turned = Quaternion::Angle(m_PrevRotation, m_Target.get_localRotation());
    // One setting serves two units. At 0.001 it means about 0.032 units of distance, since the
    // distance is squared, or 0.001 degrees of turn. At 0 neither test can hold, so the component
    // is marked even at rest.
    if (moved < movementThreshold && turned < movementThreshold)
        return;
    SetDirtyBit(1);
}

void NetworkTransformChild::FixedUpdateClient()
{
    const float interval = GetNetworkSendInterval();
    // A last sync time of 0 means no record has arrived, and blending then would drag the target
    // to the zero position. An interval of 0 also stops blending, and the side with authority
    // never blends.
    if (m_LastSyncTime == 0.0f || (!NetworkServer::get_active() && !NetworkClient::get_active()) ||
        (!get_isServer() && !get_isClient()) || !(interval > 0.0f) || get_hasAuthority() || !m_Target)
        return;
    // Each step closes that share of the gap, whatever the fixed step's length.
    m_Target.set_localPosition(Vector3::Lerp(m_Target.get_localPosition(), m_TargetSyncPosition, interpolateMovement));
    // The default share of 0.5 halves the gap at each step: a gap of 8 becomes 4, then 2, then 1.
    // A share of 1 reaches the target in one step.
    if (NetworkTransform::IsUsableRotation(m_TargetSyncRotation3D))
        m_Target.set_localRotation(
            Quaternion::Slerp(m_Target.get_localRotation(), m_TargetSyncRotation3D, interpolateRotation));
}

// Each check returns before the record is read, so a message that fails one changes nothing on the
// component. The order matters: the index is tested against the list before it is used, and the
// entry against null before it is dereferenced.
void NetworkTransformChild::HandleChildTransform(NetworkMessage& netMsg)
{
    NetworkReader& reader = *netMsg.reader;
    const NetworkInstanceId netId = reader.ReadNetworkId();
    const uint32_t childIndex = reader.ReadPackedUInt32();
    const std::string id = netId.ToString();
    NetworkIdentity* identity = NetworkServer::FindLocalObject(netId);
    if (identity == nullptr)
    {
        ChildError(Format("HandleChildTransform: no object %s", id.c_str()));
        return;
    }
    const std::vector<NetworkTransformChild*> children = ChildrenOf(identity->get_gameObject());
    if (children.empty())
    {
        ChildError(Format("HandleChildTransform: object %s has no NetworkTransformChild", id.c_str()));
        return;
    }
    if (childIndex >= children.size())
    {
        ChildError(Format("HandleChildTransform: object %s has no child component %u", id.c_str(), childIndex));
        return;
    }
    NetworkTransformChild* child = children[childIndex];
    if (child == nullptr)
    {
        ChildError(Format("HandleChildTransform: object %s has no child component at %u", id.c_str(), childIndex));
        return;
    }
    if (!child->get_localPlayerAuthority())
    {
        ChildError(Format("HandleChildTransform: object %s has no local player authority", id.c_str()));
        return;
    }
    const auto& owned = netMsg.conn->get_clientOwnedObjects();
    if (!owned.has_value())
    {
        ChildError(Format("HandleChildTransform: connection %d owns no objects; the move of %s is dropped",
                          netMsg.conn->connectionId, id.c_str()));
        return;
    }
    // Having local player authority is not enough; the object must also be among those this
    // particular connection owns.
    if (owned->count(netId) == 0)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("HandleChildTransform: connection %d does not own object %s; its move is dropped",
                                     netMsg.conn->connectionId, id.c_str()));
        return;
    }
    bool taken = false;
    {
        // The inner braces limit how long the connection id is set. The destructor puts it back to
        // -1 even if reading raises, so later warnings do not name this sender.
        const NetworkTransform::ReadingFrom sender(child->m_ReadingFromConnection, netMsg.conn->connectionId);
        taken = child->UnserializeModeTransform(reader, false);
    }
    if (!taken)
        return;
    child->m_LastSyncTime = NetworkScriptTime();
    // A dedicated server shows the pose at once; a host blends it as every client does.
    if (!child->get_isClient() && child->m_Target)
    {
        // FixedUpdate blends only where there is a client, so without this the pose would never
        // reach the server's own transform, and FixedUpdateServer would find no movement to relay.
        child->m_Target.set_localPosition(child->m_TargetSyncPosition);
        if (NetworkTransform::IsUsableRotation(child->m_TargetSyncRotation3D))
            child->m_Target.set_localRotation(child->m_TargetSyncRotation3D);
    }
}

MonoClass* NetworkTransformChild::Register(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkTransformChild");
    builder.Parent(NetworkBehaviour::Class())
        .CppType<NetworkTransformChild>()
        .Method<&RegisterNetworkTransformChildCRC>(kRegisterScriptCRCRoutine, kStatic)
        .Method<&NetworkTransformChild::Awake>("Awake", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransformChild::OnValidate>("OnValidate", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransformChild::Update>("Update", METHOD_ATTRIBUTE_PRIVATE)
        .Method<&NetworkTransformChild::FixedUpdate>("FixedUpdate", METHOD_ATTRIBUTE_PRIVATE);
    // The target and the settings are stored; the root and the index are found again at Awake.
    static_assert(sizeof(TransformRef) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    // Each field is tied to its member by offset, and the stored names differ from the C++ names.
    // Renaming a member is harmless to stored data; renaming the string is not.
    UI::StoredFields fields(builder);
    fields.Engine("m_Target", "Transform", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, m_Target));
    fields.Float("m_SendInterval", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, sendInterval));
    // Both enumerations have int32_t as their underlying type, which is why they can be stored as
    // integers.
    fields.Int("m_SyncRotationAxis", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, syncRotationAxis));
    fields.Int("m_RotationSyncCompression", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, rotationSyncCompression));
    fields.Float("m_MovementThreshold", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, movementThreshold));
    fields.Float("m_InterpolateRotation", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, interpolateRotation));
    fields.Float("m_InterpolateMovement", ORVANE_SCRIPT_FIELD_OFFSET(NetworkTransformChild, interpolateMovement));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking
