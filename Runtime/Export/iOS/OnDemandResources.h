#pragma once
// A script's request for the resources of a set of tags. With this shell every request is done
// as soon as it is made, and a resource's path is its name.
#include "Runtime/Misc/AsyncOperation.h"

#include <string>
#include <vector>

struct OrvaneOnDemandResourcesRequest;

class OnDemandResourcesRequest : public AsyncOperation
{
public:
    explicit OnDemandResourcesRequest(const std::vector<std::string>& tags);
    ~OnDemandResourcesRequest() override;

    bool IsDone() override { return m_Done; }
    float GetProgress() override;

    float GetLoadingPriority();
    void SetLoadingPriority(float priority);
    std::string GetResourcePath(const std::string& name);
    // Empty unless the request failed.
    const std::string& GetError() const { return m_Error; }

    // The shell's completion: done, the error kept, the waiting coroutine resumed.
    static void OnDemandResourcesRequestOnComplete(void* userData, const char* error);

private:
    OrvaneOnDemandResourcesRequest* m_Request = nullptr;
    bool m_Done = false;
    std::string m_Error;
};
