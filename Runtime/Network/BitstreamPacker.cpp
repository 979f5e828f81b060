/*
 * Writes or reads values on a bit stream, optionally as differences from a baseline buffer. In
 * delta mode the old value is taken from the baseline at m_ReadPos, a flag bit and, if needed, the
 * new value go over the stream, and the result is stored in the new state at m_WritePos. Both ends
 * must make the same calls in the same order, since neither the buffers nor the stream hold types
 * or names. A failed read of a number, a bit or a raw block clears m_Ok, which then stays cleared
 * while later calls still run.
 */
#include "Runtime/Network/BitstreamPacker.h"

#include "Platform/Transport/BitStream.h"
#include "Platform/Transport/StringCompressor.h"

#include <cmath>
#include <cstring>

BitstreamPacker::BitstreamPacker(PeerKit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                                 int previousSize, bool reading)
    : m_Stream(stream), m_Previous(previous),
      m_PreviousSize(previous != nullptr && previousSize > 0 ? previousSize : 0), m_NewState(newState),
      m_Reading(reading)
{
}

BitstreamPacker::BitstreamPacker(PeerKit::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}

// ---- The state buffers ----

void BitstreamPacker::ReadPackBytes(void* out, size_t size)
{
    // Inside the baseline (the common case of every state pass) the bytes are copied at once.
    if (m_ReadPos >= 0 && static_cast<int64_t>(m_ReadPos) + static_cast<int64_t>(size) <= m_PreviousSize)
    {
        // An empty baseline may have a null m_Previous, and memcpy must not be given a null
        // pointer even for 0 bytes.
        if (size != 0)
            std::memcpy(out, m_Previous + m_ReadPos, size);
        m_ReadPos += static_cast<int>(size);
        return;
    }
    // Beyond the baseline every byte reads as 0, so both ends agree on what was never sent.
    uint8_t* bytes = static_cast<uint8_t*>(out);
    // With a baseline of 6 bytes and 4 bytes wanted at position 4, bytes 4 and 5 are copied and
    // the other two become 0.
    for (size_t i = 0; i < size; ++i)
    {
        const int64_t at = static_cast<int64_t>(m_ReadPos) + static_cast<int64_t>(i);
        bytes[i] = at < m_PreviousSize ? m_Previous[at] : 0;
    }
    m_ReadPos += static_cast<int>(size);
}

void BitstreamPacker::WritePackBytes(const void* in, size_t size)
{
    if (m_NewState == nullptr)
        return;
    // Bytes already in the buffer are overwritten in place, and it grows only when the write runs
    // past its end; TrimNewState removes what is left over.
    const size_t end = static_cast<size_t>(m_WritePos) + size;
    if (m_NewState->size() < end)
        m_NewState->resize(end);
    if (size != 0)
        std::memcpy(m_NewState->data() + m_WritePos, in, size);
    m_WritePos = static_cast<int>(end);
}

// The fixed-size values take the common case, inside both buffers, with a copy of known size.
template<class T>
T BitstreamPacker::ReadPackState()
{
    T value{};
    if (m_ReadPos >= 0 && static_cast<int64_t>(m_ReadPos) + static_cast<int64_t>(sizeof(T)) <= m_PreviousSize)
    {
        std::memcpy(&value, m_Previous + m_ReadPos, sizeof(T));
        m_ReadPos += static_cast<int>(sizeof(T));
        return value;
    }
    ReadPackBytes(&value, sizeof(T));
    return value;
}

template<>
NetworkViewID BitstreamPacker::ReadPackState<NetworkViewID>()
{
    // A view ID is kept as three 32-bit fields, 12 bytes: level prefix, ID value, type. The order
    // must match WritePackState. A type other than kSceneID is restored as an allocated ID.
    uint32_t fields[3];
    ReadPackBytes(fields, sizeof(fields));
    NetworkViewID id;
    if (fields[2] == NetworkViewID::kSceneID)
        id.SetSceneID(fields[1]);
    else
        id.SetAllocatedID(fields[1]);
    id.ReplaceLevelPrefix(fields[0]);
    return id;
}

template<class T>
void BitstreamPacker::WritePackState(const T& value)
{
    if (m_NewState != nullptr && static_cast<size_t>(m_WritePos) + sizeof(T) <= m_NewState->size())
    {
        std::memcpy(m_NewState->data() + m_WritePos, &value, sizeof(T));
        m_WritePos += static_cast<int>(sizeof(T));
        return;
    }
    WritePackBytes(&value, sizeof(T));
}

template<>
void BitstreamPacker::WritePackState<NetworkViewID>(const NetworkViewID& id)
{
    const uint32_t fields[3] = {id.GetLevelPrefix(), id.GetIDValue(), id.GetType()};
    WritePackBytes(fields, sizeof(fields));
}

std::string BitstreamPacker::ReadPackString()
{
    const uint32_t length = ReadPackState<uint32_t>();
    const int64_t left = static_cast<int64_t>(m_PreviousSize) - m_ReadPos;
    // A length beyond the baseline cannot be ours; it reads as the empty string.
    if (length == 0 || left < static_cast<int64_t>(length))
    {
        // Moving to the end makes the reads that follow return zeros instead of taking the rest of
        // a broken string for values. With 2 bytes left and a length of 5, m_ReadPos goes to
        // m_PreviousSize.
        if (left > 0 && length != 0)
            m_ReadPos = m_PreviousSize;
        return std::string();
    }
    std::string value(reinterpret_cast<const char*>(m_Previous + m_ReadPos), length);
    m_ReadPos += static_cast<int>(length);
    return value;
}

void BitstreamPacker::WritePackString(const std::string& value)
{
    WritePackState(static_cast<uint32_t>(value.size()));
    WritePackBytes(value.data(), value.size());
}

void BitstreamPacker::TrimNewState()
{
    if (m_NewState != nullptr && m_NewState->size() > static_cast<size_t>(m_WritePos))
        m_NewState->resize(static_cast<size_t>(m_WritePos));
}

// ---- Values ----

namespace
{
// The wire forms of the flagged values: numbers in network order, view IDs compact. A failed
// read leaves the value as it was.
template<class T>
bool ReadWire(PeerKit::BitStream& stream, T& value)
{
    return stream.Read(value);
}

bool ReadWire(PeerKit::BitStream& stream, NetworkViewID& value)
{
    NetworkViewID read;
    if (!read.Read(stream))
        return false;
    value = read;
    return true;
}

template<class T>
void WriteWire(PeerKit::BitStream& stream, const T& value)
{
    stream.Write(value);
}

void WriteWire(PeerKit::BitStream& stream, const NetworkViewID& value)
{
    value.Write(stream);
}
} // namespace

template<class T>
void BitstreamPacker::SerializeNumber(T& value)
{
    if (m_Reading)
    {
        if (m_NewState == nullptr)
        {
            if (!ReadWire(m_Stream, value))
                m_Ok = false;
            return;
        }
        // The baseline value is taken even when a new one follows on the stream, because m_ReadPos
        // must move past it for the next call to find its own value.
        const T previous = ReadPackState<T>();
        bool flag = false;
        if (!m_Stream.ReadBit(flag))
        {
            m_Ok = false;
            value = previous;
        }
        else if (!flag)
            value = previous;
        else if (!ReadWire(m_Stream, value))
        {
            m_Ok = false;
            value = previous;
        }
        // Stored after a failed read too, so that m_WritePos stays in step for the values that
        // follow.
        WritePackState(value);
        return;
    }
    if (m_NewState == nullptr)
    {
        // Without a baseline nothing can be compared, so no flag bit is sent and the value counts
        // as changed.
        WriteWire(m_Stream, value);
        m_Changed = true;
        return;
    }
    const T previous = ReadPackState<T>();
    if (value == previous)
    {
        m_Stream.Write0();
        WritePackState(previous);
        return;
    }
    m_Stream.Write1();
    WriteWire(m_Stream, value);
    WritePackState(value);
    m_Changed = true;
}

void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    // Only a delta writer needs maxDelta. A reader follows the flag bit, and without a new state
    // the value is sent however little it moved.
    if (m_Reading || m_NewState == nullptr)
    {
        SerializeNumber(value);
        return;
    }
    const float previous = ReadPackState<float>();
    const float difference = std::fabs(value - previous);
    // A NaN difference compares false and so counts as changed.
    if (difference <= maxDelta)
    {
        m_Stream.Write0();
        // The baseline value is kept, not the current one, because that is what the receiver still
        // has. Small steps therefore add up: with maxDelta 0.1 and a baseline of 1.0, 1.08 is not
        // sent, but a later 1.16 is, as it differs from 1.0 by 0.16.
        WritePackState(previous);
        return;
    }
    m_Stream.Write1();
    m_Stream.Write(value);
    WritePackState(value);
    m_Changed = true;
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    // Each component has its own flag and threshold, so in delta mode an unmoved vector costs
    // three bits and a move along one axis sends one float.
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(bool& value)
{
    if (m_NewState == nullptr)
    {
        if (m_Reading)
        {
            if (!m_Stream.ReadBit(value))
                m_Ok = false;
            return;
        }
        if (value)
            m_Stream.Write1();
        else
            m_Stream.Write0();
        m_Changed = true;
        return;
    }
    // The bit on the stream is the value itself, as a flag would save nothing on a single bit. The
    // baseline byte serves to set m_Changed when writing and to keep m_ReadPos in step.
    const uint8_t previous = ReadPackState<uint8_t>();
    if (m_Reading)
    {
        if (!m_Stream.ReadBit(value))
            m_Ok = false;
        WritePackState(static_cast<uint8_t>(value ? 1 : 0));
        return;
    }
    if (value)
        m_Stream.Write1();
    else
        m_Stream.Write0();
    if (!(value == (previous != 0)))
        m_Changed = true;
    WritePackState(static_cast<uint8_t>(value ? 1 : 0));
}

void BitstreamPacker::Serialize(uint8_t& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(short& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(uint32_t& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(NetworkViewID& value)
{
    SerializeNumber(value);
}

void BitstreamPacker::Serialize(std::string& value)
{
    PeerKit::StringCompressor& compressor = *PeerKit::StringCompressor::Instance();
    if (m_Reading)
    {
        if (m_NewState == nullptr)
        {
            // A string that does not decode reads as empty.
            if (!compressor.DecodeString(value, kMaxStringCharacters, &m_Stream))
                value.clear();
            return;
        }
        std::string previous = ReadPackString();
        bool flag = false;
        std::string decoded;
        if (!m_Stream.ReadBit(flag))
        {
            m_Ok = false;
            value = std::move(previous);
        }
        else if (flag && compressor.DecodeString(decoded, kMaxStringCharacters, &m_Stream))
            value = std::move(decoded);
        else
            value = std::move(previous);
        // Strings change length, which is why reading and writing keep separate positions. With
        // the 4-byte length in front, going from "hello" to "hi" moves m_ReadPos by 9 bytes and
        // m_WritePos by 6.
        WritePackString(value);
        return;
    }
    if (m_NewState == nullptr)
    {
        compressor.EncodeString(value, kMaxStringCharacters, &m_Stream);
        m_Changed = true;
        return;
    }
    const std::string previous = ReadPackString();
    if (value == previous)
        m_Stream.Write0();
    else
    {
        m_Stream.Write1();
        compressor.EncodeString(value, kMaxStringCharacters, &m_Stream);
        m_Changed = true;
    }
    WritePackString(value);
}

void BitstreamPacker::Serialize(char* data, int length)
{
    // The length is not sent, so both ends must know it beforehand; zero or less leaves the stream
    // and m_Changed untouched.
    if (length <= 0)
        return;
    if (m_Reading)
    {
        if (!m_Stream.Read(data, static_cast<size_t>(length)))
            m_Ok = false;
        return;
    }
    m_Stream.Write(data, static_cast<size_t>(length));
    m_Changed = true;
}
