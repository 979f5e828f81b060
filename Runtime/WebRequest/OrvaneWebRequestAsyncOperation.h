#pragma once
// The operation a script waits on for a sent request: done with the request, its progress
// the download handler's. It holds one reference of the request and is the request's back
// pointer while it lives.
#include "Runtime/Misc/AsyncOperation.h"

class OrvaneWebRequest;

class OrvaneWebRequestAsyncOperation : public AsyncOperation
{
public:
    explicit OrvaneWebRequestAsyncOperation(OrvaneWebRequest& request);
    ~OrvaneWebRequestAsyncOperation() override;

    bool IsDone() override;
    float GetProgress() override;
    OrvaneWebRequest& GetRequest() const { return m_Request; }

private:
    OrvaneWebRequest& m_Request;
};
