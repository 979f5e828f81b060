#include "scripting-api/networking/messages/NetworkReader.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Utilities/UTF8.h"
#include "scripting-api/Color.h"
#include "scripting-api/Matrix4x4.h"
#include "scripting-api/Plane.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Ray.h"
#include "scripting-api/Rect.h"
#include "scripting-api/Vector2.h"
#include "scripting-api/Vector3.h"
#include "scripting-api/Vector4.h"
#include "scripting-api/networking/messages/FloatConversion.h"
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"

#include <cstring>

namespace OrvaneEngine::Networking
{
NetworkReader::NetworkReader(const NetworkWriter& writer) : m_Buffer(writer.AsArray()) {}

const uint8_t* NetworkReader::Take(uint32_t count)
{
    if (m_Buffer.Remaining() < count)
        m_Buffer.FailShortRead();
    return m_Buffer.ReadSpan(count).data();
}

uint32_t NetworkReader::ReadPackedUInt32()
{
    const uint8_t a0 = m_Buffer.ReadByte();
    if (a0 < 241)
        return a0;
    if (a0 <= 248)
        return 240 + 256 * static_cast<uint32_t>(a0 - 241) + m_Buffer.ReadByte();
    if (a0 == 249)
    {
        const uint8_t* b = Take(2);
        return 2288 + 256 * static_cast<uint32_t>(b[0]) + b[1];
    }
    // 250: three bytes; 251 to 255: four (a 64-bit value of more bytes is misread, its rest
    // left unread).
    const uint32_t count = a0 == 250 ? 3 : 4;
    const uint8_t* b = Take(count);
    uint32_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value |= static_cast<uint32_t>(b[i]) << (8 * i);
    return value;
}

uint64_t NetworkReader::ReadPackedUInt64()
{
    const uint8_t a0 = m_Buffer.ReadByte();
    if (a0 < 241)
        return a0;
    if (a0 <= 248)
        return 240 + 256 * static_cast<uint64_t>(a0 - 241) + m_Buffer.ReadByte();
    if (a0 == 249)
    {
        const uint8_t* b = Take(2);
        return 2288 + 256 * static_cast<uint64_t>(b[0]) + b[1];
    }
    // 250 to 255: three to eight bytes.
    const uint32_t count = a0 - 247u;
    const uint8_t* b = Take(count);
    uint64_t value = 0;
    for (uint32_t i = 0; i < count; ++i)
        value |= static_cast<uint64_t>(b[i]) << (8 * i);
    return value;
}

NetworkInstanceId NetworkReader::ReadNetworkId()
{
    return NetworkInstanceId(ReadPackedUInt32());
}

NetworkSceneId NetworkReader::ReadSceneId()
{
    return NetworkSceneId(ReadPackedUInt32());
}

uint16_t NetworkReader::ReadUInt16()
{
    const uint8_t* b = Take(2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t NetworkReader::ReadUInt32()
{
    const uint8_t* b = Take(4);
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

uint64_t NetworkReader::ReadUInt64()
{
    const uint8_t* b = Take(8);
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= static_cast<uint64_t>(b[i]) << (8 * i);
    return value;
}

float NetworkReader::ReadSingle()
{
    return FloatConversion::ToSingle(ReadUInt32());
}

double NetworkReader::ReadDouble()
{
    return FloatConversion::ToDouble(ReadUInt64());
}

std::string NetworkReader::ReadString()
{
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return std::string();
    if (count > kMaxStringBytes)
        throw System::IndexOutOfRangeException("ReadString() too long: " + std::to_string(count));
    const std::span<const uint8_t> bytes = m_Buffer.ReadSpan(count);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (IsWellFormedUTF8(text))
        return std::string(text);
    std::string decoded;
    decoded.reserve(text.size() + 8);
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end)
        AppendUTF8(decoded, DecodeUTF8(cursor, end));
    return decoded;
}

ByteArray NetworkReader::ReadBytes(int count)
{
    if (count < 0)
        throw System::IndexOutOfRangeException("NetworkReader ReadBytes " + std::to_string(count));
    // Checked against the bytes left before the array is made.
    const std::span<const uint8_t> bytes = m_Buffer.ReadSpan(static_cast<uint32_t>(count));
    return std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

ByteArray NetworkReader::ReadBytesAndSize()
{
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return nullptr;
    return ReadBytes(count);
}

NetworkHash128 NetworkReader::ReadNetworkHash128()
{
    NetworkHash128 value;
    for (size_t i = 0; i < 16; ++i)
        value.Byte(i) = m_Buffer.ReadByte();
    return value;
}

Vector2 NetworkReader::ReadVector2()
{
    const float x = ReadSingle();
    const float y = ReadSingle();
    return Vector2(x, y);
}

Vector3 NetworkReader::ReadVector3()
{
    const float x = ReadSingle();
    const float y = ReadSingle();
    const float z = ReadSingle();
    return Vector3(x, y, z);
}

Vector4 NetworkReader::ReadVector4()
{
    const float x = ReadSingle();
    const float y = ReadSingle();
    const float z = ReadSingle();
    const float w = ReadSingle();
    return Vector4(x, y, z, w);
}

Color NetworkReader::ReadColor()
{
    const float r = ReadSingle();
    const float g = ReadSingle();
    const float b = ReadSingle();
    const float a = ReadSingle();
    return Color(r, g, b, a);
}

Color32 NetworkReader::ReadColor32()
{
    const uint8_t r = m_Buffer.ReadByte();
    const uint8_t g = m_Buffer.ReadByte();
    const uint8_t b = m_Buffer.ReadByte();
    const uint8_t a = m_Buffer.ReadByte();
    return Color32(r, g, b, a);
}

Quaternion NetworkReader::ReadQuaternion()
{
    const float x = ReadSingle();
    const float y = ReadSingle();
    const float z = ReadSingle();
    const float w = ReadSingle();
    return Quaternion(x, y, z, w);
}

Rect NetworkReader::ReadRect()
{
    const float x = ReadSingle();
    const float y = ReadSingle();
    const float width = ReadSingle();
    const float height = ReadSingle();
    return Rect(x, y, width, height);
}

Plane NetworkReader::ReadPlane()
{
    const Vector3 normal = ReadVector3();
    const float distance = ReadSingle();
    return Plane(normal, distance);
}

Ray NetworkReader::ReadRay()
{
    const Vector3 origin = ReadVector3();
    const Vector3 direction = ReadVector3();
    return Ray(origin, direction);
}

Matrix4x4 NetworkReader::ReadMatrix4x4()
{
    Matrix4x4 value;
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            value.set_Item(row, column, ReadSingle());
    }
    return value;
}
} // namespace OrvaneEngine::Networking
