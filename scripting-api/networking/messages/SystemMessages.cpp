/*
 * Encodes and decodes the bodies of the networking system's messages, each as a Serialize and
 * Deserialize pair that must handle the same fields in the same order and width. Nothing on the
 * wire names a field, so a change to one half needs the matching change in the other. Fields go
 * through NetworkWriter and NetworkReader, and nested entries are encoded in line. Lists carry a
 * count that is checked against the bytes left before storage is allocated. A list too long for
 * its 16-bit count marks the writer, while an absent list raises or is written as 0, depending on
 * the message.
 */
#include "scripting-api/networking/messages/SystemMessages.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/networking/messages/NetworkReader.h"
#include "scripting-api/networking/messages/NetworkWriter.h"

namespace OrvaneEngine::Networking::NetworkSystem
{
namespace
{
// Least encoded sizes of one entry: what a count read from the wire is checked against.
constexpr uint64_t kLeastPlayerBytes = 2;   // net id, slot
// The smallest peer is 1 + 2 + 1 + 1 + 1 + 1 = 7 bytes: packed numbers take at least one byte and
// an empty address still has its 16-bit length. Adding a field to PeerInfoMessage changes this
// sum.
constexpr uint64_t kLeastPeerBytes = 7;     // connection, address, port, two flags, player count
// Two bytes for the length of an empty name and one for the channel.
constexpr uint64_t kLeastCRCEntryBytes = 3; // name, channel

// Stops a forged or damaged count from causing a huge allocation. Ten players need at least 20
// bytes, so 19 left raises. The product is 64-bit, so a 32-bit count cannot overflow it. Passing
// does not prove that the entries fit, since real ones may be longer than the least size.
void CheckCount(const NetworkReader& reader, uint64_t count, uint64_t leastBytes, const char* what)
{
    if (count * leastBytes > reader.Remaining())
        throw System::IndexOutOfRangeException(std::string(what) + ": " + std::to_string(count) +
                                               " entries cannot fit the " + std::to_string(reader.Remaining()) +
                                               " bytes left");
}

// A 16-bit entry count; a longer list would be misread, so the writer is marked instead.
bool WriteEntryCount(NetworkWriter& writer, size_t count, const char* what)
{
    if (count > 65535)
    {
        writer.RefuseField(std::string(what) + ": " + std::to_string(count) + " entries do not fit a 16-bit count");
        // No count has been written, so the caller must stop too, or entries would follow without
        // one.
        return false;
    }
    writer.Write(static_cast<uint16_t>(count));
    return true;
}

// For lists whose absence has no encoding of its own.
[[noreturn]] void RaiseAbsent()
{
    throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
}

// 16-bit slot ids travel packed as their 32-bit sign extension.
void WriteSlot(NetworkWriter& writer, int16_t slot)
{
    // Slot 3 takes one byte. Slot -1 becomes 0xFFFFFFFF and takes five, and ReadSlot gets -1 back
    // by keeping the low 16 bits.
    writer.WritePackedUInt32(static_cast<uint32_t>(static_cast<int32_t>(slot)));
}

int16_t ReadSlot(NetworkReader& reader)
{
    return static_cast<int16_t>(reader.ReadPackedUInt32());
}

// Null counts as 0, the same length that the writer gives a null array.
int32_t SizeOf(const ByteArray& bytes)
{
    return bytes != nullptr ? static_cast<int32_t>(bytes->size()) : 0;
}
} // namespace

void StringMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(std::string_view(value));
}

void StringMessage::Deserialize(NetworkReader& reader)
{
    value = reader.ReadString();
}

void IntegerMessage::Serialize(NetworkWriter& writer) const
{
    // The cast keeps the bits, so negative values survive the trip but always take five bytes.
    writer.WritePackedUInt32(static_cast<uint32_t>(value));
}

void IntegerMessage::Deserialize(NetworkReader& reader)
{
    value = static_cast<int32_t>(reader.ReadPackedUInt32());
}

void ErrorMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(static_cast<uint16_t>(errorCode));
}

void ErrorMessage::Deserialize(NetworkReader& reader)
{
    errorCode = reader.ReadUInt16();
}

void AddPlayerMessage::Serialize(NetworkWriter& writer) const
{
    // Here the slot is a fixed 16-bit value, not the packed form of WriteSlot; the two cannot be
    // mixed between the halves.
    writer.Write(playerControllerId);
    // extraMessageSize decides how much is sent, not the array's length. A smaller size sends only
    // the front of the array, and one beyond its end raises.
    writer.WriteBytesAndSize(extraMessageBytes, extraMessageSize);
}

void AddPlayerMessage::Deserialize(NetworkReader& reader)
{
    playerControllerId = reader.ReadInt16();
    extraMessageBytes = reader.ReadBytesAndSize();
    // Taken from the array just read, so the two fields agree if the message is serialized again.
    extraMessageSize = SizeOf(extraMessageBytes);
}

void RemovePlayerMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(playerControllerId);
}

void RemovePlayerMessage::Deserialize(NetworkReader& reader)
{
    playerControllerId = reader.ReadInt16();
}

void ObjectSpawnMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    writer.Write(assetId);
    writer.Write(position);
    // Has the same layout as WriteBytesAndSize, a 16-bit count and then the bytes, which is why
    // ReadBytesAndSize can read it back.
    writer.WriteBytesFull(payload);
}

void ObjectSpawnMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    assetId = reader.ReadNetworkHash128();
    position = reader.ReadVector3();
    payload = reader.ReadBytesAndSize();
}

void ObjectSpawnSceneMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    // The one difference from ObjectSpawnMessage: a packed scene id stands where that message has
    // a 16-byte asset hash.
    writer.Write(sceneId);
    writer.Write(position);
    writer.WriteBytesFull(payload);
}

void ObjectSpawnSceneMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    sceneId = reader.ReadSceneId();
    position = reader.ReadVector3();
    payload = reader.ReadBytesAndSize();
}

void ObjectSpawnFinishedMessage::Serialize(NetworkWriter& writer) const
{
    writer.WritePackedUInt32(state);
}

void ObjectSpawnFinishedMessage::Deserialize(NetworkReader& reader)
{
    state = reader.ReadPackedUInt32();
}

void ObjectDestroyMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
}

void ObjectDestroyMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
}

void OwnerMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    WriteSlot(writer, playerControllerId);
}

void OwnerMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    playerControllerId = ReadSlot(reader);
}

void ClientAuthorityMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    writer.Write(authority);
}

void ClientAuthorityMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    authority = reader.ReadBoolean();
}

void OverrideTransformMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    // A payload over 65,535 bytes writes nothing and marks the writer. The two fields below are
    // still appended, so the mark is what tells that the body is unusable.
    writer.WriteBytesFull(payload);
    writer.Write(flag);
    writer.WritePackedUInt32(static_cast<uint32_t>(number));
}

void OverrideTransformMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    payload = reader.ReadBytesAndSize();
    flag = reader.ReadBoolean();
    number = static_cast<int32_t>(reader.ReadPackedUInt32());
}

void AnimationMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    // Packing helps only small values: a hash that is negative or above 16,777,215 takes five
    // bytes instead of four.
    writer.WritePackedUInt32(static_cast<uint32_t>(stateHash));
    writer.Write(normalizedTime);
    writer.WriteBytesAndSize(parameters, SizeOf(parameters));
}

void AnimationMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    stateHash = static_cast<int32_t>(reader.ReadPackedUInt32());
    normalizedTime = reader.ReadSingle();
    parameters = reader.ReadBytesAndSize();
}

void AnimationParametersMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    // The count is the array's own length, so the whole array is sent; a null one goes out as a
    // count of 0.
    writer.WriteBytesAndSize(parameters, SizeOf(parameters));
}

void AnimationParametersMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    parameters = reader.ReadBytesAndSize();
}

void AnimationTriggerMessage::Serialize(NetworkWriter& writer) const
{
    writer.Write(netId);
    writer.WritePackedUInt32(static_cast<uint32_t>(hash));
}

void AnimationTriggerMessage::Deserialize(NetworkReader& reader)
{
    netId = reader.ReadNetworkId();
    hash = static_cast<int32_t>(reader.ReadPackedUInt32());
}

void LobbyReadyToBeginMessage::Serialize(NetworkWriter& writer) const
{
    // The field's declared type picks the Write overload, so widening slotId would change the wire
    // without a compile error, while Deserialize still read one byte.
    writer.Write(slotId);
    writer.Write(readyState);
}

void LobbyReadyToBeginMessage::Deserialize(NetworkReader& reader)
{
    slotId = reader.ReadByte();
    readyState = reader.ReadBoolean();
}

void PeerAuthorityMessage::Serialize(NetworkWriter& writer) const
{
    writer.WritePackedUInt32(static_cast<uint32_t>(connectionId));
    writer.Write(netId);
    writer.Write(authorityState);
}

void PeerAuthorityMessage::Deserialize(NetworkReader& reader)
{
    connectionId = static_cast<int32_t>(reader.ReadPackedUInt32());
    netId = reader.ReadNetworkId();
    authorityState = reader.ReadBoolean();
}

void PeerInfoMessage::Serialize(NetworkWriter& writer) const
{
    writer.WritePackedUInt32(static_cast<uint32_t>(connectionId));
    writer.Write(std::string_view(address));
    writer.WritePackedUInt32(static_cast<uint32_t>(port));
    writer.Write(isHost);
    writer.Write(isYou);
    // An absent list and an empty one look the same on the wire.
    if (!playerIds.has_value())
    {
        writer.WritePackedUInt32(0);
        return;
    }
    writer.WritePackedUInt32(static_cast<uint32_t>(playerIds->size()));
    for (const PeerInfoPlayer& player : *playerIds)
    {
        writer.Write(player.netId);
        WriteSlot(writer, player.playerControllerId);
    }
}

void PeerInfoMessage::Deserialize(NetworkReader& reader)
{
    connectionId = static_cast<int32_t>(reader.ReadPackedUInt32());
    address = reader.ReadString();
    port = static_cast<int32_t>(reader.ReadPackedUInt32());
    isHost = reader.ReadBoolean();
    isYou = reader.ReadBoolean();
    const uint32_t count = reader.ReadPackedUInt32();
    // playerIds is left as it was, so an empty list sent to a message that has none arrives as
    // absent.
    if (count == 0)
        return;
    CheckCount(reader, count, kLeastPlayerBytes, "PeerInfoMessage players");
    std::vector<PeerInfoPlayer> players;
    players.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        PeerInfoPlayer player;
        player.netId = reader.ReadNetworkId();
        player.playerControllerId = ReadSlot(reader);
        players.push_back(player);
    }
    // Assigned only after every player is read. If a read raises, playerIds keeps its former
    // value, although the fields above have already been replaced.
    playerIds = std::move(players);
}

// The player list is left out of the text.
std::string PeerInfoMessage::ToString() const
{
    return "PeerInfo conn:" + std::to_string(connectionId) + " addr:" + address + ":" + std::to_string(port) +
           " host:" + (isHost ? "True" : "False") + " isYou:" + (isYou ? "True" : "False");
}

void PeerListMessage::Serialize(NetworkWriter& writer) const
{
    writer.WritePackedUInt32(static_cast<uint32_t>(oldServerConnectionId));
    SerializePeers(writer);
}

void PeerListMessage::SerializePeers(NetworkWriter& writer) const
{
    // When called from Serialize, the old connection id is already in the writer by the time this
    // raises.
    if (!peers.has_value())
        RaiseAbsent();
    if (!WriteEntryCount(writer, peers->size(), "PeerListMessage peers"))
        return;
    // Entries have no length prefix of their own; a reader finds the next peer only by decoding
    // the one before it in full.
    for (const PeerInfoMessage& peer : *peers)
        peer.Serialize(writer);
}

void PeerListMessage::Deserialize(NetworkReader& reader)
{
    oldServerConnectionId = static_cast<int32_t>(reader.ReadPackedUInt32());
    // A fixed 16-bit count, unlike the packed player count inside each peer.
    const uint16_t count = reader.ReadUInt16();
    CheckCount(reader, count, kLeastPeerBytes, "PeerListMessage peers");
    // Filled in place, so the peers read before a short body keep what they read.
    peers.emplace(count);
    for (PeerInfoMessage& peer : *peers)
        peer.Deserialize(reader);
}

void ReconnectMessage::Serialize(NetworkWriter& writer) const
{
    writer.WritePackedUInt32(static_cast<uint32_t>(oldConnectionId));
    // The slot comes before the net id here, the reverse of OwnerMessage.
    WriteSlot(writer, playerControllerId);
    writer.Write(netId);
    writer.WriteBytesAndSize(extraMessageBytes, extraMessageSize);
}

void ReconnectMessage::Deserialize(NetworkReader& reader)
{
    oldConnectionId = static_cast<int32_t>(reader.ReadPackedUInt32());
    playerControllerId = ReadSlot(reader);
    netId = reader.ReadNetworkId();
    extraMessageBytes = reader.ReadBytesAndSize();
    extraMessageSize = SizeOf(extraMessageBytes);
}

void CRCMessage::Serialize(NetworkWriter& writer) const
{
    if (!scripts.has_value())
        RaiseAbsent();
    if (!WriteEntryCount(writer, scripts->size(), "CRCMessage scripts"))
        return;
    for (const CRCMessageEntry& entry : *scripts)
    {
        // A name over the string limit raises in the middle of the list, after the count and the
        // earlier entries have been written.
        writer.Write(std::string_view(entry.name));
        writer.Write(entry.channel);
    }
}

void CRCMessage::Deserialize(NetworkReader& reader)
{
    const uint16_t count = reader.ReadUInt16();
    // Must come before emplace: a count of 100 needs at least 300 bytes left, or no entries are
    // created.
    CheckCount(reader, count, kLeastCRCEntryBytes, "CRCMessage scripts");
    // Replaces any earlier list. If a later read raises, the list keeps its full count, with the
    // unread entries still at their defaults.
    scripts.emplace(count);
    for (CRCMessageEntry& entry : *scripts)
    {
        entry.name = reader.ReadString();
        entry.channel = reader.ReadByte();
    }
}
} // namespace OrvaneEngine::Networking::NetworkSystem
