#pragma once
// The library's built-in message payloads. Each writes and reads its fields in one order with the
// writer's encodings and checks nothing of its own beyond what the reader checks: a short body
// raises the index-out-of-range error, and the fields read so far keep their new values. Counts
// of entries are checked against the bytes left (each entry's least size) before anything is
// allocated. A byte-array field of size 0 reads back as null; the size fields that go with an
// array are set from the array read, never from the wire.
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/messages/NetBuffer.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace OrvaneEngine::Networking::NetworkSystem
{
// Any id whose body is empty.
class EmptyMessage : public MessageBase
{
};

class ReadyMessage : public EmptyMessage
{
};

class NotReadyMessage : public EmptyMessage
{
};

class StringMessage : public MessageBase
{
public:
    StringMessage() = default;
    explicit StringMessage(std::string v) : value(std::move(v)) {}
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    std::string value;
};

class IntegerMessage : public MessageBase
{
public:
    IntegerMessage() = default;
    explicit IntegerMessage(int32_t v) : value(v) {}
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    int32_t value = 0;
};

// Only the low 16 bits of the code travel.
class ErrorMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    int32_t errorCode = 0;
};

class AddPlayerMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    int16_t playerControllerId = 0;
    int32_t extraMessageSize = 0;
    ByteArray extraMessageBytes;
};

class RemovePlayerMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    int16_t playerControllerId = 0;
};

class ObjectSpawnMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    NetworkHash128 assetId;
    Vector3 position;
    ByteArray payload;
};

class ObjectSpawnSceneMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    NetworkSceneId sceneId;
    Vector3 position;
    ByteArray payload;
};

// Sent twice around the spawning of every object for a client that became ready: 0, then 1.
class ObjectSpawnFinishedMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    uint32_t state = 0;
};

class ObjectDestroyMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
};

class OwnerMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    int16_t playerControllerId = 0;
};

class ClientAuthorityMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    bool authority = false;
};

// Declared and readable, but carried by no id.
class OverrideTransformMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    ByteArray payload;
    bool flag = false;
    int32_t number = 0;
};

class AnimationMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    int32_t stateHash = 0;
    float normalizedTime = 0.0f;
    ByteArray parameters;
};

class AnimationParametersMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    ByteArray parameters;
};

class AnimationTriggerMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    NetworkInstanceId netId;
    int32_t hash = 0;
};

class LobbyReadyToBeginMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    uint8_t slotId = 0;
    bool readyState = false;
};

class PeerAuthorityMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    int32_t connectionId = 0;
    NetworkInstanceId netId;
    bool authorityState = false;
};

struct PeerInfoPlayer
{
    NetworkInstanceId netId;
    int16_t playerControllerId = 0;
};

class PeerInfoMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    // A count of 0 leaves playerIds as it was; a positive count replaces it once every entry
    // has been read.
    void Deserialize(NetworkReader& reader) override;
    std::string ToString() const;

    int32_t connectionId = 0;
    std::string address;
    int32_t port = 0;
    bool isHost = false;
    bool isYou = false;
    std::optional<std::vector<PeerInfoPlayer>> playerIds;
};

// The peers of a session, sent to every client for host migration.
class PeerListMessage : public MessageBase
{
public:
    // Absent peers raise the null-reference error.
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;
    // What follows oldServerConnectionId on the wire: the count and the peers. The same for every
    // receiver of one list, so a sender to many may write it once.
    void SerializePeers(NetworkWriter& writer) const;

    std::optional<std::vector<PeerInfoMessage>> peers;
    int32_t oldServerConnectionId = 0;
};

class ReconnectMessage : public MessageBase
{
public:
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    int32_t oldConnectionId = 0;
    int16_t playerControllerId = 0;
    NetworkInstanceId netId;
    int32_t extraMessageSize = 0;
    ByteArray extraMessageBytes;
};

struct CRCMessageEntry
{
    std::string name;
    uint8_t channel = 0;
};

// The script classes with their channels, for the client's check of the server's scripts.
class CRCMessage : public MessageBase
{
public:
    // Absent scripts raise the null-reference error.
    void Serialize(NetworkWriter& writer) const override;
    void Deserialize(NetworkReader& reader) override;

    std::optional<std::vector<CRCMessageEntry>> scripts;
};
} // namespace OrvaneEngine::Networking::NetworkSystem
