#include "Runtime/Camera/OcclusionPortal.h"

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Orvane::GameObject* go = GetGameObjectPtr();
    return go == nullptr || !go->IsActive() || m_Open;
}

ORVANE_IMPLEMENT_OBJECT(OcclusionPortal, false)

void RegisterClass_OcclusionPortal()
{
    RegisterInitializeClassCallback(OcclusionPortal::kClassID, &OcclusionPortal::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

// ---- Serialisation ----

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void OcclusionPortal::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Open, "m_Open");
    transfer.Align();
    transfer.Transfer(m_Center, "m_Center", 0x200000);
    transfer.Transfer(m_Size, "m_Size", 0x200000);
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
