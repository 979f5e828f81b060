/*
 * Streams the settings in one fixed field order and, on the checked read alone, converts the older
 * environment-lighting flag into the present mode.
 */
#include "Runtime/Graphics/GISettings.h"

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

template<class TransferFunction>
void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TRANSFER(m_BounceScale);
    TRANSFER(m_IndirectOutputScale);
    TRANSFER(m_AlbedoBoost);
    TRANSFER(m_TemporalCoherenceThreshold);
    TRANSFER(m_EnvironmentLightingMode);
    TRANSFER(m_EnableBakedLightmaps);
    TRANSFER(m_EnableRealtimeLightmaps);
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Version 1 stored environment lighting as one bool, realtime when it was missing.
        if (transfer.IsVersionSmallerOrEqual(1))
        {
            // Runs after the mode's own transfer above, so the converted value replaces whatever
            // that left: true becomes 0, false becomes 1.
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = dynamicEnvironment ? 0u : 1u;
        }
    }
    transfer.Align();
}

INSTANTIATE_TEMPLATE_TRANSFER(GISettings)
