#pragma once
// Where a web request takes its body from. Reference counted: the script object holds the
// creation reference, a request one more while the handler is attached.
#include "Runtime/WebRequest/Helpers/ScriptingObjectBinding.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct MonoObject;

class UploadHandler
{
public:
    static constexpr int SIGNAL_ABORT = -1;

    UploadHandler() = default;
    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_acq_rel); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    virtual void Reset() = 0;
    // Bytes written to destination, 0 when all was sent, SIGNAL_ABORT when there is nothing to send.
    virtual int TransmitBytes(void* destination, size_t elementSize, size_t elementCount) = 0;
    virtual size_t GetNumBytesLeft() const = 0;
    virtual const uint8_t* GetBytes() const = 0;
    virtual size_t GetBytesSent() const = 0;
    virtual float GetProgress() const = 0;
    virtual void OnSentData(size_t bytes) {}

    const std::string& GetContentType() const { return m_ContentType; }
    void SetContentType(const std::string& type) { m_ContentType = type; }

    // Binds the script object (a strong handle), replacing any earlier one; null unbinds.
    void SetScriptingPtr(MonoObject* object);
    MonoObject* GetScriptingPtr() const { return m_Binding.Get(); }

protected:
    virtual ~UploadHandler();
    virtual void OnBindScriptingObject(MonoObject*) {}
    virtual void OnUnbindScriptingObject() {}

private:
    std::atomic<int32_t> m_RefCount{1};
    ScriptingObjectBinding m_Binding;
    std::string m_ContentType;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // Keeps a copy of the payload; none when data or length is zero.
    UploadHandlerRaw(const void* data, size_t length);

    void Reset() override { m_BytesSent.store(0, std::memory_order_relaxed); }
    int TransmitBytes(void* destination, size_t elementSize, size_t elementCount) override;
    size_t GetNumBytesLeft() const override
    {
        const size_t sent = m_BytesSent.load(std::memory_order_relaxed);
        return sent > m_Length ? 0 : m_Length - sent;
    }
    const uint8_t* GetBytes() const override { return m_Payload.get(); }
    size_t GetBytesSent() const override { return m_BytesSent.load(std::memory_order_relaxed); }
    float GetProgress() const override;

private:
    struct AlignedFree
    {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, AlignedFree> m_Payload;
    size_t m_Length = 0;
    // The worker advances it while scripts poll the progress and the bytes sent.
    std::atomic<size_t> m_BytesSent{0};
};
