#include "Platform/URLLoading/BlockingRequest.h"

#include <mutex>

namespace URLLoading
{
namespace
{
std::mutex s_HandlerLock;
BlockingRequestHandler s_Handler;
} // namespace

void SetBlockingRequestHandler(BlockingRequestHandler handler)
{
    std::lock_guard<std::mutex> lock(s_HandlerLock);
    s_Handler = std::move(handler);
}

BlockingResponse PerformBlockingRequest(const BlockingRequest& request)
{
    BlockingRequestHandler handler;
    {
        std::lock_guard<std::mutex> lock(s_HandlerLock);
        handler = s_Handler;
    }
    if (handler)
        return handler(request);
    BlockingResponse response;
    response.error = "no HTTP transport: " + request.url + " cannot be reached";
    return response;
}
} // namespace URLLoading
