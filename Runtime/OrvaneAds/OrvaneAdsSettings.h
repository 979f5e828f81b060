/*
 * Keeps the general ads flags, a mask of enabled platforms and one game id for each phone
 * platform. A new object holds the defaults from Reset, and reading stored data overwrites them.
 */
#pragma once
// OrvaneAdsSettings: the ads settings loaded with the global managers. Off unless the
// settings data turns them on; only the iOS (8) and Android (11) platforms have game ids.
#include "Runtime/BaseClasses/GameManager.h"

#include <cstdint>
#include <string>

class OrvaneAdsSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(OrvaneAdsSettings, GlobalGameManager, 292, "OrvaneAdsSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    // These values double as bit numbers in m_EnabledPlatforms, so changing one changes what a
    // stored mask means.
    enum : int
    {
        kPlatformIPhone = 8,
        kPlatformAndroid = 11,
    };

    OrvaneAdsSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    void Reset() override;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool value) { m_Enabled = value; }
    bool GetInitializeOnStartup() const { return m_InitializeOnStartup; }
    void SetInitializeOnStartup(bool value) { m_InitializeOnStartup = value; }
    bool GetTestMode() const { return m_TestMode; }
    void SetTestMode(bool value) { m_TestMode = value; }
    bool IsPlatformEnabled(int platform) const;
    void SetPlatformEnabled(int platform, bool value);
    uint32_t GetEnabledPlatforms() const { return m_EnabledPlatforms; }
    // Returns a copy. A platform without a game id logs an error and yields a fixed text, not an
    // empty string.
    std::string GetGameId(int platform) const;
    void SetGameId(int platform, const std::string& id);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    bool m_Enabled;
    bool m_InitializeOnStartup;
    bool m_TestMode;
    // Bit n stands for platform n, so platforms 0 to 31 can be represented.
    uint32_t m_EnabledPlatforms;
    std::string m_IosGameId;
    std::string m_AndroidGameId;
};

OrvaneAdsSettings& GetOrvaneAdsSettings();
OrvaneAdsSettings* GetOrvaneAdsSettingsPtr();
void RegisterClass_OrvaneAdsSettings();
void RegisterModule_OrvaneAds();
