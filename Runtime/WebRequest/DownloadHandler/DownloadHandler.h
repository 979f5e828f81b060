#pragma once
// Where a web request puts the response body. Data callbacks run on the request's worker,
// getters on the main thread once done is set.
#include "Runtime/WebRequest/Helpers/ScriptingObjectBinding.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

class Texture2D;
struct MonoObject;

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
    // The bytes received so far, copied on any thread while the worker may still be writing
    // them (GetBytes is only for once done is set, or for the worker itself).
    virtual std::vector<uint8_t> CopyReceivedBytes() const;
    virtual size_t GetMemorySize() const = 0;
    virtual size_t GetLength() const = 0;
    virtual float GetProgress() const = 0;
    virtual int Prepare() { return 0; }
    virtual void OnAbort() {}
    virtual bool HasPendingData() const { return false; }

    // The most body a handler accepts unless told otherwise: a longer body, or an announced
    // length past it, is refused and the exchange fails with "Unable to write data". Every
    // handler keeps the body or hands it on as it arrives, so none may grow without bound.
    static constexpr size_t kDefaultMaxBytes = 256 * 1024 * 1024;
    void SetMaxBytes(size_t maxBytes) { m_MaxBytes = maxBytes; }
    size_t GetMaxBytes() const { return m_MaxBytes; }

    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    uint32_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_relaxed); }

    // Binds the script object (a strong handle), replacing any earlier one; null unbinds.
    void SetScriptingPtr(MonoObject* object);
    MonoObject* GetScriptingPtr() const { return m_Binding.Get(); }

protected:
    virtual ~DownloadHandler();
    virtual void OnBindScriptingObject(MonoObject*) {}
    virtual void OnUnbindScriptingObject() {}
    void SetDone() { m_Done.store(true, std::memory_order_release); }
    // Worker side. False, and from then on always false, once an announced length or the
    // running count of admitted bytes would pass the limit; admitted bytes are counted.
    bool AdmitContentLength(size_t length);
    bool AdmitBytes(size_t length);
    bool IsRefused() const { return m_Refused; }
    // Written by the worker (or the main thread for a script handler), polled by scripts.
    std::atomic<uint32_t> m_ReceivedBytes{0};

private:
    ScriptingObjectBinding m_Binding;
    size_t m_MaxBytes = kDefaultMaxBytes;
    size_t m_AdmittedBytes = 0; // worker only
    bool m_Refused = false;     // worker only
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
    std::vector<uint8_t> CopyReceivedBytes() const override;
    // Held, the bytes neither move nor grow: for readers of the bytes so far on another thread.
    // Recursive, so a reader that holds it may call back into code that takes it again.
    void LockBytes() const { m_BytesMutex.lock(); }
    void UnlockBytes() const { m_BytesMutex.unlock(); }
    size_t GetMemorySize() const override { return m_Capacity.load(std::memory_order_relaxed); }
    size_t GetLength() const override { return m_Size.load(std::memory_order_relaxed); }
    float GetProgress() const override;

protected:
    ~DownloadHandlerBuffer() override;
    size_t GetContentLength() const { return m_ContentLength.load(std::memory_order_relaxed); }

private:
    // Grows by doubling, but never past an announced length the bytes have not outgrown:
    // a known body ends in a block of its own size. realloc lets large blocks move without
    // a second copy of the body.
    bool Reserve(size_t capacity);

    // Only the worker writes; progress polls these from the main thread while bytes arrive,
    // so they are atomic. The bytes themselves are read once done is set, or under the lock,
    // which the worker takes to grow and fill them.
    mutable std::recursive_mutex m_BytesMutex;
    uint8_t* m_Data = nullptr;
    std::atomic<size_t> m_Size{0};
    std::atomic<size_t> m_Capacity{0};
    std::atomic<size_t> m_ContentLength{0};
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
    bool IsNonReadable() const { return m_NonReadable; }

private:
    Texture2D* m_Texture = nullptr;
    bool m_NonReadable;
};
