/*
 * Manages the purchasing and analytics records as parts of one global manager. The constructor
 * ties both records to their manager, and Transfer nests them as named sub-records of its data.
 * The free getters look the manager up in the context and hand out pointers into it, so callers
 * change the live settings directly.
 */
#include "Runtime/OrvaneConnect/OrvaneConnectSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Modules/ModuleManager.h"

namespace
{
void RegisterModuleClasses_OrvaneConnect(ClassRegistrationContext&)
{
    RegisterClass_OrvaneConnectSettings();
}

// Gives null when the context slot is empty, which both record getters pass on.
OrvaneConnectSettings* GetConnectSettingsPtr()
{
    return dynamic_object_cast<OrvaneConnectSettings>(GetManagerPtrFromContext(ManagerContext::kOrvaneConnectSettings));
}
} // namespace

OrvaneConnectSettings::OrvaneConnectSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
{
    // The transfers below leave out m_Owner, so reading stored data keeps the links set here.
    m_PurchasingSettings.m_Owner = this;
    m_AnalyticsSettings.m_Owner = this;
}

void OrvaneConnectSettings::Reset()
{
    m_AnalyticsSettings.m_Enabled = false;
    m_AnalyticsSettings.m_InitializeOnStartup = true;
    m_AnalyticsSettings.m_TestMode = false;
}

// The pointer refers to a member of the manager and must not be used after the manager is gone.
OrvanePurchasingSettings* GetOrvanePurchasingSettings()
{
    OrvaneConnectSettings* settings = GetConnectSettingsPtr();
    return settings != nullptr ? &settings->GetPurchasingSettings() : nullptr;
}

OrvaneAnalyticsSettings* GetOrvaneAnalyticsSettings()
{
    OrvaneConnectSettings* settings = GetConnectSettingsPtr();
    return settings != nullptr ? &settings->GetAnalyticsSettings() : nullptr;
}

ORVANE_IMPLEMENT_OBJECT(OrvaneConnectSettings, false)

void RegisterClass_OrvaneConnectSettings()
{
    RegisterInitializeClassCallback(OrvaneConnectSettings::kClassID, &OrvaneConnectSettings::RegisterClass, nullptr,
                                    nullptr, nullptr);
}

void RegisterModule_OrvaneConnect()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_OrvaneConnect, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// Only the two flags are stored. The alignment after them puts the record that follows on an
// aligned position.
template<class TransferFunction>
void OrvanePurchasingSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
}

// The order is part of the stored layout: the flags come first, aligned as a group, then each URL
// with an alignment of its own.
template<class TransferFunction>
void OrvaneAnalyticsSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_TestEventUrl, "m_TestEventUrl");
    transfer.Align();
    transfer.Transfer(m_TestConfigUrl, "m_TestConfigUrl");
    transfer.Align();
    transfer.Align();
}

template<class TransferFunction>
void OrvaneConnectSettings::Transfer(TransferFunction& transfer)
{
    // The base data comes first, and the two records follow it under the names that stored data
    // uses.
    Super::Transfer(transfer);
    transfer.Transfer(m_PurchasingSettings, "OrvanePurchasingSettings");
    transfer.Transfer(m_AnalyticsSettings, "OrvaneAnalyticsSettings");
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OrvaneConnectSettings)
