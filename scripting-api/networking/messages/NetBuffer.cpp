/*
 * Moves bytes in and out of a shared array through one position that reads and writes both
 * advance. Reads check the bytes left first; writes reserve their space first, and Grow swaps in a
 * larger array when the space is short. A pointer or span into the array therefore belongs to the
 * array of that moment and must not be used for the buffer's bytes after a later write has grown
 * it. FinishMessage comes last, once the body is written, because it derives the length from the
 * position.
 */
#include "scripting-api/networking/messages/NetBuffer.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "scripting-api/Debug.h"

#include <algorithm>
#include <cstring>

namespace OrvaneEngine::Networking
{
namespace
{
// Lets the constructor and Replace refuse a null array before it is stored, so the other methods
// can use m_Buffer without a test.
ByteArray Checked(ByteArray buffer)
{
    if (buffer == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return buffer;
}
} // namespace

NetBuffer::NetBuffer() : m_Buffer(MakeByteArray(kInitialSize)) {}

NetBuffer::NetBuffer(ByteArray buffer) : m_Buffer(Checked(std::move(buffer))) {}

void NetBuffer::FailReadByte()
{
    throw System::IndexOutOfRangeException("NetBuffer:ReadByte out of range:" + ToString());
}

void NetBuffer::FailShortRead()
{
    // Moved before the text is built, so the error reports a position equal to the size.
    m_Pos = Length();
    throw System::IndexOutOfRangeException("NetBuffer:ReadByte out of range:" + ToString());
}

std::span<const uint8_t> NetBuffer::ReadSpan(uint32_t count)
{
    // Summed in 64 bits: position 10 plus a count of 4294967295 would wrap to 9 in 32 bits and
    // pass. On failure the position stays where it was, unlike in FailShortRead.
    if (static_cast<uint64_t>(m_Pos) + count > Length())
        throw System::IndexOutOfRangeException("NetBuffer:ReadBytes out of range: (" + std::to_string(count) + ") " +
                                               ToString());
    const std::span<const uint8_t> bytes(m_Buffer->data() + m_Pos, count);
    m_Pos += count;
    return bytes;
}

void NetBuffer::ReadBytes(std::span<uint8_t> destination, uint32_t count)
{
    if (static_cast<uint64_t>(m_Pos) + count > Length())
        throw System::IndexOutOfRangeException("NetBuffer:ReadBytes out of range: (" + std::to_string(count) + ") " +
                                               ToString());
    // A short destination takes what fits and then fails, as an element-wise copy would.
    const uint32_t fits = std::min<uint32_t>(count, static_cast<uint32_t>(destination.size()));
    if (fits > 0)
        std::memcpy(destination.data(), m_Buffer->data() + m_Pos, fits);
    // Raised before the position moves: the destination may be partly filled, but the bytes still
    // count as unread.
    if (fits < count)
        throw System::IndexOutOfRangeException("NetBuffer:ReadBytes destination holds " +
                                               std::to_string(destination.size()) + " of " + std::to_string(count));
    m_Pos += count;
}

void NetBuffer::ReadChars(std::span<char16_t> destination, uint32_t count)
{
    if (static_cast<uint64_t>(m_Pos) + count > Length())
        throw System::IndexOutOfRangeException("NetBuffer:ReadChars out of range: (" + std::to_string(count) + ") " +
                                               ToString());
    const uint32_t fits = std::min<uint32_t>(count, static_cast<uint32_t>(destination.size()));
    const uint8_t* source = m_Buffer->data() + m_Pos;
    // One byte makes one character, with no decoding: 0xE9 becomes U+00E9.
    for (uint32_t i = 0; i < fits; ++i)
        destination[i] = static_cast<char16_t>(source[i]);
    if (fits < count)
        throw System::IndexOutOfRangeException("NetBuffer:ReadChars destination holds " +
                                               std::to_string(destination.size()) + " of " + std::to_string(count));
    m_Pos += count;
}

void NetBuffer::WriteByte(uint8_t value)
{
    *WriteReserve(1) = value;
}

void NetBuffer::WriteByte2(uint8_t value0, uint8_t value1)
{
    // One reservation for the whole value, so growth can't fall between its bytes. At position 62
    // of 64, 62 + 2 reaches the end and the array grows first.
    uint8_t* at = WriteReserve(2);
    at[0] = value0;
    at[1] = value1;
}

void NetBuffer::WriteByte4(uint8_t value0, uint8_t value1, uint8_t value2, uint8_t value3)
{
    uint8_t* at = WriteReserve(4);
    at[0] = value0;
    at[1] = value1;
    at[2] = value2;
    at[3] = value3;
}

void NetBuffer::WriteByte8(uint8_t value0, uint8_t value1, uint8_t value2, uint8_t value3, uint8_t value4,
                           uint8_t value5, uint8_t value6, uint8_t value7)
{
    uint8_t* at = WriteReserve(8);
    at[0] = value0;
    at[1] = value1;
    at[2] = value2;
    at[3] = value3;
    at[4] = value4;
    at[5] = value5;
    at[6] = value6;
    at[7] = value7;
}

void NetBuffer::WriteBytes(std::span<const uint8_t> source, uint16_t count)
{
    // Checked before the reservation, so a refused write leaves the position and the array
    // unchanged.
    if (count > source.size())
        throw System::IndexOutOfRangeException("NetBuffer:WriteBytes source holds " + std::to_string(source.size()) +
                                               " of " + std::to_string(count));
    uint8_t* at = WriteReserve(count);
    if (count > 0)
        std::memcpy(at, source.data(), count);
}

void NetBuffer::WriteBytesAtOffset(std::span<const uint8_t> source, uint16_t targetOffset, uint16_t count)
{
    if (count > source.size())
        throw System::IndexOutOfRangeException("NetBuffer:WriteBytesAtOffset source holds " +
                                               std::to_string(source.size()) + " of " + std::to_string(count));
    // Reserved beyond the position (more than the target needs), without the 16-bit wrap of
    // offset + count, so the target always lies inside the array.
    const uint32_t end = static_cast<uint32_t>(targetOffset) + count;
    if (static_cast<uint64_t>(m_Pos) + end >= Length())
        Grow(end);
    if (count > 0)
        std::memcpy(m_Buffer->data() + targetOffset, source.data(), count);
    // The position only moves forward. At position 10, two bytes written at offset 4 end at 6 and
    // leave it at 10; ten bytes there end at 14 and move it to 14.
    if (end > m_Pos)
        m_Pos = end;
}

// Makes room without moving the position; afterwards position + count is below the length, the
// same strict rule as in WriteReserve.
void NetBuffer::WriteCheckForSpace(uint16_t count)
{
    if (static_cast<uint64_t>(m_Pos) + count < Length())
        return;
    Grow(count);
}

void NetBuffer::Grow(uint32_t needed)
{
    const uint64_t length = Length();
    const uint64_t end = static_cast<uint64_t>(m_Pos) + needed;
    // 1.5 times 0 or 1 bytes is 0 or 1 again: such an array (only a caller's) starts over at
    // the initial size.
    uint64_t newLength = length < 2 ? kInitialSize : static_cast<uint64_t>(static_cast<float>(length) * kGrowthFactor);
    // Repeats until the end lies strictly inside. With 64 bytes, position 60 and 40 needed, the
    // end is 100: 96 is too small, so the new length is 144.
    while (end >= newLength)
    {
        newLength = static_cast<uint64_t>(static_cast<float>(newLength) * kGrowthFactor);
        if (newLength > kBufferSizeWarning)
            Debug::LogWarning("NetBuffer growing to " + std::to_string(newLength) + " bytes, which is a lot");
    }
    ByteArray grown = MakeByteArray(static_cast<size_t>(newLength));
    // Copies the whole old array, not just the bytes before the position, so what lies after it
    // survives growth too.
    if (length > 0)
        std::memcpy(grown->data(), m_Buffer->data(), static_cast<size_t>(length));
    m_Buffer = std::move(grown);
}

void NetBuffer::FinishMessage()
{
    // The length goes into bytes 0 and 1, low byte first, so both must exist. At position 10 the
    // field is 6, stored as 6, 0.
    if (Length() < 2)
        throw System::IndexOutOfRangeException("NetBuffer:FinishMessage on an array of " + std::to_string(Length()) +
                                               " bytes");
    // The length field counts the bytes after the 4-byte header.
    const auto length = static_cast<uint16_t>(m_Pos - 4);
    (*m_Buffer)[0] = static_cast<uint8_t>(length & 0xff);
    (*m_Buffer)[1] = static_cast<uint8_t>(length >> 8);
}

void NetBuffer::Replace(ByteArray buffer)
{
    // A null array raises before the assignment, which keeps the old array and position.
    m_Buffer = Checked(std::move(buffer));
    m_Pos = 0;
}

std::string NetBuffer::ToString() const
{
    return "NetBuf sz:" + std::to_string(Length()) + " pos:" + std::to_string(m_Pos);
}
} // namespace OrvaneEngine::Networking
