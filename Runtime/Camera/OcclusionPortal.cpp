/*
 * Keeps the renderer scene's gate for a portal in step with the open flag and the game object's
 * active state. Loading and SetIsOpen both go through PushEnabledState; deactivation opens the
 * gate directly.
 */
#include "Runtime/Camera/OcclusionPortal.h"

#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/RendererScene.h"

bool OcclusionPortal::CalculatePortalEnabled() const
{
    const Orvane::GameObject* go = GetGameObjectPtr();
    return go == nullptr || !go->IsActive() || m_Open;
}

void OcclusionPortal::PushEnabledState()
{
    // Index -1 means there is no gate yet, so nothing is sent. SetPortalIndex itself does not push
    // the state.
    if (m_PortalIndex != -1)
        Orvane::GetRendererScene().SetOcclusionPortalEnabled(m_PortalIndex, CalculatePortalEnabled());
}

void OcclusionPortal::SetIsOpen(bool open)
{
    m_Open = open;
    PushEnabledState();
}

void OcclusionPortal::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PushEnabledState();
}

void OcclusionPortal::Deactivate(Orvane::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Sends true without asking CalculatePortalEnabled, so the result does not hang on the
    // object's active flag at this moment. m_Open is unchanged and counts again at the next push.
    if (m_PortalIndex != -1)
        Orvane::GetRendererScene().SetOcclusionPortalEnabled(m_PortalIndex, true);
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
    if constexpr (TransferFunction::IsReading())
    {
        ReplaceNonFiniteVector(m_Center, Vector3f(0.0f, 0.0f, 0.0f));
        ReplaceNonFiniteVector(m_Size, Vector3f(1.0f, 1.0f, 1.0f));
    }
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OcclusionPortal)
