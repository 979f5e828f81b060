#pragma once
// BitStream: what a script's OnSerializeNetworkView receives. Each Serialize writes the variable
// or reads into it, as the stream's direction says, through the engine's state packer; floats,
// vectors and rotations are sent only when they drift past the maximum difference. A stream kept
// after the serialiser returned raises the null-reference exception.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/NetworkViewID.h"
#include "scripting-api/Quaternion.h"
#include "scripting-api/Vector3.h"

#include <string>

class BitstreamPacker;

namespace OrvaneEngine
{
class BitStreamRef
{
public:
    explicit BitStreamRef(BitStream* stream) : m_Stream(stream) {}

    bool get_isReading() const;
    bool get_isWriting() const;
    void Serialize(bool& value) const;
    // Only the character's low byte travels; reading replaces only the low byte.
    void Serialize(char16_t& value) const;
    void Serialize(int16_t& value) const;
    void Serialize(int32_t& value) const;
    void Serialize(float& value, float maxDelta = 0.00001f) const;
    void Serialize(Quaternion& value, float maxDelta = 0.00001f) const;
    void Serialize(Vector3& value, float maxDelta = 0.00001f) const;
    void Serialize(NetworkPlayer& value) const;
    void Serialize(NetworkViewID& value) const;
    void Serialize(std::string& value) const;

private:
    BitstreamPacker& Packer() const;
    BitStream* m_Stream;
};
} // namespace OrvaneEngine
