#pragma once
// The engine's side of on-demand resources: each call forwards to the application's device host.
#include <string>
#include <vector>

struct OrvaneOnDemandResourcesRequest;
using OnDemandResourcesCallback = void (*)(void* userData, const char* error);

// The tags form a set: repeats are dropped before the shell sees them.
OrvaneOnDemandResourcesRequest* OnDemandResourcesCreateRequest(const std::vector<std::string>& tags,
                                                               OnDemandResourcesCallback callback, void* userData);
void OnDemandResourcesRelease(OrvaneOnDemandResourcesRequest* request);
float OnDemandResourcesGetProgress(OrvaneOnDemandResourcesRequest* request);
float OnDemandResourcesGetLoadingPriority(OrvaneOnDemandResourcesRequest* request);
void OnDemandResourcesSetLoadingPriority(OrvaneOnDemandResourcesRequest* request, float priority);
// Empty when the shell has no path for the name.
std::string OnDemandResourcesGetResourcePath(OrvaneOnDemandResourcesRequest* request, const std::string& name);
