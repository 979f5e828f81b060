#pragma once
// Where a web request puts the response body. Data callbacks run on the request's worker,
// getters on the main thread once done is set.
#include <atomic>
#include <cstddef>
#include <cstdint>

class Texture2D;

class DownloadHandler
{
public:
    DownloadHandler() = default;
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual size_t OnReceiveData(const void* data, size_t length) = 0;
    virtual void OnReceiveContentLength(size_t length) = 0;
    virtual void OnCompleteContent() = 0;
    virtual const uint8_t* GetBytes() const = 0;
    virtual size_t GetMemorySize() const = 0;
    virtual size_t GetLength() const = 0;
    virtual float GetProgress() const = 0;
    virtual int Prepare() { return 0; }
    virtual void OnAbort() {}
    virtual bool HasPendingData() const { return false; }

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    uint32_t GetReceivedBytes() const { return m_ReceivedBytes; }

protected:
    virtual ~DownloadHandler() = default;
    void SetDone() { m_Done.store(true, std::memory_order_release); }
    uint32_t m_ReceivedBytes = 0;

private:
    std::atomic<bool> m_Done{false};
    std::atomic<int32_t> m_RefCount{1};
};

// Collects the body in memory.
class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer() = default;

    // An announced length reserves at most this much; the length itself still drives progress.
    static constexpr size_t kMaxReserveBytes = 16 * 1024 * 1024;

    size_t OnReceiveData(const void* data, size_t length) override;
    void OnReceiveContentLength(size_t length) override;
    void OnCompleteContent() override { SetDone(); }
    const uint8_t* GetBytes() const override { return m_Data; }
    size_t GetMemorySize() const override { return m_Capacity; }
    size_t GetLength() const override { return m_Size; }
    float GetProgress() const override;

protected:
    ~DownloadHandlerBuffer() override;
    size_t GetContentLength() const { return m_ContentLength; }

private:
    // Grows by doubling, but never past an announced length the bytes have not outgrown:
    // a known body ends in a block of its own size. realloc lets large blocks move without
    // a second copy of the body.
    bool Reserve(size_t capacity);

    uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    size_t m_ContentLength = 0;
};

// Collects the body and, once it is complete, decodes it into a new texture.
class DownloadHandlerTexture : public DownloadHandlerBuffer
{
public:
    explicit DownloadHandlerTexture(bool nonReadable) : m_NonReadable(nonReadable) {}
    // On the request's worker: waits while the main thread enters the texture.
    void OnCompleteContent() override;
    // Null before done and when the bytes were not a decodable image.
    Texture2D* GetTexture() const { return m_Texture; }

private:
    Texture2D* m_Texture = nullptr;
    bool m_NonReadable;
};
