#pragma once
// Remapper: the stable instance ID of every stored object that was ever named, as a
// (global file index, local ID) pair. IDs of stored objects are positive and even; a
// reserved range hands out IDs of one file by arithmetic instead of map entries (scenes).
#include "Runtime/Serialize/LocalSerializedObjectIdentifier.h"
#include "Runtime/Serialize/RemapperTable.h"

#include <cstdint>
#include <set>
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

inline bool operator==(const SerializedObjectIdentifier& a, const SerializedObjectIdentifier& b)
{
    return a.serializedFileIndex == b.serializedFileIndex && a.localIdentifierInFile == b.localIdentifierInFile;
}

// Hash tables: loading looks up every object; only unloading a whole file walks them.
struct RemapperByIdentifier;
struct RemapperByInstanceID;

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
    size_t GetMappedCount() const { return m_InstanceIDToSerializedObject.Size(); }

private:
    RemapperTable<RemapperByIdentifier> m_SerializedObjectToInstanceID;
    RemapperTable<RemapperByInstanceID> m_InstanceIDToSerializedObject;
    int m_HighestInstanceID = 0;
    int m_RangeFirst = 0;
    int m_RangeLast = 0;
    int m_RangeFileIndex = -1;
};
