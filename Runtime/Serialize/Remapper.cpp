#include "Runtime/Serialize/Remapper.h"

#include "Runtime/BaseClasses/BaseObject.h"

int Remapper::GetOrGenerateMemoryID(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex == -1)
        return 0;
    if (m_RangeFileIndex != -1 && identifier.serializedFileIndex == m_RangeFileIndex)
        return int(int64_t(m_RangeFirst) + identifier.localIdentifierInFile * 2);
    auto found = m_SerializedObjectToInstanceID.find(identifier);
    if (found != m_SerializedObjectToInstanceID.end())
        return found->second;
    m_HighestInstanceID += 2;
    m_SerializedObjectToInstanceID.emplace(identifier, m_HighestInstanceID);
    m_InstanceIDToSerializedObject.emplace(m_HighestInstanceID, identifier);
    return m_HighestInstanceID;
}

bool Remapper::InstanceIDToSerializedObjectIdentifier(int instanceID, SerializedObjectIdentifier& out) const
{
    if (m_RangeFileIndex != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast)
    {
        out.serializedFileIndex = m_RangeFileIndex;
        out.localIdentifierInFile = (int64_t(instanceID) - m_RangeFirst) / 2;
        return true;
    }
    auto found = m_InstanceIDToSerializedObject.find(instanceID);
    if (found == m_InstanceIDToSerializedObject.end())
    {
        out = SerializedObjectIdentifier();
        return false;
    }
    out = found->second;
    return true;
}

void Remapper::Remove(int instanceID)
{
    auto found = m_InstanceIDToSerializedObject.find(instanceID);
    if (found == m_InstanceIDToSerializedObject.end())
        return;
    m_SerializedObjectToInstanceID.erase(found->second);
    m_InstanceIDToSerializedObject.erase(found);
}

void Remapper::RemoveCompletePathID(int serializedFileIndex, std::vector<int>& removedIDs)
{
    for (auto it = m_SerializedObjectToInstanceID.begin(); it != m_SerializedObjectToInstanceID.end();)
    {
        if (it->first.serializedFileIndex != serializedFileIndex)
        {
            ++it;
            continue;
        }
        removedIDs.push_back(it->second);
        m_InstanceIDToSerializedObject.erase(it->second);
        it = m_SerializedObjectToInstanceID.erase(it);
    }
}

void Remapper::GetAllLoadedObjectsAtPath(int serializedFileIndex, std::set<int>& out) const
{
    for (const auto& [identifier, instanceID] : m_SerializedObjectToInstanceID)
        if (identifier.serializedFileIndex == serializedFileIndex && Object::IDToPointer(instanceID) != nullptr)
            out.insert(instanceID);
}

void Remapper::SetActiveRange(int first, int last, int fileIndex)
{
    m_RangeFirst = first;
    m_RangeLast = last;
    m_RangeFileIndex = fileIndex;
}
