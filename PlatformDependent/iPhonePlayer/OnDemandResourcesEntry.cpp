#include "PlatformDependent/iPhonePlayer/OnDemandResourcesEntry.h"

#include "Classes/Orvane/OnDemandResources.h"

#include <algorithm>

OrvaneOnDemandResourcesRequest* OnDemandResourcesCreateRequest(const std::vector<std::string>& tags,
                                                               OnDemandResourcesCallback callback, void* userData)
{
    std::vector<std::string> set = tags;
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return OrvaneOnDemandResourcesCreateRequest(set, callback, userData);
}

void OnDemandResourcesRelease(OrvaneOnDemandResourcesRequest* request)
{
    OrvaneOnDemandResourcesRelease(request);
}

float OnDemandResourcesGetProgress(OrvaneOnDemandResourcesRequest* request)
{
    return OrvaneOnDemandResourcesGetProgress(request);
}

float OnDemandResourcesGetLoadingPriority(OrvaneOnDemandResourcesRequest* request)
{
    return OrvaneOnDemandResourcesGetLoadingPriority(request);
}

void OnDemandResourcesSetLoadingPriority(OrvaneOnDemandResourcesRequest* request, float priority)
{
    OrvaneOnDemandResourcesSetLoadingPriority(request, priority);
}

std::string OnDemandResourcesGetResourcePath(OrvaneOnDemandResourcesRequest* request, const std::string& name)
{
    return OrvaneOnDemandResourcesGetResourcePath(request, name.c_str());
}
