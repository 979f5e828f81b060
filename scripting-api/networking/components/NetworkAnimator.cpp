/*
 * Keeps one animator's state, parameters and triggers in step across peers. Once authority starts,
 * FixedUpdate sends a parameter message at the send interval and a state message when layer 0
 * changes, while SetTrigger sends at once. The server handlers accept a message only from the
 * object's owner, apply it and relay it to ready clients, whose handlers apply it in turn. A
 * spawned object gets its first state through OnSerialize and OnDeserialize. Parameter blocks hold
 * bare values without names or counts, so both ends need the same parameter list and the same
 * auto-send bits.
 */
#include "scripting-api/networking/components/NetworkAnimator.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/Director/AnimatorControllerPlayable.h"
#include "Runtime/Animation/Director/AnimatorControllerResults.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/torvik/generic/crc32.h"
#include "scripting-api/ComponentRef.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/UIStoredFields.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MsgType.h"
#include "scripting-api/networking/messages/NetworkMessage.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/messages/SystemMessages.h"
#include "scripting-api/networking/objects/NetworkCRC.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/server/NetworkServer.h"
#include "scripting-api/networking/transport/NetworkClient.h"
#include "scripting-api/networking/transport/NetworkConnection.h"
#include "scripting-api/networking/transport/NetworkTime.h"

#include <cmath>
#include <memory>
#include <vector>

namespace OrvaneEngine::Networking
{
namespace
{
using NetworkSystem::AnimationMessage;
using NetworkSystem::AnimationParametersMessage;
using NetworkSystem::AnimationTriggerMessage;

// The parameter types that carry a value in a block. A trigger parameter matches none of them, so
// it takes a place in the list but adds no bytes.
constexpr int32_t kAnimatorIntType = int32_t(AnimatorControllerParameterType::Int);
constexpr int32_t kAnimatorFloatType = int32_t(AnimatorControllerParameterType::Float);
constexpr int32_t kAnimatorBoolType = int32_t(AnimatorControllerParameterType::Bool);

void RegisterNetworkAnimatorCRC()
{
    NetworkCRC::RegisterBehaviour("NetworkAnimator", 0);
}

// Gives null both for an empty object and for one without the component, so callers need a single
// check.
NetworkAnimator* AnimatorComponentOf(const GameObjectRef& gameObject)
{
    if (!gameObject)
        return nullptr;
    const ObjectRef<NetworkAnimator> found = gameObject.GetComponent<NetworkAnimator>();
    return found ? found.GetWrapper() : nullptr;
}

// The server takes animator messages only from the connection that owns the object: the others
// could otherwise drive any player's animator on every peer.
NetworkAnimator* AnimatorServerTarget(NetworkMessage& netMsg, NetworkInstanceId netId, const char* handler)
{
    // Logged before the lookups, so a message that is dropped further down still leaves a trace.
    // Connection -1 stands for a message with no connection.
    if (LogFilter::get_logDev())
        Debug::Log(Format("%s: object %s from connection %d", handler, netId.ToString().c_str(),
                          netMsg.conn ? netMsg.conn->connectionId : -1));
    NetworkIdentity* identity = NetworkServer::FindLocalObject(netId);
    if (identity == nullptr)
        return nullptr;
    NetworkAnimator* component = AnimatorComponentOf(identity->get_gameObject());
    if (component == nullptr)
        return nullptr;
    // The owned set is optional. A missing connection or a missing set counts as owning nothing,
    // so the message is dropped.
    const bool owns = netMsg.conn != nullptr && netMsg.conn->get_clientOwnedObjects().has_value() &&
                      netMsg.conn->get_clientOwnedObjects()->count(netId) != 0;
    if (!owns)
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("%s: connection %d does not own object %s; the message is dropped", handler,
                                     netMsg.conn ? netMsg.conn->connectionId : -1, netId.ToString().c_str()));
        return nullptr;
    }
    return component;
}

// An empty block travels as an absent array; its reader reads nothing rather than refusing it.
NetworkReader ReaderOverBlock(const ByteArray& block)
{
    return NetworkReader(block ? block : std::make_shared<std::vector<uint8_t>>());
}

// Makes no ownership check, unlike the server's lookup, because these messages come from the
// server. An owner that gets its own state or parameters back drops them later, in the component's
// handlers.
NetworkAnimator* AnimatorClientTarget(NetworkInstanceId netId)
{
    return AnimatorComponentOf(ClientScene::FindLocalObject(netId));
}

// A state or parameter message replaces what came before it, and carries nothing that tells an
// old one from a new one. A plain reliable channel delivers in arrival order: a message resent
// after a loss, or overtaken on the way, lands after newer ones and turns the animator back. Both
// travel on the first reliable sequenced channel of the configuration where there is one (every
// peer shares the configuration, so the server's answers the client's), the plain reliable one
// otherwise; the bytes are the same either way. Triggers stay on the plain one: each is an event
// of its own, not a state a later one replaces.
int StateChannel(int ordered)
{
    // A negative index means the configuration has no ordered reliable channel: 2 gives channel 2,
    // -1 gives the default reliable one.
    return ordered >= 0 ? ordered : Channels::DefaultReliable;
}

int ServerStateChannel()
{
    const std::optional<HostTopology>& topology = NetworkServer::get_hostTopology();
    // Without a topology there is no configuration to search, so -1 selects the default reliable
    // channel.
    return StateChannel(topology ? NetworkConnection::OrderedReliableChannelOf(topology->get_DefaultConfig()) : -1);
}
} // namespace

// ---- the parameter block ------------------------------------------------------------------------

void NetworkAnimator::WriteBlock(NetworkWriter& writer, const std::vector<ParameterValue>& values)
{
    // Values go out in list order with nothing to mark their type. For Int 5, a trigger and Bool
    // true, the block is a packed 5 followed by one boolean, and ReadBlock has to walk the same
    // types to stay aligned.
    for (const ParameterValue& value : values)
    {
        // A negative integer travels as its unsigned bit pattern: -1 is written as 4294967295, and
        // the cast in ReadBlock turns it back into -1.
        if (value.type == kAnimatorIntType)
            writer.WritePackedUInt32(uint32_t(value.intValue));
        else if (value.type == kAnimatorFloatType)
            writer.Write(value.floatValue);
        else if (value.type == kAnimatorBoolType)
            writer.Write(value.boolValue);
    }
}

// The layout supplies the types to expect and receives the values. Returns nothing on success, or
// the position in the layout of the first float that is NaN or infinite. A block that is too short
// makes the reader throw, which ReadParameters catches.
std::optional<size_t> NetworkAnimator::ReadBlock(NetworkReader& reader, std::vector<ParameterValue>& layout)
{
    // Read into a copy so a block that runs out part-way leaves the caller's values as they were.
    std::vector<ParameterValue> read = layout;
    for (ParameterValue& value : read)
    {
        if (value.type == kAnimatorIntType)
            value.intValue = int32_t(reader.ReadPackedUInt32());
        else if (value.type == kAnimatorFloatType)
            value.floatValue = reader.ReadSingle();
        else if (value.type == kAnimatorBoolType)
            value.boolValue = reader.ReadBoolean();
    }
    for (size_t i = 0; i < read.size(); ++i)
        if (read[i].type == kAnimatorFloatType && !std::isfinite(read[i].floatValue))
            return i;
    // The only place where the caller's values change, reached once every value has been read and
    // every float found finite.
    layout = std::move(read);
    return std::nullopt;
}

// ---- settings -----------------------------------------------------------------------------------

void NetworkAnimator::set_animator(const AnimatorRef& value)
{
    // The send bits name positions in the old animator's parameter list and would mean nothing for
    // a new one. Set the animator first, then the auto-send choices.
    m_Animator = value;
    ResetParameterOptions();
}

void NetworkAnimator::SetParameterAutoSend(int index, bool value)
{
    // One bit per parameter position, taken modulo 32: index 3 sets the value 8, and index 35
    // shares that same bit. Going through unsigned keeps the shift in range even for a negative
    // index, so -1 lands on bit 31.
    const uint32_t bit = 1u << (uint32_t(index) % 32u);
    m_ParameterSendBits = value ? (m_ParameterSendBits | bit) : (m_ParameterSendBits & ~bit);
}

bool NetworkAnimator::GetParameterAutoSend(int index) const
{
    return (m_ParameterSendBits & (1u << (uint32_t(index) % 32u))) != 0;
}

void NetworkAnimator::ResetParameterOptions()
{
    Debug::Log("NetworkAnimator: ResetParameterOptions");
    // With no bits set, the interval messages carry an empty block, while state messages still
    // carry every parameter.
    m_ParameterSendBits = 0;
}

// ---- sending ------------------------------------------------------------------------------------

void NetworkAnimator::OnStartAuthority()
{
    // The writer doubles as the switch for sending: FixedUpdate does nothing until it exists.
    m_ParameterWriter = std::make_unique<NetworkWriter>();
}

void NetworkAnimator::SendToServerOrClients(int16_t msgType, const MessageBase& message)
{
    const std::shared_ptr<NetworkConnection>& connection = ClientScene::get_readyConnection();
    // The authority's ready connection to the server comes first, even on a peer that is also the
    // server. The server broadcasts only for objects without local player authority, and if
    // neither case holds the message is dropped.
    if (get_hasAuthority() && connection != nullptr)
        connection->SendByChannel(msgType, message, StateChannel(connection->get_orderedReliableChannel()));
    else if (get_isServer() && !get_localPlayerAuthority())
        NetworkServer::SendByChannelToReady(get_gameObject(), msgType, message, ServerStateChannel());
}

void NetworkAnimator::FixedUpdate()
{
    // This check also protects CheckSendRate, which uses the writer without testing it.
    if (m_ParameterWriter == nullptr || !m_Animator)
        return;
    CheckSendRate();
    int32_t stateHash = 0;
    float normalizedTime = 0.0f;
    if (!CheckAnimStateChanged(stateHash, normalizedTime))
        return;
    AnimationMessage message;
    message.netId = get_netId();
    message.stateHash = stateHash;
    message.normalizedTime = normalizedTime;
    // The interval message may just have filled the same writer, so it is rewound before this
    // block is written.
    m_ParameterWriter->SeekZero();
    WriteParameters(*m_ParameterWriter, false);
    message.parameters = m_ParameterWriter->ToArray();
    SendToServerOrClients(MsgType::Animation, message);
}

bool NetworkAnimator::CheckAnimStateChanged(int32_t& stateHash, float& normalizedTime)
{
    stateHash = 0;
    normalizedTime = 0.0f;
    // Only layer 0 is watched; a change on another layer sends no state message. Returns true when
    // there is something to send. A stateHash left at 0 tells the receiver to apply the parameters
    // without playing a state.
    if (m_Animator.IsInTransition(0))
    {
        ::AnimatorTransitionInfo info{};
        m_Animator.Native().GetAnimatorTransitionInfo(0, info);
        // The same transition is still running and has already been reported.
        if (info.m_FullPathHash == m_TransitionHash)
            return false;
        m_TransitionHash = info.m_FullPathHash;
        // Forgetting the state makes the arrival count as a change, so the parameters go out again
        // when the transition ends.
        m_AnimationHash = 0;
        return true;
    }
    const AnimatorStateInfo state = m_Animator.GetCurrentAnimatorStateInfo(0);
    if (state.get_fullPathHash() == m_AnimationHash)
        return false;
    // A hash is sent only for a jump with no transition seen. Going from state 10 to 20 through a
    // transition sends 0 at its start and 0 again on arrival, since the remembered state was
    // cleared. A direct jump from 20 to 30 sends 30 with its time, so the receiver can play it.
    // The very first state seen also sends 0.
    if (m_AnimationHash != 0)
    {
        stateHash = state.get_fullPathHash();
        normalizedTime = state.get_normalizedTime();
    }
    // Cleared so that the same transition is reported again the next time it is taken.
    m_TransitionHash = 0;
    m_AnimationHash = state.get_fullPathHash();
    return true;
}

void NetworkAnimator::CheckSendRate()
{
    // A zero interval turns periodic sending off, and the parameters then travel only with state
    // messages.
    if (GetNetworkSendInterval() == 0.0f)
        return;
    const float now = NetworkScriptTime();
    if (!(m_SendTimer < now))
        return;
    // The next send counts from now rather than from the missed deadline, so a late frame causes
    // no burst. With an interval of 0.1 and a timer of 5.0, a check at 5.03 sends and sets the
    // timer to 5.13.
    m_SendTimer = now + GetNetworkSendInterval();
    AnimationParametersMessage message;
    message.netId = get_netId();
    m_ParameterWriter->SeekZero();
    // Writes only the parameters marked for auto-send. The receiver picks its layout with its own
    // bits, so a difference between peers would shift every value after it.
    WriteParameters(*m_ParameterWriter, true);
    message.parameters = m_ParameterWriter->ToArray();
    SendToServerOrClients(MsgType::AnimationParameters, message);
}

void NetworkAnimator::SetTrigger(const std::string& triggerName)
{
    SetTrigger(AnimatorRef::StringToHash(triggerName));
}

// Sends the trigger without setting it on the local animator. An owning client sees it take effect
// when the server's relay comes back, which is why HandleAnimTriggerMsg has no authority check.
void NetworkAnimator::SetTrigger(int hash)
{
    AnimationTriggerMessage message;
    message.netId = get_netId();
    message.hash = hash;
    // Stricter than SendToServerOrClients: authority alone is not enough, the object must also
    // have local player authority. The return keeps an owner without a ready connection out of the
    // server branch.
    if (get_hasAuthority() && get_localPlayerAuthority())
    {
        const std::shared_ptr<NetworkConnection>& connection = ClientScene::get_readyConnection();
        if (!NetworkClient::get_allClients().empty() && connection != nullptr)
            connection->Send(MsgType::AnimationTrigger, message);
        return;
    }
    if (get_isServer() && !get_localPlayerAuthority())
        NetworkServer::SendToReady(get_gameObject(), MsgType::AnimationTrigger, message);
}

// ---- the parameters -----------------------------------------------------------------------------

std::vector<NetworkAnimator::ParameterValue> NetworkAnimator::SelectedParameters(
    const std::vector<::AnimatorControllerParameter>& parameters, bool autoSend, std::vector<size_t>& indices) const
{
    // Builds the layout shared by writing and reading. Each entry gets its type and name hash
    // here, and its value is filled in later. indices[k] gives the position of values[k] in the
    // full list: with auto-send on for 0 and 2 out of three parameters, indices is {0, 2}.
    std::vector<ParameterValue> values;
    indices.clear();
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        if (autoSend && !GetParameterAutoSend(int(i)))
            continue;
        ParameterValue value;
        value.type = parameters[i].m_Type;
        // As the script record hashes its name.
        value.nameHash = int32_t(torvik::crc32(parameters[i].m_Name.c_str()));
        values.push_back(value);
        indices.push_back(i);
    }
    return values;
}

void NetworkAnimator::SetTracking(bool sent, size_t index, const ParameterValue& value, const std::string& name)
{
    // Tracking covers the first six parameters only. Later ones are still sent and applied, but
    // have no text.
    if (index >= 6)
        return;
    Tracking& tracking = m_Param[index];
    tracking.set = true;
    tracking.sent = sent;
    tracking.name = name;
    tracking.value = value;
}

std::string NetworkAnimator::GetTrackingText(int index) const
{
    // A slot that was never filled reads the same as an index out of range: empty text.
    if (index < 0 || index >= 6 || !m_Param[index].set)
        return std::string();
    const Tracking& tracking = m_Param[index];
    std::string text;
    if (tracking.value.type == kAnimatorIntType)
        text = std::to_string(tracking.value.intValue);
    else if (tracking.value.type == kAnimatorFloatType)
        text = Format("%g", double(tracking.value.floatValue));
    else if (tracking.value.type == kAnimatorBoolType)
        text = tracking.value.boolValue ? "True" : "False";
    // A float parameter Speed of 1.5 that was written reads "Sent: Speed:1.5". A trigger has
    // nothing after the colon.
    return std::string(tracking.sent ? "Sent: " : "Recv: ") + tracking.name + ":" + text;
}

void NetworkAnimator::WriteParameters(NetworkWriter& writer, bool autoSend)
{
    if (!m_Animator)
        return;
    // The animator is looked up once per block, not once per value; a value it refuses is
    // reported as the script face reports it.
    ::Animator& animator = m_Animator.Native();
    const std::vector<::AnimatorControllerParameter> parameters = animator.GetParameters();
    std::vector<size_t> indices;
    std::vector<ParameterValue> values = SelectedParameters(parameters, autoSend, indices);
    for (size_t k = 0; k < values.size(); ++k)
    {
        ParameterValue& value = values[k];
        int result = kParameterIsValid;
        if (value.type == kAnimatorIntType)
            result = animator.GetInteger(value.nameHash, value.intValue);
        else if (value.type == kAnimatorFloatType)
            result = animator.GetFloat(value.nameHash, value.floatValue);
        else if (value.type == kAnimatorBoolType)
            result = animator.GetBool(value.nameHash, value.boolValue);
        // The failure is reported but the entry stays in the list, so the block keeps its full
        // length and the reader stays aligned.
        if (result != kParameterIsValid)
            (void)animator.ValidateParameterID(result, value.nameHash);
        SetTracking(true, indices[k], value, parameters[indices[k]].m_Name);
    }
    WriteBlock(writer, values);
}

// Applies a block completely or not at all: everything is read and checked before the animator is
// touched. Returns false when there is no animator or the block is refused.
bool NetworkAnimator::ReadParameters(NetworkReader& reader, bool autoSend, int32_t stateHash, float normalizedTime,
                                     bool play)
{
    if (!m_Animator)
        return false;
    ::Animator& animator = m_Animator.Native();
    const std::vector<::AnimatorControllerParameter> parameters = animator.GetParameters();
    std::vector<size_t> indices;
    // The layout comes from this peer's own animator, since the message does not describe one.
    std::vector<ParameterValue> values = SelectedParameters(parameters, autoSend, indices);
    std::optional<size_t> bad;
    try
    {
        bad = ReadBlock(reader, values);
    }
    catch (const System::IndexOutOfRangeException&)
    {
        if (LogFilter::get_logError())
            Debug::LogError(Format("NetworkAnimator: object %s: the parameter block is too short; nothing applied",
                                   get_netId().ToString().c_str()));
        return false;
    }
    // The position returned counts selected parameters only, so it is mapped back for the log:
    // with indices {0, 2}, a bad entry at 1 is reported as parameter 2.
    if (bad.has_value())
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("NetworkAnimator: object %s: parameter %zu is not finite; nothing applied",
                                     get_netId().ToString().c_str(), indices[*bad]));
        return false;
    }
    // Waits until the block has passed both checks, so a refused message cannot switch the state
    // while leaving the old parameters in place.
    if (play)
        m_Animator.Play(stateHash, 0, normalizedTime);
    for (size_t k = 0; k < values.size(); ++k)
    {
        const ParameterValue& value = values[k];
        int result = kParameterIsValid;
        if (value.type == kAnimatorIntType)
            result = animator.SetInteger(value.nameHash, value.intValue);
        else if (value.type == kAnimatorFloatType)
            result = animator.SetFloat(value.nameHash, value.floatValue);
        else if (value.type == kAnimatorBoolType)
            result = animator.SetBool(value.nameHash, value.boolValue);
        // One refused value is reported and the loop carries on, so the remaining parameters are
        // still applied.
        if (result != kParameterIsValid)
            (void)animator.ValidateParameterID(result, value.nameHash);
        SetTracking(false, indices[k], value, parameters[indices[k]].m_Name);
    }
    return true;
}

// ---- receiving ----------------------------------------------------------------------------------

bool NetworkAnimator::OnSerialize(NetworkWriter& writer, bool initialState)
{
    // The animator takes part only in the initial state; later changes travel as messages. False
    // means nothing was written.
    if (!initialState || !m_Animator)
        return false;
    // In the middle of a transition the destination state is sent, so a new peer starts in the
    // state the animator is heading for.
    const AnimatorStateInfo state = m_Animator.IsInTransition(0) ? m_Animator.GetNextAnimatorStateInfo(0)
                                                                  : m_Animator.GetCurrentAnimatorStateInfo(0);
    // Hash, time, then every parameter: OnDeserialize reads them in exactly this order.
    writer.Write(int32_t(state.get_fullPathHash()));
    writer.Write(state.get_normalizedTime());
    WriteParameters(writer, false);
    return true;
}

void NetworkAnimator::OnDeserialize(NetworkReader& reader, bool initialState)
{
    if (!initialState || !m_Animator)
        return;
    const int32_t stateHash = reader.ReadInt32();
    const float normalizedTime = reader.ReadSingle();
    if (!std::isfinite(normalizedTime))
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("NetworkAnimator: object %s: the state time is not finite; nothing applied",
                                     get_netId().ToString().c_str()));
        return;
    }
    // Passes autoSend as false to match OnSerialize, which writes the full list whatever the send
    // bits say.
    ReadParameters(reader, false, stateHash, normalizedTime, true);
}

void NetworkAnimator::HandleAnimMsg(int32_t stateHash, float normalizedTime, NetworkReader& reader)
{
    // The authority's animator is the source of these values. Applying the server's relay here
    // would pull it back to an older state.
    if (get_hasAuthority())
        return;
    // The time matters only when there is a state to play, so with a hash of 0 it is not checked.
    if (stateHash != 0 && !std::isfinite(normalizedTime))
    {
        if (LogFilter::get_logWarn())
            Debug::LogWarning(Format("NetworkAnimator: object %s: the state time is not finite; nothing applied",
                                     get_netId().ToString().c_str()));
        return;
    }
    // A hash of 0 turns playing off and only the parameters are applied, which is the normal case
    // while a transition starts or ends.
    ReadParameters(reader, false, stateHash, normalizedTime, stateHash != 0);
}

void NetworkAnimator::HandleAnimParamsMsg(NetworkReader& reader)
{
    if (get_hasAuthority())
        return;
    // Reads with the auto-send layout, matching the block that CheckSendRate writes.
    ReadParameters(reader, true);
}

void NetworkAnimator::HandleAnimTriggerMsg(int32_t hash)
{
    // Runs on the owner as well, because SetTrigger does not touch the owner's animator.
    if (m_Animator)
        m_Animator.SetTrigger(hash);
}

void NetworkAnimator::OnAnimationServerMessage(NetworkMessage& netMsg)
{
    AnimationMessage message;
    netMsg.ReadMessage(message);
    // The lookup comes first, so a message from a connection that does not own the object is
    // neither applied nor relayed.
    NetworkAnimator* component = AnimatorServerTarget(netMsg, message.netId, "OnAnimationServerMessage");
    if (component == nullptr)
        return;
    NetworkReader reader = ReaderOverBlock(message.parameters);
    component->HandleAnimMsg(message.stateHash, message.normalizedTime, reader);
    // The message is passed on as it was received, and each client checks the block again against
    // its own animator.
    NetworkServer::SendByChannelToReady(component->get_gameObject(), MsgType::Animation, message,
                                        ServerStateChannel());
}

void NetworkAnimator::OnAnimationParametersServerMessage(NetworkMessage& netMsg)
{
    AnimationParametersMessage message;
    netMsg.ReadMessage(message);
    NetworkAnimator* component = AnimatorServerTarget(netMsg, message.netId, "OnAnimationParametersServerMessage");
    if (component == nullptr)
        return;
    NetworkReader reader = ReaderOverBlock(message.parameters);
    component->HandleAnimParamsMsg(reader);
    // Uses the same channel choice as state messages, so parameters and states sent by the server
    // keep their order relative to each other where an ordered channel exists.
    NetworkServer::SendByChannelToReady(component->get_gameObject(), MsgType::AnimationParameters, message,
                                        ServerStateChannel());
}

void NetworkAnimator::OnAnimationTriggerServerMessage(NetworkMessage& netMsg)
{
    AnimationTriggerMessage message;
    netMsg.ReadMessage(message);
    NetworkAnimator* component = AnimatorServerTarget(netMsg, message.netId, "OnAnimationTriggerServerMessage");
    if (component == nullptr)
        return;
    component->HandleAnimTriggerMsg(message.hash);
    // Relayed on the plain reliable channel, so a trigger may arrive before or after a state
    // message sent around the same time.
    NetworkServer::SendToReady(component->get_gameObject(), MsgType::AnimationTrigger, message);
}

void NetworkAnimator::OnAnimationClientMessage(NetworkMessage& netMsg)
{
    AnimationMessage message;
    netMsg.ReadMessage(message);
    // An id with no local object, or an object without this component, is ignored without a log.
    if (NetworkAnimator* component = AnimatorClientTarget(message.netId))
    {
        NetworkReader reader = ReaderOverBlock(message.parameters);
        component->HandleAnimMsg(message.stateHash, message.normalizedTime, reader);
    }
}

void NetworkAnimator::OnAnimationParametersClientMessage(NetworkMessage& netMsg)
{
    AnimationParametersMessage message;
    netMsg.ReadMessage(message);
    // As on the server, the block is read with the layout of the receiving component, so the
    // target has to be found before the parameters can be decoded.
    if (NetworkAnimator* component = AnimatorClientTarget(message.netId))
    {
        NetworkReader reader = ReaderOverBlock(message.parameters);
        component->HandleAnimParamsMsg(reader);
    }
}

void NetworkAnimator::OnAnimationTriggerClientMessage(NetworkMessage& netMsg)
{
    AnimationTriggerMessage message;
    netMsg.ReadMessage(message);
    // The owner is not filtered out here, which is how its own trigger gets back to it.
    if (NetworkAnimator* component = AnimatorClientTarget(message.netId))
        component->HandleAnimTriggerMsg(message.hash);
}

MonoClass* NetworkAnimator::Register(MonoImage* image)
{
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder builder(image, "OrvaneEngine.Networking", "NetworkAnimator");
    builder.Parent(NetworkBehaviour::Class())
        .CppType<NetworkAnimator>()
        .Method<&RegisterNetworkAnimatorCRC>(kRegisterScriptCRCRoutine, kStatic)
        .Method<&NetworkAnimator::FixedUpdate>("FixedUpdate", METHOD_ATTRIBUTE_PRIVATE);
    // The animator is stored, so a prefab's copies (the objects a client spawns) drive their own.
    // Its field needs the animator's class, made here (as little of it as a field needs) when the
    // script API has not made it yet.
    RegisterAnimatorClass();
    // The field below is registered by its offset as a plain object reference, so AnimatorRef may
    // hold nothing beyond that one slot.
    static_assert(sizeof(AnimatorRef) == sizeof(ScriptRef<Object>), "a reference is its one slot");
    UI::StoredFields fields(builder);
    fields.Engine("m_Animator", "Animator", ORVANE_SCRIPT_FIELD_OFFSET(NetworkAnimator, m_Animator));
    return builder.Get();
}
} // namespace OrvaneEngine::Networking
