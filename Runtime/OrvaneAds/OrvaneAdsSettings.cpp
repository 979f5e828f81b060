/*
 * Holds the ads switches, fills them with defaults, and reads and writes them as one serialised
 * object. Construction goes through Reset, and Transfer replaces those values when stored data is
 * read. The platform switches share one bit mask, which the setter changes for the two phone
 * platforms alone. Registration passes from the module callback to the class callback, and the two
 * free getters find the instance in the manager context.
 */
#include "Runtime/OrvaneAds/OrvaneAdsSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kInvalidGameId = "Invalid Game Id";

void RegisterModuleClasses_OrvaneAds(ClassRegistrationContext&)
{
    RegisterClass_OrvaneAdsSettings();
}
} // namespace

OrvaneAdsSettings::OrvaneAdsSettings(MemLabelIdentifier label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The members have no initialisers, so this call gives them their first values.
    Reset();
}

void OrvaneAdsSettings::Reset()
{
    m_Enabled = false;
    m_InitializeOnStartup = true;
    m_TestMode = false;
    // With every bit set, a platform counts as enabled until its bit is cleared.
    m_EnabledPlatforms = 0xFFFFFFFFu;
    m_IosGameId.clear();
    m_AndroidGameId.clear();
}

bool OrvaneAdsSettings::IsPlatformEnabled(int platform) const
{
    // The range test comes first because a shift by a negative count, or by 32 or more, is
    // undefined. Platform 11 tests bit 0x800.
    return platform >= 0 && platform < 32 && (m_EnabledPlatforms & (1u << platform)) != 0;
}

void OrvaneAdsSettings::SetPlatformEnabled(int platform, bool value)
{
    // Other platforms keep their bits: from the defaults, disabling 3 leaves 0xFFFFFFFF while
    // disabling 8 gives 0xFFFFFEFF.
    if (platform != kPlatformIPhone && platform != kPlatformAndroid)
        return;
    if (value)
        m_EnabledPlatforms |= 1u << platform;
    else
        m_EnabledPlatforms &= ~(1u << platform);
}

std::string OrvaneAdsSettings::GetGameId(int platform) const
{
    if (platform == kPlatformIPhone)
        return m_IosGameId;
    if (platform == kPlatformAndroid)
        return m_AndroidGameId;
    // An id that was never set comes back empty, so this text tells an unsupported platform from
    // an unset id.
    ErrorString("Error: Trying to get gameId on unsupported platform");
    return kInvalidGameId;
}

void OrvaneAdsSettings::SetGameId(int platform, const std::string& id)
{
    if (platform == kPlatformIPhone)
        m_IosGameId = id;
    else if (platform == kPlatformAndroid)
        m_AndroidGameId = id;
    else
        ErrorString("Error: Trying to set gameId on unsupported platform");
}

OrvaneAdsSettings& GetOrvaneAdsSettings()
{
    return static_cast<OrvaneAdsSettings&>(GetManagerFromContext(ManagerContext::kOrvaneAdsSettings));
}

OrvaneAdsSettings* GetOrvaneAdsSettingsPtr()
{
    // Callers that may run before the settings are loaded use this form and test for null.
    return dynamic_object_cast<OrvaneAdsSettings>(GetManagerPtrFromContext(ManagerContext::kOrvaneAdsSettings));
}

ORVANE_IMPLEMENT_OBJECT(OrvaneAdsSettings, false)

void RegisterClass_OrvaneAdsSettings()
{
    RegisterInitializeClassCallback(OrvaneAdsSettings::kClassID, &OrvaneAdsSettings::RegisterClass, nullptr, nullptr,
                                    nullptr);
}

void RegisterModule_OrvaneAds()
{
    ModuleManager::Get().RegisterModule(&RegisterModuleClasses_OrvaneAds, nullptr, nullptr, nullptr);
}

#include "Runtime/BaseClasses/ObjectTransferImpl.h"

// Order and names form the stored layout. The three flags are aligned before the 32-bit mask, and
// each string is aligned after it.
template<class TransferFunction>
void OrvaneAdsSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_InitializeOnStartup, "m_InitializeOnStartup");
    transfer.Transfer(m_TestMode, "m_TestMode");
    transfer.Align();
    transfer.Transfer(m_EnabledPlatforms, "m_EnabledPlatforms");
    transfer.Transfer(m_IosGameId, "m_IosGameId");
    transfer.Align();
    transfer.Transfer(m_AndroidGameId, "m_AndroidGameId");
    transfer.Align();
}

ORVANE_IMPLEMENT_OBJECT_SERIALIZE(OrvaneAdsSettings)
