/*
 * Ties an operation's lifetime to its request and answers the waiting script's polls from the
 * request's state.
 */
#include "Runtime/WebRequest/OrvaneWebRequestAsyncOperation.h"

#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/OrvaneWebRequest.h"

OrvaneWebRequestAsyncOperation::OrvaneWebRequestAsyncOperation(OrvaneWebRequest& request) : m_Request(request)
{
    m_Request.Retain();
    m_Request.SetAsyncOperation(this);
}

OrvaneWebRequestAsyncOperation::~OrvaneWebRequestAsyncOperation()
{
    // The back pointer goes first: Release may drop the last reference, and the request could not
    // be touched after that.
    m_Request.SetAsyncOperation(nullptr);
    m_Request.Release();
}

bool OrvaneWebRequestAsyncOperation::IsDone()
{
    return m_Request.IsDone();
}

float OrvaneWebRequestAsyncOperation::GetProgress()
{
    if (DownloadHandler* handler = m_Request.GetDownloadHandler())
        return handler->GetProgress();
    // Without a download handler there is no partial progress, only 0 or 1.
    return m_Request.IsDone() ? 1.0f : 0.0f;
}
