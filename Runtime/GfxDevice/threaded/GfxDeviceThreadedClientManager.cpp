/*
 * Holds client devices in a reserved list and a released list, both guarded by one mutex on a
 * single shared instance. A device has to be reserved before a release can move it, and the owner
 * empties the released list in one go.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceThreadedClientManager.h"

#include "Runtime/Threads/Thread.h"

#include <algorithm>

GfxDeviceThreadedClientManager& GfxDeviceThreadedClientManager::Get()
{
    static GfxDeviceThreadedClientManager s_Manager;
    return s_Manager;
}

void GfxDeviceThreadedClientManager::ReserveClientDevice(GfxDeviceClient* device)
{
    if (device == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_ReserveReleaseMutex);
    // A device reserved twice keeps one entry, so a single release ends its reservation.
    if (std::find(m_ReservedDevices.begin(), m_ReservedDevices.end(), device) == m_ReservedDevices.end())
        m_ReservedDevices.push_back(device);
}

void GfxDeviceThreadedClientManager::ReleaseClientDevice(GfxDeviceClient* device)
{
    if (Thread::CurrentThreadIsMainThread())
        return;
    std::lock_guard<std::mutex> lock(m_ReserveReleaseMutex);
    auto found = std::find(m_ReservedDevices.begin(), m_ReservedDevices.end(), device);
    if (found == m_ReservedDevices.end())
        return;
    m_ReleasedDevices.push_back(device);
    m_ReservedDevices.erase(found);
}

bool GfxDeviceThreadedClientManager::IsReserved(const GfxDeviceClient* device) const
{
    std::lock_guard<std::mutex> lock(m_ReserveReleaseMutex);
    return std::find(m_ReservedDevices.begin(), m_ReservedDevices.end(), device) != m_ReservedDevices.end();
}

std::vector<GfxDeviceClient*> GfxDeviceThreadedClientManager::TakeReleasedDevices()
{
    std::lock_guard<std::mutex> lock(m_ReserveReleaseMutex);
    std::vector<GfxDeviceClient*> released;
    // The swap under the lock empties the member, so a release that comes later lands in the next
    // batch.
    released.swap(m_ReleasedDevices);
    return released;
}
