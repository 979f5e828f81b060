#include "Platform/URLLoading/BlockingRequest.h"

#include "Platform/URLLoading/URLConnection.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace URLLoading
{
namespace
{
std::mutex s_HandlerLock;
BlockingRequestHandler s_Handler;

// Collects one exchange for a caller that waits on it.
class BlockingClient : public ConnectionClient
{
public:
    void OnResponse(const ConnectionResponse& response) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Response.statusCode = response.status;
    }
    explicit BlockingClient(size_t maxBody) : m_MaxBody(maxBody) {}
    bool OnData(const uint8_t* bytes, size_t length) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (length > m_MaxBody - m_Response.body.size())
            return false;
        m_Response.body.append(reinterpret_cast<const char*>(bytes), length);
        return true;
    }
    void OnSentData(int64_t, int64_t) override {}
    void OnFailed(int, const std::string& message) override
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Error = message;
    }
    void OnFinished() override
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Done = true;
        }
        m_Changed.notify_all();
    }

    // The answer, or a failure when none is complete within the timeout.
    BlockingResponse Wait(double seconds)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        bool done = m_Changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Done; });
        BlockingResponse response = m_Response;
        if (!done)
            response.error = "Request timeout";
        else if (!m_Error.empty())
            response.error = m_Error;
        else
            response.ok = response.statusCode != 0;
        if (!response.ok)
            response.body.clear();
        return response;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    const size_t m_MaxBody;
    BlockingResponse m_Response;
    std::string m_Error;
    bool m_Done = false;
};

BlockingResponse PerformOverTransport(const BlockingRequest& request)
{
    ConnectionRequest connection;
    connection.method = request.method;
    connection.url = request.url;
    connection.body = request.body;
    if (!request.contentType.empty())
        connection.headers.push_back({"Content-Type", request.contentType});
    const double seconds = request.timeoutSeconds > 0 ? request.timeoutSeconds : kBlockingRequestTimeoutSeconds;
    // The transport ends the exchange at the same bound, so nothing runs on after the wait.
    connection.totalTimeoutSeconds = seconds;
    auto client = std::make_shared<BlockingClient>(request.maxBodyBytes);
    ConnectionID id = StartConnection(connection, client);
    BlockingResponse response = client->Wait(seconds);
    DestroyConnection(id);
    return response;
}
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
    return PerformOverTransport(request);
}
} // namespace URLLoading
