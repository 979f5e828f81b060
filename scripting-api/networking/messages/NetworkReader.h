#pragma once
// NetworkReader: the wire encoding back to values, over a NetBuffer (see NetworkWriter for the
// encodings). The bytes are outside input: a read past the end raises the index-out-of-range
// error (a multi-byte read after consuming the bytes there were), a text count of 32,768 or more
// is refused, and nothing is allocated for a count the bytes left cannot hold.
#include "scripting-api/Vector3.h"
#include "scripting-api/networking/messages/FloatConversion.h"
#include "scripting-api/networking/messages/NetBuffer.h"

#include <bit>
#include <cstdint>
#include <span>
#include <string>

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
class NetworkWriter;
class NetworkInstanceId;
class NetworkIdentity;
class NetworkSceneId;
struct NetworkHash128;

class NetworkReader
{
public:
    static constexpr uint32_t kMaxStringBytes = 32767;

    NetworkReader() = default;
    // The writer's whole array, capacity included, without a copy.
    explicit NetworkReader(const NetworkWriter& writer);
    explicit NetworkReader(ByteArray buffer) : m_Buffer(std::move(buffer)) {}

    uint32_t get_Position() const { return m_Buffer.get_Position(); }
    // The bytes after the position.
    uint32_t Remaining() const { return m_Buffer.Remaining(); }
    void SeekZero() { m_Buffer.SeekZero(); }
    void Replace(ByteArray buffer) { m_Buffer.Replace(std::move(buffer)); }
    std::string ToString() const { return m_Buffer.ToString(); }

    // A new message of the class, filled from the position on.
    template<class TMsg>
    TMsg ReadMessage()
    {
        TMsg message;
        message.Deserialize(*this);
        return message;
    }

    uint32_t ReadPackedUInt32();
    uint64_t ReadPackedUInt64();
    NetworkInstanceId ReadNetworkId();
    NetworkSceneId ReadSceneId();
    // Object references by net id: 0 is none without a look-up; otherwise the server's scene
    // while the server is active, else the client's (a transform always the client's).
    NetworkIdentity* ReadNetworkIdentity();
    GameObjectRef ReadGameObject();
    TransformRef ReadTransform();
    uint8_t ReadByte() { return m_Buffer.ReadByte(); }
    int8_t ReadSByte() { return static_cast<int8_t>(m_Buffer.ReadByte()); }
    int16_t ReadInt16() { return static_cast<int16_t>(ReadUInt16()); }
    uint16_t ReadUInt16()
    {
        const uint8_t* b = m_Buffer.Take(2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    uint32_t ReadUInt32() { return LoadLittleEndian32(m_Buffer.Take(4)); }
    int64_t ReadInt64() { return static_cast<int64_t>(ReadUInt64()); }
    uint64_t ReadUInt64()
    {
        const uint8_t* b = m_Buffer.Take(8);
        return LoadLittleEndian32(b) | (static_cast<uint64_t>(LoadLittleEndian32(b + 4)) << 32);
    }
    float ReadSingle() { return FloatConversion::ToSingle(ReadUInt32()); }
    double ReadDouble() { return FloatConversion::ToDouble(ReadUInt64()); }
    // Never null: a count of 0 gives "". Malformed UTF-8 decodes to U+FFFD, one per byte that
    // starts no well-formed sequence.
    std::string ReadString();
    // The byte as a character, 0 to 255.
    char16_t ReadChar() { return static_cast<char16_t>(m_Buffer.ReadByte()); }
    // True only for the byte 1.
    bool ReadBoolean() { return m_Buffer.ReadByte() == 1; }
    // A new array of count bytes (an empty one for 0); a negative count raises.
    ByteArray ReadBytes(int count);
    // A 16-bit count and that many bytes; null (no array) for a count of 0.
    ByteArray ReadBytesAndSize();
    // The next count bytes in place, valid while the reader's array is; raises as ReadBytes does.
    std::span<const uint8_t> ReadSpan(uint32_t count) { return m_Buffer.ReadSpan(count); }
    NetworkHash128 ReadNetworkHash128();
    Vector2 ReadVector2();
    Vector3 ReadVector3()
    {
        const uint8_t* b = m_Buffer.Take(12);
        return Vector3(FloatConversion::ToSingle(LoadLittleEndian32(b)),
                       FloatConversion::ToSingle(LoadLittleEndian32(b + 4)),
                       FloatConversion::ToSingle(LoadLittleEndian32(b + 8)));
    }
    Vector4 ReadVector4();
    Color ReadColor();
    Color32 ReadColor32();
    Quaternion ReadQuaternion();
    Rect ReadRect();
    // Built with the constructors, which normalise the normal and the direction.
    Plane ReadPlane();
    Ray ReadRay();
    Matrix4x4 ReadMatrix4x4();

    static uint32_t LoadLittleEndian32(const uint8_t* b)
    {
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
               (static_cast<uint32_t>(b[3]) << 24);
    }

private:
    // count floats from one check of the bytes left.
    void ReadFloats(float* values, uint32_t count);

    NetBuffer m_Buffer;
};
} // namespace OrvaneEngine::Networking
