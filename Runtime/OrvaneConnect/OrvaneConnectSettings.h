/*
 * Declares two plain records and the global manager that contains them by value. Each record
 * describes its own serialised fields, and the manager transfers them in turn. The accessors
 * return references, so a setter called on a record changes the manager itself.
 */
#pragma once
// OrvaneConnectSettings: the purchasing and analytics settings, two records serialised as
// named sub-records. Analytics is off unless the settings data turns it on.
#include "Runtime/BaseClasses/GameManager.h"

#include <string>

// The records hold a pointer to the manager that contains them, so its name is needed before its
// definition.
class OrvaneConnectSettings;

struct OrvanePurchasingSettings
{
    // Set by the manager's constructor and not serialised; a record made on its own keeps null.
    OrvaneConnectSettings* m_Owner = nullptr;
    bool m_Enabled = false;
    bool m_TestMode = false;

    static const char* GetTypeString() { return "OrvanePurchasingSettings"; }
    // The transferred fields are two flags, with no object references among them. The owner
    // pointer is not transferred.
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void SetEnabled(bool value) { m_Enabled = value; }
    void SetTestMode(bool value) { m_TestMode = value; }
};

struct OrvaneAnalyticsSettings
{
    OrvaneConnectSettings* m_Owner = nullptr;
    bool m_Enabled = false;
    // On by default, but separate from m_Enabled, which starts off.
    bool m_InitializeOnStartup = true;
    bool m_TestMode = false;
    // Both URLs start empty and keep their values through the manager's Reset.
    std::string m_TestEventUrl;
    std::string m_TestConfigUrl;

    static const char* GetTypeString() { return "OrvaneAnalyticsSettings"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    void SetEnabled(bool value) { m_Enabled = value; }
    void SetInitializeOnStartup(bool value) { m_InitializeOnStartup = value; }
    void SetTestMode(bool value) { m_TestMode = value; }
    void SetTestEventUrl(const std::string& url) { m_TestEventUrl = url; }
    void SetTestConfigUrl(const std::string& url) { m_TestConfigUrl = url; }
};

class OrvaneConnectSettings : public GlobalGameManager
{
    ORVANE_DECLARE_OBJECT(OrvaneConnectSettings, GlobalGameManager, 310, "OrvaneConnectSettings")
    ORVANE_DECLARE_OBJECT_SERIALIZE()
public:
    OrvaneConnectSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    // The analytics flags only; the test URLs stay.
    void Reset() override;

    // The reference stays valid as long as the manager lives; reading new data changes the same
    // record in place.
    OrvanePurchasingSettings& GetPurchasingSettings() { return m_PurchasingSettings; }
    OrvaneAnalyticsSettings& GetAnalyticsSettings() { return m_AnalyticsSettings; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Held by value, so that each record lives and dies with the manager its m_Owner names.
    OrvanePurchasingSettings m_PurchasingSettings;
    OrvaneAnalyticsSettings m_AnalyticsSettings;
};

// The records of the manager in the context; null when it is not loaded.
OrvanePurchasingSettings* GetOrvanePurchasingSettings();
OrvaneAnalyticsSettings* GetOrvaneAnalyticsSettings();
void RegisterClass_OrvaneConnectSettings();
void RegisterModule_OrvaneConnect();
