#pragma once
// NetworkWriter: values to the library's wire encoding, over a NetBuffer. Fixed-width values are
// little-endian; ids and counts use the packed form (1 byte up to 240, 2 up to 2,287, ...);
// text is a 16-bit byte count and UTF-8 (at most 32,767 bytes). A message frame is a 16-bit
// body length and a 16-bit id in front of the body: StartMessage, the body, FinishMessage.
//
// A writer whose bytes a receiver would misread is marked unsendable: a body over 65,535
// bytes at FinishMessage, or a byte-array field of 65,536 bytes or more (refused with an error
// line, so the fields after it stand where the receiver expects the array). Every send refuses
// a marked writer; StartMessage clears the mark.
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/messages/NetBuffer.h"

#include <bit>
#include <cstdint>
#include <string_view>

namespace OrvaneEngine
{
struct Vector2;
struct Vector4;
struct Color;
struct Color32;
struct Quaternion;
struct Rect;
struct Plane;
struct Ray;
struct Matrix4x4;
class GameObjectRef;
class TransformRef;
} // namespace OrvaneEngine

namespace OrvaneEngine::Networking
{
class MessageBase;
class NetworkIdentity;
class NetworkInstanceId;
class NetworkSceneId;
struct NetworkHash128;

class NetworkWriter
{
public:
    static constexpr uint32_t kMaxStringBytes = 32767;
    static constexpr int kMaxArrayBytes = 65535;
    static constexpr uint32_t kMaxBodyBytes = 65535;

    NetworkWriter() = default;
    // Writes into the caller's array until it grows.
    explicit NetworkWriter(ByteArray buffer) : m_Buffer(std::move(buffer)) {}

    // The low 16 bits of the position.
    int16_t get_Position() const { return static_cast<int16_t>(m_Buffer.get_Position()); }
    // The whole position, for size checks that must not wrap at 32 KiB.
    uint32_t get_FullPosition() const { return m_Buffer.get_Position(); }
    ByteArray ToArray() const;
    const ByteArray& AsArray() const { return m_Buffer.Array(); }
    ByteArraySegment AsArraySegment() const { return m_Buffer.AsArraySegment(); }
    void SeekZero() { m_Buffer.SeekZero(); }

    void StartMessage(int16_t msgType);
    void FinishMessage();
    bool IsUnsendable() const { return m_Unsendable; }
    // Marks the writer when a field cannot be written as the receiver would read it; logs the
    // error line (when the filter lets errors through).
    void RefuseField(const std::string& what);

    void WritePackedUInt32(uint32_t value);
    void WritePackedUInt64(uint64_t value);

    void Write(NetworkInstanceId value);
    void Write(NetworkSceneId value);
    // A character's low 8 bits.
    void Write(char16_t value) { m_Buffer.WriteByte(static_cast<uint8_t>(value)); }
    void Write(uint8_t value) { m_Buffer.WriteByte(value); }
    void Write(int8_t value) { m_Buffer.WriteByte(static_cast<uint8_t>(value)); }
    void Write(bool value) { m_Buffer.WriteByte(value ? 1 : 0); }
    void Write(int16_t value) { Write(static_cast<uint16_t>(value)); }
    void Write(uint16_t value)
    {
        uint8_t* at = m_Buffer.WriteReserve(2);
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
    }
    void Write(int32_t value) { Write(static_cast<uint32_t>(value)); }
    void Write(uint32_t value) { StoreLittleEndian32(m_Buffer.WriteReserve(4), value); }
    void Write(int64_t value) { Write(static_cast<uint64_t>(value)); }
    void Write(uint64_t value)
    {
        uint8_t* at = m_Buffer.WriteReserve(8);
        StoreLittleEndian32(at, static_cast<uint32_t>(value));
        StoreLittleEndian32(at + 4, static_cast<uint32_t>(value >> 32));
    }
    void Write(float value) { Write(std::bit_cast<uint32_t>(value)); }
    void Write(double value) { Write(std::bit_cast<uint64_t>(value)); }
    // Null and "" are the same on the wire (a count of 0). Raises the index-out-of-range error,
    // before writing anything, for text of 32,768 UTF-8 bytes or more; a malformed byte is
    // written as U+FFFD (EF BF BD).
    void Write(std::string_view value);
    void Write(const char* value) { Write(value != nullptr ? std::string_view(value) : std::string_view()); }
    void Write(const NetworkHash128& value);
    void Write(const Vector2& value);
    // Inline: positions are the most written math value.
    void Write(const Vector3& value)
    {
        uint8_t* at = m_Buffer.WriteReserve(12);
        StoreLittleEndian32(at, std::bit_cast<uint32_t>(value.x));
        StoreLittleEndian32(at + 4, std::bit_cast<uint32_t>(value.y));
        StoreLittleEndian32(at + 8, std::bit_cast<uint32_t>(value.z));
    }
    void Write(const Vector4& value);
    void Write(const Color& value);
    void Write(const Color32& value);
    void Write(const Quaternion& value);
    void Write(const Rect& value);
    void Write(const Plane& value);
    void Write(const Ray& value);
    void Write(const Matrix4x4& value);
    void Write(const MessageBase& message);
    // Object references as their net id, packed; 0 for none (a game object without an identity
    // writes 0 with a warning).
    void Write(const NetworkIdentity* identity);
    void Write(const GameObjectRef& gameObject);
    void Write(const TransformRef& transform);

    // The first count bytes, no prefix.
    void Write(const ByteArray& buffer, int count);
    // The first count bytes at that offset of the buffer (not at the position).
    void Write(const ByteArray& buffer, int offset, int count);
    // A 16-bit count and the first count bytes; null or 0 writes a count of 0.
    void WriteBytesAndSize(const ByteArray& buffer, int count);
    // A 16-bit length and the whole array; null writes a length of 0.
    void WriteBytesFull(const ByteArray& buffer);

    // Whether every byte is below 0x80, tested eight at a time.
    static bool IsAscii(std::string_view text);
    // Four bytes, lowest first (one store on a little-endian host).
    static void StoreLittleEndian32(uint8_t* at, uint32_t value)
    {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>(value >> 8);
        at[2] = static_cast<uint8_t>(value >> 16);
        at[3] = static_cast<uint8_t>(value >> 24);
    }

private:
    bool RefusedArray(int count);
    // count floats in one reservation.
    void WriteFloats(const float* values, uint16_t count);

    NetBuffer m_Buffer;
    bool m_Unsendable = false;
};
} // namespace OrvaneEngine::Networking
