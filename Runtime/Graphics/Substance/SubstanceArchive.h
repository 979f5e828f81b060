#pragma once
// The package asset: the bytes of a compiled package and, per prototype name, the linked
// data stored for lone materials so that they are not linked again.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class SubstanceArchiveData : public ThreadSharedObject
{
public:
    SubstanceArchiveData() = default;
    ~SubstanceArchiveData() override;

    bool IsCloneDataAvailable(const std::string& name) const;
    // The stored linked data and its size, or null.
    const uint8_t* GetLinkedBinaryData(const std::string& name, size_t* size = nullptr) const;
    bool SaveLinkedBinaryData(const std::string& name, const uint8_t* bytes, size_t size);

    int archiveInstanceID = 0;
    std::vector<uint8_t> packageData;
    bool pushed = false;
    std::set<std::string> pushedNames;

private:
    std::map<std::string, std::vector<uint8_t>> m_LinkedData;
};

class SubstanceArchive : public NamedObject
{
    ORVANE_DECLARE_OBJECT(SubstanceArchive, NamedObject, 184, "SubstanceArchive")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    SubstanceArchive(MemLabelIdentifier label, ObjectCreationMode mode);
    ~SubstanceArchive() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    SubstanceArchiveData* GetArchiveData() const { return m_Data; }
    void SetPackageData(std::vector<uint8_t> bytes) { m_Data->packageData = std::move(bytes); }

private:
    SubstanceArchiveData* m_Data;
};

void RegisterClass_SubstanceArchive();
