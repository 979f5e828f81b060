#include "Runtime/Misc/PreloadData.h"

#include "Runtime/Allocator/MemoryMacros.h"

ORVANE_IMPLEMENT_OBJECT(PreloadData, false)

void RegisterClass_PreloadData()
{
    RegisterInitializeClassCallback(PreloadData::kClassID, &PreloadData::RegisterClass, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(PreloadData)
