#pragma once
// PPtr<T>: a typed reference to an engine object, held as its instance ID (0 for none).
// It is serialised as "m_FileID" (int) and "m_PathID" (SInt64): between serialised files
// (instruction bit 0x1) as the file index and the file-local identifier, in memory streams
// (cloning) as the instance ID and 8 zero bytes. Dereferencing finds the object in the
// instance-ID table, else asks the persistent manager to load it.
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/Serialize/SerializeUtility.h"

#include <cstdint>
#include <string>

// The transfer flag that marks a transfer to or from a serialised file.
enum : uint32_t
{
    kTransferReadWriteFromSerializedFile = 0x1,
};

// Reference remapping recognises every reference by this base.
class PPtrBase
{
public:
    static constexpr bool IsObjectReference() { return true; }
    static constexpr bool MightContainPPtr() { return true; }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    bool IsNull() const { return m_InstanceID == 0; }

    // The reference's two serialised fields, whatever the referenced class.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    int m_InstanceID = 0;
};

template<class T>
class PPtr : public PPtrBase
{
public:
    PPtr() = default;
    PPtr(const T* object) { m_InstanceID = object != nullptr ? object->GetInstanceID() : 0; }
    static PPtr FromInstanceID(int instanceID)
    {
        PPtr p;
        p.m_InstanceID = instanceID;
        return p;
    }

    PPtr& operator=(const T* object)
    {
        m_InstanceID = object != nullptr ? object->GetInstanceID() : 0;
        return *this;
    }

    // Null for ID 0 without touching the registry.
    operator T*() const
    {
        if (m_InstanceID == 0)
            return nullptr;
        return dynamic_object_cast<T>(InstanceIDToObject(m_InstanceID));
    }
    // The same lookup without the test for 0; an object of another class is never handed out
    // as a T (a file can name any object).
    T* operator->() const { return dynamic_object_cast<T>(InstanceIDToObject(m_InstanceID)); }
    T& operator*() const { return *operator->(); }

    // "PPtr<" + class name + ">"; the holder declares the reference under it.
    static const char* GetTypeString()
    {
        static const std::string s_TypeString = std::string("PPtr<") + T::GetClassStringStatic() + ">";
        return s_TypeString.c_str();
    }

    friend bool operator==(const PPtr& a, const PPtr& b) { return a.m_InstanceID == b.m_InstanceID; }
    friend bool operator!=(const PPtr& a, const PPtr& b) { return a.m_InstanceID != b.m_InstanceID; }
    friend bool operator<(const PPtr& a, const PPtr& b) { return a.m_InstanceID < b.m_InstanceID; }
};

// The stream form of a reference: (m_FileID, m_PathID) from an instance ID and back.
inline void PPtrToStreamedIdentifier(int instanceID, uint32_t transferFlags, int& fileID, int64_t& pathID)
{
    if ((transferFlags & kTransferReadWriteFromSerializedFile) != 0)
    {
        LocalSerializedObjectIdentifier identifier;
        InstanceIDToLocalSerializedObjectIdentifier(instanceID, identifier);
        fileID = identifier.localSerializedFileIndex;
        pathID = identifier.localIdentifierInFile;
        return;
    }
    fileID = instanceID;
    pathID = 0;
}

inline int StreamedIdentifierToPPtr(int fileID, int64_t pathID, uint32_t transferFlags)
{
    if ((transferFlags & kTransferReadWriteFromSerializedFile) != 0)
    {
        LocalSerializedObjectIdentifier identifier;
        identifier.localSerializedFileIndex = fileID;
        identifier.localIdentifierInFile = pathID;
        int instanceID = 0;
        LocalSerializedObjectIdentifierToInstanceID(identifier, instanceID);
        return instanceID;
    }
    return fileID;
}

// The two fields of a reference. A checked read keeps the current reference for an absent
// field (the pair is pre-filled from it).
template<class TransferFunction>
void TransferPPtrIdentifier(int& instanceID, TransferFunction& transfer)
{
    int fileID = 0;
    int64_t pathID = 0;
    PPtrToStreamedIdentifier(instanceID, transfer.GetFlags(), fileID, pathID);
    transfer.Transfer(fileID, "m_FileID", kHideInEditorMask);
    transfer.Transfer(pathID, "m_PathID", kHideInEditorMask);
    if constexpr (TransferFunction::IsReading())
        instanceID = StreamedIdentifierToPPtr(fileID, pathID, transfer.GetFlags());
}

template<class TransferFunction>
void PPtrBase::Transfer(TransferFunction& transfer)
{
    TransferPPtrIdentifier(m_InstanceID, transfer);
}
