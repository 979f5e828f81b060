/*
 * Forwards each on-demand resource call to the device host and keeps no state here. The request
 * returned on creation is the handle that the progress, priority and path calls take, until it is
 * released.
 */
#include "PlatformDependent/iPhonePlayer/OnDemandResourcesEntry.h"

#include "Runtime/Misc/DeviceHost.h"

#include <algorithm>

OrvaneOnDemandResourcesRequest* OnDemandResourcesCreateRequest(const std::vector<std::string>& tags,
                                                               OnDemandResourcesCallback callback, void* userData)
{
    // Works on a copy because the caller's list is const.
    std::vector<std::string> set = tags;
    // std::unique drops only neighbouring repeats, so sorting must come first: "b", "a", "b"
    // becomes "a", "b", "b" and then "a", "b".
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return GetDeviceHost().CreateOnDemandResourcesRequest(set, callback, userData);
}

void OnDemandResourcesRelease(OrvaneOnDemandResourcesRequest* request)
{
    GetDeviceHost().ReleaseOnDemandResourcesRequest(request);
}

float OnDemandResourcesGetProgress(OrvaneOnDemandResourcesRequest* request)
{
    return GetDeviceHost().GetOnDemandResourcesProgress(request);
}

float OnDemandResourcesGetLoadingPriority(OrvaneOnDemandResourcesRequest* request)
{
    return GetDeviceHost().GetOnDemandResourcesLoadingPriority(request);
}

void OnDemandResourcesSetLoadingPriority(OrvaneOnDemandResourcesRequest* request, float priority)
{
    GetDeviceHost().SetOnDemandResourcesLoadingPriority(request, priority);
}

std::string OnDemandResourcesGetResourcePath(OrvaneOnDemandResourcesRequest* request, const std::string& name)
{
    return GetDeviceHost().GetOnDemandResourcePath(request, name.c_str());
}
