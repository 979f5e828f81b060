/*
 * Turns the values of the kit's datagrams into bytes and back. Encoders append to the caller's
 * buffer through a Writer, and all but AppendMessage and FinishData clear it first. Decoders walk
 * the bytes with a Reader and hand results over only once every read has succeeded, so a refused
 * datagram leaves the caller's outputs as they were. A data datagram takes three steps on one
 * buffer: BeginData, AppendMessage for each message, then FinishData with their number.
 */
#include "Platform/Transport/PeerWire.h"

#include <cstring>

namespace PeerKit
{
namespace Wire
{
void Writer::U16(uint16_t v)
{
    // High byte first: 0x1234 goes out as 0x12, 0x34. The wider writers split their value in
    // halves and end up here, so this order decides theirs too.
    U8(static_cast<uint8_t>(v >> 8));
    U8(static_cast<uint8_t>(v));
}
void Writer::U32(uint32_t v)
{
    U16(static_cast<uint16_t>(v >> 16));
    U16(static_cast<uint16_t>(v));
}
void Writer::U64(uint64_t v)
{
    U32(static_cast<uint32_t>(v >> 32));
    U32(static_cast<uint32_t>(v));
}
void Writer::Bytes(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_Out.insert(m_Out.end(), bytes, bytes + length);
}
void Writer::PadTo(size_t size)
{
    // Only ever grows the buffer; one that is already longer keeps its bytes.
    if (m_Out.size() < size)
        m_Out.resize(size, 0);
}

bool Reader::U8(uint8_t& v)
{
    if (m_Left < 1)
        return false;
    v = *m_Data++;
    --m_Left;
    return true;
}
bool Reader::U16(uint16_t& v)
{
    uint8_t a, b;
    // The whole width is tested before the first byte is taken, so a failed read consumes nothing
    // and leaves v alone. The wider readers do the same.
    if (m_Left < 2 || !U8(a) || !U8(b))
        return false;
    v = static_cast<uint16_t>((a << 8) | b);
    return true;
}
bool Reader::U32(uint32_t& v)
{
    uint16_t a, b;
    if (m_Left < 4 || !U16(a) || !U16(b))
        return false;
    v = (static_cast<uint32_t>(a) << 16) | b;
    return true;
}
bool Reader::U64(uint64_t& v)
{
    uint32_t a, b;
    if (m_Left < 8 || !U32(a) || !U32(b))
        return false;
    v = (static_cast<uint64_t>(a) << 32) | b;
    return true;
}
bool Reader::Bytes(const uint8_t*& data, size_t length)
{
    // Compared with the bytes left rather than by advancing the pointer, so a huge length cannot
    // run past the end.
    if (length > m_Left)
        return false;
    data = m_Data;
    m_Data += length;
    m_Left -= length;
    return true;
}

namespace
{
bool Expect(Reader& reader, Kind kind)
{
    // Takes the kind byte even when it does not match, so a decoder has to give up after a false.
    uint8_t got = 0;
    return reader.U8(got) && got == kind;
}
} // namespace

void WriteConnectRequest(const ConnectRequest& request, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kConnectRequest);
    w.U64(request.guid);
    w.U32(request.nonce);
    // The length travels in one byte, so a longer password is cut to its first 255 bytes.
    const size_t length = request.password.size() < kMaxPassword ? request.password.size() : kMaxPassword;
    w.U8(static_cast<uint8_t>(length));
    w.Bytes(request.password.data(), length);
    // As large as the answer, so that a forged source gains nothing by asking.
    w.PadTo(kAcceptSize);
}

bool ReadConnectRequest(const uint8_t* data, size_t length, ConnectRequest& request)
{
    // The fixed fields take 14 bytes and an accept 23, so a 3-byte password is followed by 6
    // zeros. Anything shorter than 23 was not padded and is refused; bytes after the password are
    // ignored, since they may be padding.
    if (length < kAcceptSize)
        return false;
    Reader r(data, length);
    uint8_t passwordLength = 0;
    const uint8_t* password = nullptr;
    ConnectRequest read;
    if (!Expect(r, kConnectRequest) || !r.U64(read.guid) || !r.U32(read.nonce) || !r.U8(passwordLength) ||
        !r.Bytes(password, passwordLength))
        return false;
    // Copied by length, so the password may hold zero bytes and outlives the datagram.
    read.password.assign(reinterpret_cast<const char*>(password), passwordLength);
    request = std::move(read);
    return true;
}

void WriteConnectAccept(const ConnectAccept& accept, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kConnectAccept);
    w.U64(accept.guid);
    w.U32(accept.requesterNonce);
    w.U32(accept.acceptorNonce);
    w.Bytes(&accept.seenAddress, 4); // kept in the byte order it is stored in
    w.U16(accept.seenPort);
}

bool ReadConnectAccept(const uint8_t* data, size_t length, ConnectAccept& accept)
{
    Reader r(data, length);
    ConnectAccept read;
    const uint8_t* address = nullptr;
    if (!Expect(r, kConnectAccept) || !r.U64(read.guid) || !r.U32(read.requesterNonce) || !r.U32(read.acceptorNonce) ||
        !r.Bytes(address, 4) || !r.U16(read.seenPort))
        return false;
    // Copied as raw bytes to match the writer; reading it with U32 would swap the address on a
    // little-endian machine.
    std::memcpy(&read.seenAddress, address, 4);
    accept = read;
    return true;
}

void WriteConnectRefuse(const ConnectRefuse& refuse, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kConnectRefuse);
    w.U32(refuse.requesterNonce);
    w.U8(refuse.reason);
}

bool ReadConnectRefuse(const uint8_t* data, size_t length, ConnectRefuse& refuse)
{
    Reader r(data, length);
    ConnectRefuse read;
    if (!Expect(r, kConnectRefuse) || !r.U32(read.requesterNonce) || !r.U8(read.reason))
        return false;
    refuse = read;
    return true;
}

void WriteNonceOnly(Kind kind, uint32_t nonce, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kind);
    w.U32(nonce);
}

bool ReadNonceOnly(const uint8_t* data, size_t length, uint32_t& nonce)
{
    Reader r(data, length);
    uint8_t kind = 0;
    // The kind is read but not compared, because several kinds share this layout: the caller must
    // have looked at the first byte already.
    return r.U8(kind) && r.U32(nonce);
}

void WriteTimed(Kind kind, uint32_t nonce, uint64_t time, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kind);
    w.U32(nonce);
    w.U64(time);
}

bool ReadTimed(const uint8_t* data, size_t length, uint32_t& nonce, uint64_t& time)
{
    Reader r(data, length);
    uint8_t kind = 0;
    // Read into locals so that a datagram that ends inside the time does not change the caller's
    // nonce.
    uint32_t readNonce = 0;
    uint64_t readTime = 0;
    if (!r.U8(kind) || !r.U32(readNonce) || !r.U64(readTime))
        return false;
    nonce = readNonce;
    time = readTime;
    return true;
}

void WriteUnconnectedPing(uint64_t time, bool onlyIfAccepting, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kUnconnectedPing);
    w.U64(time);
    w.U8(onlyIfAccepting ? 1 : 0);
    // The fields take 10 bytes, so 7 zeros follow to reach the 17 of a pong; the decoder refuses a
    // shorter ping.
    w.PadTo(kPongSize);
}

bool ReadUnconnectedPing(const uint8_t* data, size_t length, uint64_t& time, bool& onlyIfAccepting)
{
    if (length < kPongSize)
        return false;
    Reader r(data, length);
    uint8_t flag = 0;
    uint64_t readTime = 0;
    if (!Expect(r, kUnconnectedPing) || !r.U64(readTime) || !r.U8(flag))
        return false;
    time = readTime;
    onlyIfAccepting = flag != 0;
    return true;
}

void WriteUnconnectedPong(uint64_t time, uint64_t guid, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kUnconnectedPong);
    w.U64(time);
    w.U64(guid);
}

bool ReadUnconnectedPong(const uint8_t* data, size_t length, uint64_t& time, uint64_t& guid)
{
    Reader r(data, length);
    uint64_t readTime = 0, readGuid = 0;
    if (!Expect(r, kUnconnectedPong) || !r.U64(readTime) || !r.U64(readGuid))
        return false;
    time = readTime;
    guid = readGuid;
    return true;
}

// ---- Data datagrams ----

bool IsReliable(uint8_t reliability)
{
    // The values are those of PacketReliability. Both tests decide which optional header fields
    // exist, so writer, reader and MessageSize agree only as long as they all ask here.
    return reliability == 2 || reliability == 3 || reliability == 4;
}

bool IsOrderedOrSequenced(uint8_t reliability)
{
    return reliability == 1 || reliability == 3 || reliability == 4;
}

size_t MessageSize(const Message& message)
{
    // Must match what AppendMessage writes. A split, reliable ordered message of 100 bytes takes 4
    // + 4 + 4 + 6 + 100 = 118.
    return kMessageHeaderMin + (IsReliable(message.reliability) ? 4 : 0) +
           (IsOrderedOrSequenced(message.reliability) ? 4 : 0) + (message.split ? 6 : 0) + message.length;
}

void BeginData(uint32_t nonce, const Acknowledgement* ack, std::vector<uint8_t>& out)
{
    out.clear();
    Writer w(out);
    w.U8(kData);
    w.U32(nonce);
    w.U8(ack != nullptr ? 1 : 0);
    if (ack != nullptr)
    {
        w.U32(ack->cumulative);
        w.U32(ack->bitmap);
    }
    // Holds the place of the count, which is known only after the messages have been appended.
    w.U16(0); // the count, set by FinishData
}

void AppendMessage(const Message& message, std::vector<uint8_t>& out)
{
    Writer w(out);
    // The top bit marks a split message and the low seven carry the reliability: 0x83 is a split
    // message of reliability 3.
    w.U8(static_cast<uint8_t>(message.reliability | (message.split ? 0x80 : 0)));
    w.U8(message.channel);
    if (IsReliable(message.reliability))
        w.U32(message.reliableNumber);
    if (IsOrderedOrSequenced(message.reliability))
        w.U32(message.order);
    if (message.split)
    {
        w.U16(message.splitId);
        w.U16(message.splitIndex);
        w.U16(message.splitCount);
    }
    w.U16(message.length);
    w.Bytes(message.data, message.length);
}

void FinishData(uint16_t count, bool hasAck, std::vector<uint8_t>& out)
{
    // Kind, nonce and flags take 6 bytes and the acknowledgement 8 more. hasAck must therefore
    // agree with what BeginData was given, or the count overwrites other bytes.
    const size_t at = hasAck ? 14 : 6;
    out[at] = static_cast<uint8_t>(count >> 8);
    out[at + 1] = static_cast<uint8_t>(count);
}

bool ReadData(const uint8_t* data, size_t length, DataDatagram& datagram)
{
    Reader r(data, length);
    uint8_t flags = 0;
    uint16_t count = 0;
    DataDatagram read;
    // Only the lowest flag has a meaning; a datagram with any other bit set is refused.
    if (!Expect(r, kData) || !r.U32(read.nonce) || !r.U8(flags) || (flags & ~1u) != 0)
        return false;
    read.hasAck = (flags & 1u) != 0;
    if (read.hasAck && (!r.U32(read.ack.cumulative) || !r.U32(read.ack.bitmap)))
        return false;
    // Each message needs at least 4 bytes, so with 10 left a count above 2 is refused. This also
    // bounds the reserve below by the datagram's real size.
    if (!r.U16(count) || count > r.Left() / kMessageHeaderMin)
        return false;
    read.messages.reserve(count);
    for (uint16_t i = 0; i < count; ++i)
    {
        Message m;
        uint8_t header = 0;
        if (!r.U8(header) || !r.U8(m.channel))
            return false;
        m.reliability = header & 0x7F;
        m.split = (header & 0x80) != 0;
        // Checked before the optional fields, as the reliability decides which of them follow.
        if (m.reliability > 4 || m.channel >= kChannelCount)
            return false;
        if (IsReliable(m.reliability) && !r.U32(m.reliableNumber))
            return false;
        if (IsOrderedOrSequenced(m.reliability) && !r.U32(m.order))
            return false;
        if (m.split)
        {
            // Only reliable messages are split: a lost piece must come again.
            if (!IsReliable(m.reliability) || !r.U16(m.splitId) || !r.U16(m.splitIndex) || !r.U16(m.splitCount) ||
                m.splitCount < 2 || m.splitIndex >= m.splitCount)
                return false;
        }
        // The payload is not copied: m.data points into the input, which must outlive the decoded
        // messages.
        if (!r.U16(m.length) || !r.Bytes(m.data, m.length))
            return false;
        read.messages.push_back(m);
    }
    // Data datagrams carry no padding, so leftover bytes mean that the count or a length was
    // wrong.
    if (r.Left() != 0)
        return false;
    datagram = std::move(read);
    return true;
}
} // namespace Wire
} // namespace PeerKit
