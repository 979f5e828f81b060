#pragma once
// MessageBase: the base of every message payload. A message writes its fields in Serialize and
// reads them back in Deserialize, in the same order; the base writes and reads nothing.
namespace OrvaneEngine::Networking
{
class NetworkWriter;
class NetworkReader;

class MessageBase
{
public:
    MessageBase() = default;
    MessageBase(const MessageBase&) = default;
    MessageBase& operator=(const MessageBase&) = default;
    virtual ~MessageBase() = default;

    virtual void Serialize(NetworkWriter& writer) const {}
    virtual void Deserialize(NetworkReader& reader) {}
};
} // namespace OrvaneEngine::Networking
