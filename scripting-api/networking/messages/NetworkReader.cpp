/*
 * Decodes values from the reader's NetBuffer. Every read advances the same position, so values
 * must be asked for in the order they were written, and a read that fails partway leaves the later
 * ones out of step. Compound values are built from the packed integer, float and byte reads.
 * Object references are read as a packed net id, which is then looked up in the server's or the
 * client's scene.
 */
#include "scripting-api/networking/messages/NetworkReader.h"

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
#include "scripting-api/networking/messages/NetworkWriter.h"
#include "scripting-api/networking/objects/NetworkHash128.h"
#include "scripting-api/networking/objects/NetworkIdentity.h"
#include "scripting-api/networking/objects/NetworkInstanceId.h"
#include "scripting-api/networking/objects/NetworkSceneId.h"
#include "scripting-api/networking/server/NetworkServer.h"

#include <cstring>

namespace OrvaneEngine::Networking
{
NetworkReader::NetworkReader(const NetworkWriter& writer) : m_Buffer(writer.AsArray()) {}

// The first byte is either the value itself (up to 240) or tells how many bytes follow.
uint32_t NetworkReader::ReadPackedUInt32()
{
    const uint8_t a0 = m_Buffer.ReadByte();
    if (a0 < 241)
        return a0;
    // Two bytes in all, for 240 to 2287: 242 then 10 gives 240 + 256 + 10 = 506.
    if (a0 <= 248)
        return 240 + 256 * static_cast<uint32_t>(a0 - 241) + m_Buffer.ReadByte();
    if (a0 == 249)
    {
        const uint8_t* b = m_Buffer.Take(2);
        // Continues where the two-byte form stops, covering 2288 to 67823.
        return 2288 + 256 * static_cast<uint32_t>(b[0]) + b[1];
    }
    // 250: three bytes; 251 to 255: four (a 64-bit value of more bytes is misread, its rest
    // left unread).
    const uint32_t count = a0 == 250 ? 3 : 4;
    const uint8_t* b = m_Buffer.Take(count);
    uint32_t value = 0;
    // Lowest byte first: 0x40, 0xE2, 0x01 after a 250 give 0x01E240, which is 123456.
    for (uint32_t i = 0; i < count; ++i)
        value |= static_cast<uint32_t>(b[i]) << (8 * i);
    return value;
}

// Matches ReadPackedUInt32 for first bytes up to 250; from 251 on it takes the full number of
// bytes that the first byte announces.
uint64_t NetworkReader::ReadPackedUInt64()
{
    const uint8_t a0 = m_Buffer.ReadByte();
    if (a0 < 241)
        return a0;
    if (a0 <= 248)
        return 240 + 256 * static_cast<uint64_t>(a0 - 241) + m_Buffer.ReadByte();
    if (a0 == 249)
    {
        const uint8_t* b = m_Buffer.Take(2);
        return 2288 + 256 * static_cast<uint64_t>(b[0]) + b[1];
    }
    // 250 to 255: three to eight bytes.
    const uint32_t count = a0 - 247u;
    // A first byte of 250 gives 3 bytes, 255 gives 8.
    const uint8_t* b = m_Buffer.Take(count);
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

void NetworkReader::ReadFloats(float* values, uint32_t count)
{
    // Taken as one block: if four floats are asked for and 10 bytes are left, no element is set,
    // the position goes to the end and the read raises.
    const uint8_t* b = m_Buffer.Take(4 * count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = std::bit_cast<float>(LoadLittleEndian32(b + 4 * i));
}

std::string NetworkReader::ReadString()
{
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return std::string();
    // The count is in bytes, not characters, and its own two bytes are already consumed when this
    // raises.
    if (count > kMaxStringBytes)
        throw System::IndexOutOfRangeException("ReadString() too long: " + std::to_string(count));
    const std::span<const uint8_t> bytes = m_Buffer.ReadSpan(count);
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Well-formed text is copied as it stands; only malformed text pays for decoding character by
    // character.
    if (NetworkWriter::IsAscii(text) || IsWellFormedUTF8(text))
        return std::string(text);
    std::string decoded;
    // Only a starting size: U+FFFD takes three bytes in UTF-8, so replacing single bad bytes can
    // make the result longer than the input.
    decoded.reserve(text.size() + 8);
    const char* cursor = text.data();
    const char* const end = cursor + text.size();
    while (cursor < end)
        AppendUTF8(decoded, DecodeUTF8(cursor, end));
    return decoded;
}

ByteArray NetworkReader::ReadBytes(int count)
{
    // Refused before the cast, which would turn -1 into 4294967295, so the message shows the count
    // as passed.
    if (count < 0)
        throw System::IndexOutOfRangeException("NetworkReader ReadBytes " + std::to_string(count));
    // Checked against the bytes left before the array is made.
    const std::span<const uint8_t> bytes = m_Buffer.ReadSpan(static_cast<uint32_t>(count));
    return std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

ByteArray NetworkReader::ReadBytesAndSize()
{
    const uint16_t count = ReadUInt16();
    // ReadBytes(0) would give an empty array; here the caller gets null and must test for it
    // before use.
    if (count == 0)
        return nullptr;
    return ReadBytes(count);
}

NetworkHash128 NetworkReader::ReadNetworkHash128()
{
    NetworkHash128 value;
    // Read singly, so a short input raises at the first missing byte, after consuming those before
    // it.
    for (size_t i = 0; i < 16; ++i)
        value.Byte(i) = m_Buffer.ReadByte();
    return value;
}

Vector2 NetworkReader::ReadVector2()
{
    float v[2];
    ReadFloats(v, 2);
    return Vector2(v[0], v[1]);
}

Vector4 NetworkReader::ReadVector4()
{
    float v[4];
    ReadFloats(v, 4);
    return Vector4(v[0], v[1], v[2], v[3]);
}

Color NetworkReader::ReadColor()
{
    float v[4];
    ReadFloats(v, 4);
    return Color(v[0], v[1], v[2], v[3]);
}

Color32 NetworkReader::ReadColor32()
{
    // Separate statements fix the order r, g, b, a; C++ leaves the evaluation order of constructor
    // arguments open, so reads placed there could swap channels. ReadPlane and ReadRay use locals
    // for the same reason.
    const uint8_t r = m_Buffer.ReadByte();
    const uint8_t g = m_Buffer.ReadByte();
    const uint8_t b = m_Buffer.ReadByte();
    const uint8_t a = m_Buffer.ReadByte();
    return Color32(r, g, b, a);
}

Quaternion NetworkReader::ReadQuaternion()
{
    float v[4];
    ReadFloats(v, 4);
    return Quaternion(v[0], v[1], v[2], v[3]);
}

Rect NetworkReader::ReadRect()
{
    float v[4];
    ReadFloats(v, 4);
    return Rect(v[0], v[1], v[2], v[3]);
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
    // Row by row: the sixth float read lands in row 1, column 1.
    for (int row = 0; row < 4; ++row)
    {
        for (int column = 0; column < 4; ++column)
            value.set_Item(row, column, ReadSingle());
    }
    return value;
}
} // namespace OrvaneEngine::Networking

namespace OrvaneEngine::Networking
{
namespace
{
GameObjectRef FindReferenced(NetworkInstanceId netId, bool clientSceneOnly)
{
    if (!clientSceneOnly && NetworkServer::get_active())
        return NetworkServer::FindLocalGameObject(netId);
    return ClientScene::FindLocalObject(netId);
}

// Shared by the three reference reads. The id is consumed whether or not an object is found, so
// the fields after it stay aligned.
GameObjectRef ReadReference(NetworkReader& reader, bool clientSceneOnly, const char* what)
{
    const NetworkInstanceId netId = reader.ReadNetworkId();
    if (netId.IsEmpty())
        return GameObjectRef();
    GameObjectRef found = FindReferenced(netId, clientSceneOnly);
    // An unknown id is no error: the caller gets an empty reference, and a line is logged only at
    // debug level.
    if (!found && LogFilter::get_logDebug())
        Debug::Log(std::string("Read") + what + " netId:" + netId.ToString() + " not found");
    return found;
}
} // namespace

NetworkIdentity* NetworkReader::ReadNetworkIdentity()
{
    // Even an empty reference is passed to FindOn, which decides the result.
    return NetworkIdentity::FindOn(ReadReference(*this, false, "NetworkIdentity"));
}

GameObjectRef NetworkReader::ReadGameObject()
{
    return ReadReference(*this, false, "GameObject");
}

TransformRef NetworkReader::ReadTransform()
{
    const GameObjectRef found = ReadReference(*this, true, "Transform");
    // An id of 0 or an unknown one ends here, before the transform is asked of an empty reference.
    if (!found)
        return TransformRef();
    return TransformRef(static_cast<OrvaneEngine::Object*>(found.get_transform().GetWrapper()));
}
} // namespace OrvaneEngine::Networking
