#pragma once
// AdsIdHandler: the device's advertising identifier, delivered to script delegates and engine
// listeners waiting for it. The platform layer reads the identifier; every request reads it
// anew (it always succeeds here) and delivers to the requester's kind of waiter only.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

#include <cstdint>
#include <string>
#include <vector>

class IAdsIdListener
{
public:
    virtual ~IAdsIdListener() = default;
    virtual void OnAdsIdRequestDone(const std::string& advertisingId, bool trackingEnabled,
                                    const std::string& errorMessage) = 0;
};

class AdsIdHandler
{
public:
    // A script delegate with an "Invoke(string, bool, string)" method; true.
    bool RequestAdsIdAsync(ScriptingObjectPtr delegate);
    bool RequestAdsIdAsync(IAdsIdListener* listener);

    void AddAdsIdDelegate(ScriptingObjectPtr delegate);
    void AddAdsIdListeners(IAdsIdListener* listener);
    void InvokeAllAdsIdDelegate();
    void InvokeAllAdsIdListeners();
    void InvokeAdsIdDoneDelegate(uint32_t handle);

    // The platform layer's read of the identifier, which stores it here.
    void FetchAdsId();

    const std::string& GetAdvertisingId() const { return m_AdvertisingId; }
    bool GetTrackingEnabled() const { return m_TrackingEnabled; }
    void SetAdsId(const std::string& advertisingId, bool trackingEnabled)
    {
        m_AdvertisingId = advertisingId;
        m_TrackingEnabled = trackingEnabled;
    }
    size_t GetWaitingCount() const { return m_ScriptDelegates.size() + m_Listeners.size(); }

private:
    std::string m_AdvertisingId;
    bool m_TrackingEnabled = false;
    std::string m_ErrorMessage; // always empty on this platform
    std::vector<uint32_t> m_ScriptDelegates;
    std::vector<IAdsIdListener*> m_Listeners;
    Mutex m_ListenersMutex;
};

// Null before run-time initialisation and after its clean-up.
AdsIdHandler* GetAdsIdHandler();

// How the platform reads the identifier and tracking flag; without one the identifier is
// empty and tracking off.
void SetAdsIdProvider(void (*provide)(std::string& advertisingId, bool& trackingEnabled));
