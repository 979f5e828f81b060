#pragma once
// One HTTP request sent and waited for in full on the calling thread, for the few callers that
// run synchronously by design, over the HTTP transport (redirects followed). Not from the
// transport thread itself: the wait would hold the thread that answers it.
#include <functional>
#include <string>

namespace URLLoading
{
constexpr double kBlockingRequestTimeoutSeconds = 3.0;
// Blocking callers read small answers; a longer body fails with "Unable to write data".
constexpr size_t kBlockingRequestMaxBodyBytes = 16 * 1024 * 1024;

struct BlockingRequest
{
    std::string method = "GET";
    std::string url;
    std::string contentType;
    std::string body;
    double timeoutSeconds = kBlockingRequestTimeoutSeconds;
    size_t maxBodyBytes = kBlockingRequestMaxBodyBytes;
};

// ok says that a complete answer arrived, whatever its status: a 404 is a done exchange, and
// callers that want success check statusCode themselves.
struct BlockingResponse
{
    bool ok = false;    // a complete answer arrived
    int statusCode = 0; // its HTTP status
    std::string body;   // its bytes
    std::string error;  // why there is none
};

BlockingResponse PerformBlockingRequest(const BlockingRequest& request);

// Test fakes stand in for the transport while installed; null restores it.
using BlockingRequestHandler = std::function<BlockingResponse(const BlockingRequest&)>;
void SetBlockingRequestHandler(BlockingRequestHandler handler);
} // namespace URLLoading
