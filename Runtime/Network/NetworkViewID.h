#pragma once
// The network identity of a view: scene IDs come with the loaded level, allocated IDs from the
// server's batches. The wire form is the shortest of four fixed layouts, so a view ID usually
// costs two bytes per state message.
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <string>

namespace PeerKit
{
class BitStream;
}

class NetworkViewID
{
public:
    DECLARE_SERIALIZE_NO_PPTR(NetworkViewID)

    enum Type : uint32_t
    {
        kAllocatedID = 0,
        kSceneID = 1,
    };

    // The largest values the wire forms carry; nothing beyond them can be written.
    static constexpr uint32_t kMaxSceneID = 16383;
    static constexpr uint32_t kMaxLevelPrefix = 32767;
    static constexpr uint32_t kMaxAllocatedID = (1u << 29) - 1u;

    static NetworkViewID GetUnassigned() { return NetworkViewID(); }

    void SetSceneID(uint32_t id);
    void SetAllocatedID(uint32_t id);
    void ReplaceLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }

    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    uint32_t GetIDValue() const { return m_ID; }
    uint32_t GetType() const { return m_Type; }
    bool IsSceneID() const { return m_Type == kSceneID; }

    // Whether one of the wire forms carries this ID.
    bool FitsWire() const
    {
        return m_Type == kSceneID ? m_ID <= kMaxSceneID && m_LevelPrefix <= kMaxLevelPrefix : m_ID <= kMaxAllocatedID;
    }
    // False (and nothing written) for an ID beyond the wire limits.
    bool Write(PeerKit::BitStream& stream) const;
    // False, leaving the unassigned ID, when the stream holds too few bits.
    bool Read(PeerKit::BitStream& stream);

    std::string ToString() const;

    friend bool operator==(const NetworkViewID& a, const NetworkViewID& b)
    {
        return a.m_LevelPrefix == b.m_LevelPrefix && a.m_ID == b.m_ID && a.m_Type == b.m_Type;
    }
    friend bool operator!=(const NetworkViewID& a, const NetworkViewID& b) { return !(a == b); }

private:
    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocatedID;
};

// The stored form: the level prefix is not kept (it is the loading level's).
template<class TransferFunction>
void NetworkViewID::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_ID);
    TRANSFER(m_Type);
}
