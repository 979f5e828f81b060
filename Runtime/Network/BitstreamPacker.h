#pragma once
// BitstreamPacker: the one path by which the legacy layer writes and reads values on a bit
// stream. The same call sequence serves both directions: each Serialize either writes the value
// or reads into the same variable. With a previous state the packer delta-compresses: a value
// equal to the baseline costs one flag bit, and a new state buffer (native-order values, in call
// order, no padding) is built as the next baseline, identically at both ends.
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PeerKit
{
class BitStream;
}

class BitstreamPacker
{
public:
    // With delta: previous (may be null with size 0) is the baseline, newState receives the next
    // one (null: no delta). The previous bytes must outlive the packer.
    BitstreamPacker(PeerKit::BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* previous,
                    int previousSize, bool reading);
    BitstreamPacker(PeerKit::BitStream& stream, bool reading);

    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(bool& value);
    void Serialize(uint8_t& value);
    void Serialize(short& value);
    void Serialize(uint32_t& value);
    void Serialize(NetworkViewID& value);
    void Serialize(std::string& value);
    // Raw bytes of a known length, as they are; never delta-compressed.
    void Serialize(char* data, int length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsOk() const { return m_Ok; }
    bool IsDelta() const { return m_NewState != nullptr; }
    PeerKit::BitStream& GetStream() { return m_Stream; }
    // Cuts the new state to what this pass wrote. A receiver's buffer starts as long as its
    // baseline; after a shorter state (a shorter string) it would keep stale bytes the sender's
    // buffer does not have.
    void TrimNewState();

    // The string bound of the wire form.
    static constexpr int kMaxStringCharacters = 4096;

private:
    void ReadPackBytes(void* out, size_t size);
    void WritePackBytes(const void* in, size_t size);
    template<class T>
    T ReadPackState();
    template<class T>
    void WritePackState(const T& value);
    template<class T>
    void SerializeNumber(T& value);
    std::string ReadPackString();
    void WritePackString(const std::string& value);

    PeerKit::BitStream& m_Stream;
    int m_ReadPos = 0;
    const uint8_t* m_Previous = nullptr;
    int m_PreviousSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    int m_WritePos = 0;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_Ok = true;
};
