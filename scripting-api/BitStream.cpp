/*
 * Each Serialize overload turns the script value into the type the packer takes, passes it by
 * reference and copies the result back. The same code thus serves both directions: the packer
 * decides whether it reads or writes.
 */
#include "scripting-api/BitStream.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/BitstreamPacker.h"

namespace OrvaneEngine
{
// Resolved on each call and not cached, so a stream whose pointer has been cleared raises instead
// of using a stale packer.
BitstreamPacker& BitStreamRef::Packer() const
{
    if (m_Stream == nullptr || m_Stream->m_Ptr == nullptr)
        throw System::NullReferenceException(System::NullReferenceException::kNullReferenceMessage);
    return *static_cast<BitstreamPacker*>(m_Stream->m_Ptr);
}

bool BitStreamRef::get_isReading() const
{
    return Packer().IsReading();
}

bool BitStreamRef::get_isWriting() const
{
    return !Packer().IsReading();
}

void BitStreamRef::Serialize(bool& value) const
{
    Packer().Serialize(value);
}

void BitStreamRef::Serialize(char16_t& value) const
{
    BitstreamPacker& packer = Packer();
    // With value 0x1234, writing sends 0x34; reading 0xAB gives 0x12AB, the high byte being the
    // receiver's own.
    uint8_t low = static_cast<uint8_t>(value & 0xFF);
    packer.Serialize(low);
    if (packer.IsReading())
        value = static_cast<char16_t>((value & 0xFF00) | low);
}

void BitStreamRef::Serialize(int16_t& value) const
{
    short number = value;
    Packer().Serialize(number);
    value = number;
}

void BitStreamRef::Serialize(int32_t& value) const
{
    // Only the type changes, not the bits: -1 travels as 0xFFFFFFFF and returns as -1.
    uint32_t number = static_cast<uint32_t>(value);
    Packer().Serialize(number);
    value = static_cast<int32_t>(number);
}

void BitStreamRef::Serialize(float& value, float maxDelta) const
{
    Packer().Serialize(value, maxDelta);
}

void BitStreamRef::Serialize(Quaternion& value, float maxDelta) const
{
    // Starts from the current value, so the packer has it to compare or send.
    Quaternionf native(value.x, value.y, value.z, value.w);
    Packer().Serialize(native, maxDelta);
    value = Quaternion(native.x, native.y, native.z, native.w);
}

void BitStreamRef::Serialize(Vector3& value, float maxDelta) const
{
    Vector3f native(value.x, value.y, value.z);
    Packer().Serialize(native, maxDelta);
    value = Vector3(native.x, native.y, native.z);
}

void BitStreamRef::Serialize(NetworkPlayer& value) const
{
    // The index is the only part of a player that travels.
    Serialize(value.index);
}

void BitStreamRef::Serialize(NetworkViewID& value) const
{
    ::NetworkViewID native = value.ToNative();
    Packer().Serialize(native);
    value = NetworkViewID::FromNative(native);
}

void BitStreamRef::Serialize(std::string& value) const
{
    Packer().Serialize(value);
}
} // namespace OrvaneEngine
