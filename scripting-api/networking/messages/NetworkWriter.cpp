/*
 * Turns values into wire bytes by reserving room in one NetBuffer and filling it, so the order of
 * the Write calls is the format and no field names or type tags go out. A framed message begins
 * with StartMessage, takes its fields through the Write overloads and closes with FinishMessage.
 * Input that cannot be encoded either raises an exception or goes through RefuseField, which sets
 * a mark shared by the whole writer until the next StartMessage. Text is measured before it is
 * written, and object references are reduced to packed net ids.
 */
#include "scripting-api/networking/messages/NetworkWriter.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Color.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Plane.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"
#include "scripting-api/networking/client/ClientScene.h"
#include "scripting-api/networking/messages/LogFilter.h"
#include "scripting-api/networking/messages/MessageBase.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <bit>
#include <cstring>

namespace OrvaneEngine::Networking
{
namespace
{
// Three bytes stand in for one malformed byte, so the encoded text can be up to three times as
// long as its input.
constexpr uint8_t kReplacement[3] = {0xef, 0xbf, 0xbd};

// The UTF-8 bytes the text is written as: a well-formed sequence as it stands, each byte that
// starts none as U+FFFD.
size_t EncodedLength(std::string_view text, bool& wellFormed)
{
    wellFormed = true;
    // Plain ASCII skips the walk below, since each byte is its own encoding.
    if (NetworkWriter::IsAscii(text))
        return text.size();
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    size_t length = 0;
    wellFormed = true;
    while (cursor < end)
    {
        if (static_cast<unsigned char>(*cursor) < 0x80)
        {
            ++cursor;
            ++length;
            continue;
        }
        // A result of 1 at a byte of 0x80 or more is taken as malformed. The bytes 'a', 0xFF, 'b'
        // then count 1 + 3 + 1 = 5.
        const size_t sequence = UTF8SequenceLength(cursor, end);
        if (sequence == 1)
        {
            wellFormed = false;
            length += sizeof(kReplacement);
        }
        else
        {
            length += sequence;
        }
        cursor += sequence;
    }
    return length;
}

// Writes without a bounds check, so out must have room for exactly what EncodedLength returned for
// the same text. Both walks have to classify bytes alike; changing one without the other would
// overrun the reservation or leave part of it unfilled.
void EncodeReplacingMalformed(std::string_view text, uint8_t* out)
{
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end)
    {
        const size_t sequence = static_cast<unsigned char>(*cursor) < 0x80 ? 1 : UTF8SequenceLength(cursor, end);
        if (sequence == 1 && static_cast<unsigned char>(*cursor) >= 0x80)
        {
            std::memcpy(out, kReplacement, sizeof(kReplacement));
            out += sizeof(kReplacement);
        }
        else
        {
            std::memcpy(out, cursor, sequence);
            out += sequence;
        }
        cursor += sequence;
    }
}

// Views the whole array without copying or owning it. A null array raises here, before it is
// dereferenced.
std::span<const uint8_t> Bytes(const ByteArray& buffer)
{
    if (buffer == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return std::span<const uint8_t>(buffer->data(), buffer->size());
}
} // namespace

bool NetworkWriter::IsAscii(std::string_view text)
{
    size_t i = 0;
    // Tests the top bit of eight bytes with one mask. The mask is the same in each byte, so host
    // byte order does not matter, and memcpy allows text at an unaligned address.
    for (; i + 8 <= text.size(); i += 8)
    {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; i < text.size(); ++i)
    {
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    }
    return true;
}

// Copies the bytes up to the current position, not the full backing array, which may be larger.
// The result is independent of later writes.
ByteArray NetworkWriter::ToArray() const
{
    const uint32_t length = m_Buffer.get_Position();
    ByteArray copy = MakeByteArray(length);
    if (length > 0)
        std::memcpy(copy->data(), m_Buffer.Array()->data(), length);
    return copy;
}

void NetworkWriter::StartMessage(int16_t msgType)
{
    m_Unsendable = false;
    SeekZero();
    // Two zero bytes hold the place of the body length, which is known only once the body is
    // complete. With the id they make the 4 bytes that FinishMessage subtracts.
    m_Buffer.WriteByte2(0, 0);
    Write(msgType);
}

// The position counts the 4 header bytes, so a 10-byte body ends at 14 and the largest body,
// 65,535 bytes, at 65,539. An empty body is accepted.
void NetworkWriter::FinishMessage()
{
    const uint32_t position = m_Buffer.get_Position();
    // The 16-bit length field would hold a wrong length: the frame is marked instead of sent.
    if (position < 4 || position - 4 > kMaxBodyBytes)
    {
        RefuseField("NetworkWriter FinishMessage: a message body of " + std::to_string(position - 4) +
                    " bytes does not fit a frame (at most " + std::to_string(kMaxBodyBytes) + ")");
        return;
    }
    m_Buffer.FinishMessage();
}

void NetworkWriter::RefuseField(const std::string& what)
{
    // Set whatever the log filter says, so a silenced error still marks the writer.
    m_Unsendable = true;
    if (LogFilter::get_logError())
        Debug::LogError(what);
}

// Returns true when the count is refused, and the caller must then write nothing. Negative counts
// are refused as well, because the later cast to 16 bits would turn -1 into 65,535.
bool NetworkWriter::RefusedArray(int count)
{
    if (count >= 0 && count <= kMaxArrayBytes)
        return false;
    RefuseField("NetworkWriter Write: buffer is too large (" + std::to_string(count) +
                ") bytes. The maximum buffer size is 64K bytes.");
    return true;
}

// The first byte tells the reader how many follow. Up to 240 it is the value itself; 241 to 248
// carry part of the value, and 249 to 251 are pure markers. Subtracting the start of each range
// uses every code once: 241 becomes 241, 1 and 2287 becomes 248, 255, while 2288 becomes 249, 0,
// 0.
void NetworkWriter::WritePackedUInt32(uint32_t value)
{
    if (value <= 240)
    {
        m_Buffer.WriteByte(static_cast<uint8_t>(value));
        return;
    }
    if (value <= 2287)
    {
        m_Buffer.WriteByte2(static_cast<uint8_t>((value - 240) / 256 + 241), static_cast<uint8_t>((value - 240) % 256));
        return;
    }
    if (value <= 67823)
    {
        uint8_t* at = m_Buffer.WriteReserve(3);
        // This form puts the high byte first, while the 250 and 251 forms put the low byte first.
        // For example, 67823 gives 249, 255, 255 and 67824 gives 250, 0xF0, 0x08, 0x01.
        at[0] = 249;
        at[1] = static_cast<uint8_t>((value - 2288) / 256);
        at[2] = static_cast<uint8_t>((value - 2288) % 256);
        return;
    }
    if (value <= 16777215)
    {
        m_Buffer.WriteByte4(250, static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16));
        return;
    }
    uint8_t* at = m_Buffer.WriteReserve(5);
    at[0] = 251;
    for (int i = 0; i < 4; ++i)
        at[1 + i] = static_cast<uint8_t>(value >> (8 * i));
}

void NetworkWriter::WritePackedUInt64(uint64_t value)
{
    // Small values share the 32-bit encoding, so they look the same on the wire whichever method
    // wrote them.
    if (value <= 16777215)
    {
        WritePackedUInt32(static_cast<uint32_t>(value));
        return;
    }
    // Marker 251 to 255 and the value's low 4 to 8 bytes.
    int bytes = 4;
    // Finds the fewest bytes that hold the value: 4294967296 needs five, so its marker is 252. The
    // bytes < 8 test comes first because shifting a 64-bit value by 64 is undefined.
    while (bytes < 8 && (value >> (8 * bytes)) != 0)
        ++bytes;
    uint8_t* at = m_Buffer.WriteReserve(static_cast<uint16_t>(1 + bytes));
    at[0] = static_cast<uint8_t>(247 + bytes);
    for (int i = 0; i < bytes; ++i)
        at[1 + i] = static_cast<uint8_t>(value >> (8 * i));
}

void NetworkWriter::Write(NetworkInstanceId value)
{
    WritePackedUInt32(value.get_Value());
}

void NetworkWriter::Write(NetworkSceneId value)
{
    WritePackedUInt32(value.get_Value());
}

void NetworkWriter::Write(std::string_view value)
{
    bool wellFormed = true;
    const size_t length = EncodedLength(value, wellFormed);
    // The limit applies to the encoded length: 11,000 malformed bytes would become 33,000 and be
    // rejected. The number in the error is UTF-16 units, not bytes.
    if (length > kMaxStringBytes)
        throw System::IndexOutOfRangeException("Serialize(String) too long: " + std::to_string(UTF16UnitCount(value)));
    const auto count = static_cast<uint16_t>(length);
    Write(count);
    if (count == 0)
        return;
    uint8_t* at = m_Buffer.WriteReserve(count);
    if (wellFormed)
        std::memcpy(at, value.data(), count);
    else
        EncodeReplacingMalformed(value, at);
}

void NetworkWriter::Write(const NetworkHash128& value)
{
    uint8_t* at = m_Buffer.WriteReserve(16);
    for (size_t i = 0; i < 16; ++i)
        at[i] = value.Byte(i);
}

// The reservation size is 16 bits wide, so count may be at most 16,383. Bit patterns are kept
// exactly, including NaN and negative zero.
void NetworkWriter::WriteFloats(const float* values, uint16_t count)
{
    uint8_t* at = m_Buffer.WriteReserve(static_cast<uint16_t>(4 * count));
    for (uint16_t i = 0; i < count; ++i)
        StoreLittleEndian32(at + 4 * i, std::bit_cast<uint32_t>(values[i]));
}

void NetworkWriter::Write(const Vector2& value)
{
    const float values[] = {value.x, value.y};
    WriteFloats(values, 2);
}

void NetworkWriter::Write(const Vector4& value)
{
    const float values[] = {value.x, value.y, value.z, value.w};
    WriteFloats(values, 4);
}

void NetworkWriter::Write(const Color& value)
{
    const float values[] = {value.r, value.g, value.b, value.a};
    WriteFloats(values, 4);
}

// One byte per channel, 4 in all, against the 16 bytes of a Color.
void NetworkWriter::Write(const Color32& value)
{
    m_Buffer.WriteByte4(value.r, value.g, value.b, value.a);
}

void NetworkWriter::Write(const Quaternion& value)
{
    const float values[] = {value.x, value.y, value.z, value.w};
    WriteFloats(values, 4);
}

void NetworkWriter::Write(const Rect& value)
{
    Write(value.get_x());
    Write(value.get_y());
    Write(value.get_width());
    Write(value.get_height());
}

void NetworkWriter::Write(const Plane& value)
{
    Write(value.get_normal());
    Write(value.get_distance());
}

void NetworkWriter::Write(const Ray& value)
{
    Write(value.get_origin());
    Write(value.get_direction());
}

void NetworkWriter::Write(const Matrix4x4& value)
{
    // Row by row.
    for (int row = 0; row < 4; ++row)
    {
        // Element (0, 1) is therefore written second and (1, 0) fifth; a reader has to fill the
        // matrix in the same order.
        for (int column = 0; column < 4; ++column)
            Write(value.get_Item(row, column));
    }
}

// The message writes its fields straight into this writer, with no header or length of its own.
void NetworkWriter::Write(const MessageBase& message)
{
    message.Serialize(*this);
}

// The count is checked before the array, so an oversized count marks the writer even for a null
// array. A null array with an accepted count raises, even when count is 0.
void NetworkWriter::Write(const ByteArray& buffer, int count)
{
    if (RefusedArray(count))
        return;
    m_Buffer.WriteBytes(Bytes(buffer), static_cast<uint16_t>(count));
}

void NetworkWriter::Write(const ByteArray& buffer, int offset, int count)
{
    if (RefusedArray(count))
        return;
    // Checked before the cast to 16 bits, which would turn 65,536 into 0. A bad offset raises,
    // whereas a bad count only marks the writer.
    if (offset < 0 || offset > 65535)
        throw System::IndexOutOfRangeException("NetworkWriter Write: offset " + std::to_string(offset) +
                                               " outside 0 to 65535");
    m_Buffer.WriteBytesAtOffset(Bytes(buffer), static_cast<uint16_t>(offset), static_cast<uint16_t>(count));
}

void NetworkWriter::WriteBytesAndSize(const ByteArray& buffer, int count)
{
    // Tested first, so a null array goes out as empty whatever count says.
    if (buffer == nullptr || count == 0)
    {
        Write(static_cast<uint16_t>(0));
        return;
    }
    if (RefusedArray(count))
        return;
    // RefusedArray has already turned away negative counts, which this cast would make huge.
    // Raising before the count is written leaves no prefix without its bytes.
    if (static_cast<size_t>(count) > buffer->size())
        throw System::IndexOutOfRangeException("NetworkWriter WriteBytesAndSize: " + std::to_string(count) +
                                               " bytes of an array of " + std::to_string(buffer->size()));
    Write(static_cast<uint16_t>(count));
    m_Buffer.WriteBytes(Bytes(buffer), static_cast<uint16_t>(count));
}

void NetworkWriter::WriteBytesFull(const ByteArray& buffer)
{
    if (buffer == nullptr)
    {
        Write(static_cast<uint16_t>(0));
        return;
    }
    // Compared at full width, because narrowing first would make a length of 65,536 look like 0.
    if (buffer->size() > static_cast<size_t>(kMaxArrayBytes))
    {
        RefuseField("NetworkWriter WriteBytesFull: buffer is too large (" + std::to_string(buffer->size()) +
                    ") bytes. The maximum buffer size is 64K bytes.");
        return;
    }
    Write(static_cast<uint16_t>(buffer->size()));
    m_Buffer.WriteBytes(Bytes(buffer), static_cast<uint16_t>(buffer->size()));
}
} // namespace OrvaneEngine::Networking

namespace OrvaneEngine::Networking
{
void NetworkWriter::Write(const NetworkIdentity* identity)
{
    // A destroyed identity counts as none.
    if (identity == nullptr || !ObjectRef<NetworkIdentity>(const_cast<NetworkIdentity*>(identity)))
    {
        WritePackedUInt32(0);
        return;
    }
    WritePackedUInt32(identity->get_netId().get_Value());
}

void NetworkWriter::Write(const GameObjectRef& gameObject)
{
    if (!gameObject)
    {
        WritePackedUInt32(0);
        return;
    }
    if (NetworkIdentity* identity = NetworkIdentity::FindOn(gameObject))
    {
        WritePackedUInt32(identity->get_netId().get_Value());
        return;
    }
    // The 0 is still written below, whether or not the warning is logged, so later fields keep
    // their place and the writer stays sendable.
    if (LogFilter::get_logWarn())
        Debug::LogWarning("NetworkWriter " + gameObject.get_name() + " has no NetworkIdentity");
    WritePackedUInt32(0);
}

void NetworkWriter::Write(const TransformRef& transform)
{
    if (!transform)
    {
        WritePackedUInt32(0);
        return;
    }
    // The identity is looked up on the game object, so a transform and its game object are written
    // as the same id.
    const GameObjectRef gameObject = transform.get_gameObject();
    if (!gameObject)
    {
        WritePackedUInt32(0);
        return;
    }
    if (NetworkIdentity* identity = NetworkIdentity::FindOn(gameObject))
    {
        WritePackedUInt32(identity->get_netId().get_Value());
        return;
    }
    if (LogFilter::get_logWarn())
        Debug::LogWarning("NetworkWriter " + transform.get_name() + " has no NetworkIdentity");
    WritePackedUInt32(0);
}
} // namespace OrvaneEngine::Networking
