/*
 * Ties a script's request to the shell through a static callback and a this pointer. The
 * constructor starts the request, the progress, priority and path calls pass its handle on, and
 * the destructor releases that handle. The outcome comes back through the callback, which stores
 * it in the object before it resumes a coroutine.
 */
#include "Runtime/Export/iOS/OnDemandResources.h"

#include "PlatformDependent/iPhonePlayer/OnDemandResourcesEntry.h"

// m_Done and m_Error get their initial values before the body runs, so a completion inside the
// call is not overwritten afterwards.
OnDemandResourcesRequest::OnDemandResourcesRequest(const std::vector<std::string>& tags)
{
    // The shell may complete the request inside this call, before the handle is stored.
    m_Request = OnDemandResourcesCreateRequest(tags, &OnDemandResourcesRequestOnComplete, this);
}

OnDemandResourcesRequest::~OnDemandResourcesRequest()
{
    OnDemandResourcesRelease(m_Request);
}

float OnDemandResourcesRequest::GetProgress()
{
    return OnDemandResourcesGetProgress(m_Request);
}

float OnDemandResourcesRequest::GetLoadingPriority()
{
    return OnDemandResourcesGetLoadingPriority(m_Request);
}

void OnDemandResourcesRequest::SetLoadingPriority(float priority)
{
    OnDemandResourcesSetLoadingPriority(m_Request, priority);
}

std::string OnDemandResourcesRequest::GetResourcePath(const std::string& name)
{
    return OnDemandResourcesGetResourcePath(m_Request, name);
}

void OnDemandResourcesRequest::OnDemandResourcesRequestOnComplete(void* userData, const char* error)
{
    OnDemandResourcesRequest* request = static_cast<OnDemandResourcesRequest*>(userData);
    request->m_Done = true;
    // Stored before the coroutine resumes, since a script may read the error at once.
    request->m_Error = error != nullptr ? error : "";
    if (request->HasCoroutineCallback())
        request->InvokeCoroutine();
}
