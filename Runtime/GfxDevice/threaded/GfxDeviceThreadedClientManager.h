#pragma once
// The client devices that record into queues of their own for one worker. A client is
// reserved while it may still write; the worker releases it once it has read the client's
// last command, and the owner then collects it.
#include <mutex>
#include <vector>

class GfxDeviceClient;

class GfxDeviceThreadedClientManager
{
public:
    static GfxDeviceThreadedClientManager& Get();

    void ReserveClientDevice(GfxDeviceClient* device);
    // From the worker's thread: a reserved device moves to the released ones. On the main
    // thread (a worker without a thread of its own) nothing happens.
    void ReleaseClientDevice(GfxDeviceClient* device);
    bool IsReserved(const GfxDeviceClient* device) const;
    // The released devices, handed over (the list is emptied).
    std::vector<GfxDeviceClient*> TakeReleasedDevices();

private:
    mutable std::mutex m_ReserveReleaseMutex;
    std::vector<GfxDeviceClient*> m_ReservedDevices;
    std::vector<GfxDeviceClient*> m_ReleasedDevices;
};
