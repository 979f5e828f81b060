#include "Runtime/Misc/AdsIdHandler.h"

#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// Created by the run-time initialisation, destroyed by its clean-up.
RuntimeStatic<AdsIdHandler> s_AdsIdHandler(kMemManager, 16, "", "",
                                           RuntimeStatic<AdsIdHandler>::kInitializeAtRuntimeInit, 0);
void (*s_AdsIdProvider)(std::string&, bool&) = nullptr;
} // namespace

AdsIdHandler* GetAdsIdHandler()
{
    return s_AdsIdHandler.Get();
}

void SetAdsIdProvider(void (*provide)(std::string& advertisingId, bool& trackingEnabled))
{
    s_AdsIdProvider = provide;
}

void AdsIdHandler::FetchAdsId()
{
    std::string id;
    bool tracking = false;
    if (s_AdsIdProvider != nullptr)
        s_AdsIdProvider(id, tracking);
    SetAdsId(id, tracking);
}

bool AdsIdHandler::RequestAdsIdAsync(ScriptingObjectPtr delegate)
{
    AddAdsIdDelegate(delegate);
    FetchAdsId();
    InvokeAllAdsIdDelegate();
    return true;
}

bool AdsIdHandler::RequestAdsIdAsync(IAdsIdListener* listener)
{
    AddAdsIdListeners(listener);
    FetchAdsId();
    InvokeAllAdsIdListeners();
    return true;
}

void AdsIdHandler::AddAdsIdDelegate(ScriptingObjectPtr delegate)
{
    m_ScriptDelegates.push_back(scripting_gchandle_new(delegate));
}

void AdsIdHandler::AddAdsIdListeners(IAdsIdListener* listener)
{
    Mutex::AutoLock lock(m_ListenersMutex);
    m_Listeners.push_back(listener);
}

void AdsIdHandler::InvokeAdsIdDoneDelegate(uint32_t handle)
{
    // A delegate whose object was collected is skipped; its handle is freed either way.
    if (ScriptingObjectPtr delegate = scripting_gchandle_get_target(handle))
    {
        ScriptingInvocation invocation(delegate, "Invoke");
        invocation.arguments.AddString(m_AdvertisingId);
        invocation.arguments.AddBoolean(m_TrackingEnabled);
        invocation.arguments.AddString(m_ErrorMessage);
        // An exception is logged and the next delegate is still called.
        invocation.logException = true;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
    }
    scripting_gchandle_free(handle);
}

void AdsIdHandler::InvokeAllAdsIdDelegate()
{
    // Taken first: a delegate may request again, which queues for the next delivery.
    std::vector<uint32_t> handles;
    handles.swap(m_ScriptDelegates);
    for (uint32_t handle : handles)
        InvokeAdsIdDoneDelegate(handle);
}

void AdsIdHandler::InvokeAllAdsIdListeners()
{
    Mutex::AutoLock lock(m_ListenersMutex);
    for (IAdsIdListener* listener : m_Listeners)
        listener->OnAdsIdRequestDone(m_AdvertisingId, m_TrackingEnabled, m_ErrorMessage);
    m_Listeners.clear();
}
