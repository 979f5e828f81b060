#pragma once
// Remapper: the stable instance ID of every stored object that was ever named, as a
// (global file index, local ID) pair. IDs of stored objects are positive and even; a
// reserved range hands out IDs of one file by arithmetic instead of map entries (scenes).
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"

#include <cstdint>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

struct SerializedObjectIdentifier
{
    int serializedFileIndex = -1;
    int64_t localIdentifierInFile = 0;

    friend bool operator<(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
    {
        return a.serializedFileIndex != b.serializedFileIndex ? a.serializedFileIndex < b.serializedFileIndex
                                                              : a.localIdentifierInFile < b.localIdentifierInFile;
    }
};

struct SerializedObjectIdentifierHash
{
    size_t operator()(const SerializedObjectIdentifier& identifier) const
    {
        const uint64_t mixed = uint64_t(identifier.localIdentifierInFile) * 0x9E3779B97F4A7C15ull ^
                               uint64_t(uint32_t(identifier.serializedFileIndex)) * 0xC2B2AE3D27D4EB4Full;
        return size_t(mixed ^ (mixed >> 29));
    }
};

inline bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
{
    return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
}

// Hash maps: loading looks up every object; only unloading a whole file walks them.
class Remapper
{
public:
    // 0 for file index -1.
    int GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier);
    // (-1, 0) and false for an ID that is not from a file.
    bool InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out) const;
    void Remove(int instanceID);
    void RemoveCompletePathID(int serializedFileIndex, std::vector<int>& removedIDs);
    // The mapped IDs of the file whose objects are in the object registry.
    void GetAllLoadedObjectsAtPath(int serializedFileIndex, std::set<int>& out) const;

    int GetHighestInstanceID() const { return m_HighestInstanceID; }
    void SetHighestInstanceID(int id) { m_HighestInstanceID = id; }
    // Reserves first..last (both even) for one file; none active when fileIndex is -1.
    void SetActiveRange(int first, int last, int fileIndex);
    size_t GetMappedCount() const { return m_InstanceIDToSerializedObject.size(); }

private:
    std::unordered_map<SerializedObjectIdentifier, int, SerializedObjectIdentifierHash> m_SerializedObjectToInstanceID;
    std::unordered_map<int, SerializedObjectIdentifier> m_InstanceIDToSerializedObject;
    int m_HighestInstanceID = 0;
    int m_RangeFirst = 0;
    int m_RangeLast = 0;
    int m_RangeFileIndex = -1;
};
