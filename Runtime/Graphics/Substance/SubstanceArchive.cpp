/*
 * Keeps a compiled package's bytes and the linked data saved per name in one shared block that the
 * archive creates and later releases. Serialisation moves only the package bytes, so linked data
 * lives in memory alone and is absent after a fresh load.
 */
#include "Runtime/Graphics/Substance/SubstanceArchive.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/Utilities/LogAssert.h"

ORVANE_IMPLEMENT_OBJECT(SubstanceArchive, false)
ORVANE_IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

SubstanceArchiveData::~SubstanceArchiveData() = default;

bool SubstanceArchiveData::IsCloneDataAvailable(const std::string& name) const
{
    return m_LinkedData.count(name) != 0;
}

const uint8_t* SubstanceArchiveData::GetLinkedBinaryData(const std::string& name, size_t* size) const
{
    const auto it = m_LinkedData.find(name);
    if (size)
        *size = it == m_LinkedData.end() ? 0 : it->second.size();
    return it == m_LinkedData.end() ? nullptr : it->second.data();
}

// The first save under a name wins and later ones are refused, so bytes handed out by
// GetLinkedBinaryData are not replaced by another save. Null or empty input is refused too, so a
// stored entry holds at least one byte.
bool SubstanceArchiveData::SaveLinkedBinaryData(const std::string& name, const uint8_t* bytes, size_t size)
{
    if (IsCloneDataAvailable(name))
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    if (bytes == nullptr || size == 0)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    m_LinkedData[name].assign(bytes, bytes + size);
    return true;
}

SubstanceArchive::SubstanceArchive(MemLabelIdentifier label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Data(ORVANE_NEW(SubstanceArchiveData, kMemSubstance)())
{
}

SubstanceArchive::~SubstanceArchive()
{
    m_Data->Release(kMemSubstance);
}

template<class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data->packageData, "m_PackageData");
    transfer.Align();
    transfer.Align();
}

void SubstanceArchive::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Until this runs the shared block carries ID 0; afterwards code that holds only the block can
    // tell which archive it belongs to.
    m_Data->archiveInstanceID = GetInstanceID();
}

void RegisterClass_SubstanceArchive()
{
    RegisterInitializeClassCallback(SubstanceArchive::kClassID, &SubstanceArchive::RegisterClass, nullptr, nullptr,
                                    nullptr);
}
