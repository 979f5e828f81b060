#pragma once
// The shell's on-demand resources, in the variant built without them: every request completes
// at once, and a resource's path is its name.
#include <string>
#include <vector>

struct OrvaneOnDemandResourcesRequest;
// Called with the request's user data and an error text (null on success).
using OrvaneOnDemandResourcesCallback = void (*)(void* userData, const char* error);

// Calls the callback before returning; the tags are not used. The handle is never null.
OrvaneOnDemandResourcesRequest* OrvaneOnDemandResourcesCreateRequest(const std::vector<std::string>& tags,
                                                                     OrvaneOnDemandResourcesCallback callback,
                                                                     void* userData);
// Null is ignored.
void OrvaneOnDemandResourcesRelease(OrvaneOnDemandResourcesRequest* request);
float OrvaneOnDemandResourcesGetProgress(OrvaneOnDemandResourcesRequest* request);
float OrvaneOnDemandResourcesGetLoadingPriority(OrvaneOnDemandResourcesRequest* request);
void OrvaneOnDemandResourcesSetLoadingPriority(OrvaneOnDemandResourcesRequest* request, float priority);
std::string OrvaneOnDemandResourcesGetResourcePath(OrvaneOnDemandResourcesRequest* request, const char* name);
