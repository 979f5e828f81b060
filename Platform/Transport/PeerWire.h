#pragma once
// The kit's datagrams. Every datagram starts with its kind; every field after it is in network
// byte order. Decoders check each count and length against the bytes left and refuse the
// datagram (false) at the first that does not fit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PeerKit
{
namespace Wire
{
enum Kind : uint8_t
{
    kConnectRequest = 0xC1,  // guid, requester nonce, password; padded to an accept's size
    kConnectAccept = 0xC2,   // guid, requester nonce, acceptor nonce, requester address as seen
    kConnectRefuse = 0xC3,   // requester nonce, reason (a message identifier)
    kConnectConfirm = 0xC4,  // acceptor nonce: the requester really is at its address
    kData = 0xC5,            // nonce, acknowledgements, messages
    kDisconnect = 0xC6,      // nonce
    kConnectedPing = 0xC7,   // nonce, sender's time
    kConnectedPong = 0xC8,   // nonce, the ping's time
    kUnconnectedPing = 0xC9, // time, only-if-accepting flag; padded to a pong's size
    kUnconnectedPong = 0xCA, // the ping's time, guid
    kDisconnectAck = 0xCB,   // nonce: the notice arrived, the closer may forget the connection
};

constexpr size_t kMaxDatagram = 1400;
constexpr unsigned kChannelCount = 32;
constexpr size_t kMaxPassword = 255;
constexpr size_t kAcceptSize = 1 + 8 + 4 + 4 + 4 + 2;
constexpr size_t kPongSize = 1 + 8 + 8;
constexpr size_t kDataHeaderSize = 1 + 4 + 1 + 8 + 2; // with acknowledgements
// A message's header at its largest: flags, channel, reliable number, order, split fields, length.
constexpr size_t kMessageHeaderMax = 1 + 1 + 4 + 4 + 6 + 2;
constexpr size_t kMessageHeaderMin = 1 + 1 + 2;
// The largest payload one message of a datagram carries; longer messages are split.
constexpr size_t kMaxChunk = kMaxDatagram - kDataHeaderSize - kMessageHeaderMax;

// Big-endian writing into a growing buffer.
class Writer
{
public:
    explicit Writer(std::vector<uint8_t>& out) : m_Out(out) {}
    void U8(uint8_t v) { m_Out.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void Bytes(const void* data, size_t length);
    void PadTo(size_t size);

private:
    std::vector<uint8_t>& m_Out;
};

// Big-endian reading, each read checked against the bytes left.
class Reader
{
public:
    Reader(const uint8_t* data, size_t length) : m_Data(data), m_Left(length) {}
    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool U64(uint64_t& v);
    // Points into the datagram; valid while it is.
    bool Bytes(const uint8_t*& data, size_t length);
    size_t Left() const { return m_Left; }

private:
    const uint8_t* m_Data;
    size_t m_Left;
};

struct ConnectRequest
{
    uint64_t guid = 0;
    uint32_t nonce = 0;
    std::string password;
};
struct ConnectAccept
{
    uint64_t guid = 0;
    uint32_t requesterNonce = 0;
    uint32_t acceptorNonce = 0;
    uint32_t seenAddress = 0; // as stored in a SystemAddress
    uint16_t seenPort = 0;
};
struct ConnectRefuse
{
    uint32_t requesterNonce = 0;
    uint8_t reason = 0;
};

void WriteConnectRequest(const ConnectRequest& request, std::vector<uint8_t>& out);
bool ReadConnectRequest(const uint8_t* data, size_t length, ConnectRequest& request);
void WriteConnectAccept(const ConnectAccept& accept, std::vector<uint8_t>& out);
bool ReadConnectAccept(const uint8_t* data, size_t length, ConnectAccept& accept);
void WriteConnectRefuse(const ConnectRefuse& refuse, std::vector<uint8_t>& out);
bool ReadConnectRefuse(const uint8_t* data, size_t length, ConnectRefuse& refuse);
// Confirm and disconnect: the kind and a nonce.
void WriteNonceOnly(Kind kind, uint32_t nonce, std::vector<uint8_t>& out);
bool ReadNonceOnly(const uint8_t* data, size_t length, uint32_t& nonce);
// Connected ping and pong: the kind, a nonce and a time.
void WriteTimed(Kind kind, uint32_t nonce, uint64_t time, std::vector<uint8_t>& out);
bool ReadTimed(const uint8_t* data, size_t length, uint32_t& nonce, uint64_t& time);
void WriteUnconnectedPing(uint64_t time, bool onlyIfAccepting, std::vector<uint8_t>& out);
bool ReadUnconnectedPing(const uint8_t* data, size_t length, uint64_t& time, bool& onlyIfAccepting);
void WriteUnconnectedPong(uint64_t time, uint64_t guid, std::vector<uint8_t>& out);
bool ReadUnconnectedPong(const uint8_t* data, size_t length, uint64_t& time, uint64_t& guid);

// ---- Data datagrams ----

struct Acknowledgement
{
    // Every reliable number below this one arrived.
    uint32_t cumulative = 0;
    // Bit i: number cumulative + 1 + i arrived.
    uint32_t bitmap = 0;
};

struct Message
{
    uint8_t reliability = 0; // PacketReliability
    uint8_t channel = 0;
    uint32_t reliableNumber = 0; // reliable kinds
    uint32_t order = 0;          // ordering or sequencing index
    bool split = false;
    uint16_t splitId = 0;
    uint16_t splitIndex = 0;
    uint16_t splitCount = 0;
    const uint8_t* data = nullptr; // into the datagram
    uint16_t length = 0;
};

bool IsReliable(uint8_t reliability);
bool IsOrderedOrSequenced(uint8_t reliability);
// The bytes a message takes in a datagram.
size_t MessageSize(const Message& message);

void BeginData(uint32_t nonce, const Acknowledgement* ack, std::vector<uint8_t>& out);
void AppendMessage(const Message& message, std::vector<uint8_t>& out);
// Sets the message count of a datagram begun with BeginData.
void FinishData(uint16_t count, bool hasAck, std::vector<uint8_t>& out);

struct DataDatagram
{
    uint32_t nonce = 0;
    bool hasAck = false;
    Acknowledgement ack;
    std::vector<Message> messages;
};
bool ReadData(const uint8_t* data, size_t length, DataDatagram& datagram);
} // namespace Wire
} // namespace PeerKit
