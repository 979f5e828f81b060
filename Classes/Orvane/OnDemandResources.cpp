/*
 * Answers on-demand resource requests without loading anything: creation reports success at once,
 * and the queries return fixed values or the name they were given.
 */
#include "Classes/Orvane/OnDemandResources.h"

// A placeholder: the handle only has to be distinct and releasable.
struct OrvaneOnDemandResourcesRequest
{
    char unused = 0;
};

OrvaneOnDemandResourcesRequest* OrvaneOnDemandResourcesCreateRequest(const std::vector<std::string>&,
                                                                     OrvaneOnDemandResourcesCallback callback,
                                                                     void* userData)
{
    OrvaneOnDemandResourcesRequest* request = new OrvaneOnDemandResourcesRequest();
    // Runs before the caller has the handle, so the callback can rely only on its user data.
    if (callback != nullptr)
        callback(userData, nullptr);
    return request;
}

void OrvaneOnDemandResourcesRelease(OrvaneOnDemandResourcesRequest* request)
{
    delete request;
}

float OrvaneOnDemandResourcesGetProgress(OrvaneOnDemandResourcesRequest*)
{
    return 1.0f;
}

float OrvaneOnDemandResourcesGetLoadingPriority(OrvaneOnDemandResourcesRequest*)
{
    // Fixed, because the setter below ignores its value.
    return 0.5f;
}

void OrvaneOnDemandResourcesSetLoadingPriority(OrvaneOnDemandResourcesRequest*, float) {}

std::string OrvaneOnDemandResourcesGetResourcePath(OrvaneOnDemandResourcesRequest*, const char* name)
{
    // Building a std::string from null is undefined, so a null name gives an empty path.
    return name != nullptr ? std::string(name) : std::string();
}
