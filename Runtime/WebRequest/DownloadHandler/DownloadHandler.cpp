/*
 * Limits, stores and finally decodes a response body. An announced length may reserve memory, each
 * data piece is admitted against the byte limit and appended, and completion marks the handler
 * done. A refusal is permanent and shows up as a data callback that takes 0 bytes. Sizes are
 * atomics that progress polls without a lock, while moving or copying the bytes happens under the
 * mutex.
 */
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include "Runtime/Graphics/TextureImageLoad.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

DownloadHandler::~DownloadHandler() = default;

std::vector<uint8_t> DownloadHandler::CopyReceivedBytes() const
{
    const uint8_t* bytes = GetBytes();
    return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + GetLength()) : std::vector<uint8_t>();
}

void DownloadHandler::SetScriptingPtr(MonoObject* object)
{
    m_Binding.Rebind(
        object, [this] { OnUnbindScriptingObject(); }, [this](MonoObject* bound) { OnBindScriptingObject(bound); });
}

bool DownloadHandler::AdmitContentLength(size_t length)
{
    // Only compares: an announced length is not counted as admitted.
    if (length > m_MaxBytes)
        m_Refused = true;
    return !m_Refused;
}

bool DownloadHandler::AdmitBytes(size_t length)
{
    // Compares with the room left instead of adding, so a huge length can't wrap around. With a
    // limit of 100 and 90 admitted, 11 is refused.
    if (m_Refused || length > m_MaxBytes - m_AdmittedBytes)
    {
        m_Refused = true;
        return false;
    }
    m_AdmittedBytes += length;
    return true;
}

DownloadHandlerBuffer::~DownloadHandlerBuffer()
{
    std::free(m_Data);
}

bool DownloadHandlerBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity.load(std::memory_order_relaxed))
        return true;
    void* grown = std::realloc(m_Data, capacity);
    // A failed realloc leaves the old block valid, so m_Data stays untouched.
    if (grown == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(grown);
    m_Capacity.store(capacity, std::memory_order_relaxed);
    return true;
}

std::vector<uint8_t> DownloadHandlerBuffer::CopyReceivedBytes() const
{
    const std::lock_guard<std::recursive_mutex> lock(m_BytesMutex);
    return DownloadHandler::CopyReceivedBytes();
}

size_t DownloadHandlerBuffer::OnReceiveData(const void* data, size_t length)
{
    const std::lock_guard<std::recursive_mutex> lock(m_BytesMutex);
    const size_t size = m_Size.load(std::memory_order_relaxed);
    if (length == 0 || !AdmitBytes(length))
        return 0;
    const size_t needed = size + length;
    const size_t held = m_Capacity.load(std::memory_order_relaxed);
    if (needed > held)
    {
        // Holding 100, a need of 150 doubles to 200 and a need of 250 is met exactly. An announced
        // 180 cuts that 200 down to 180.
        size_t capacity = held > needed / 2 ? held * 2 : needed;
        const size_t announced = m_ContentLength.load(std::memory_order_relaxed);
        if (announced >= needed && announced < capacity)
            capacity = announced;
        if (!Reserve(capacity))
            return 0; // the transport fails the exchange on a short write
    }
    std::memcpy(m_Data + size, data, length);
    // Published after the copy, so the size never covers bytes still to be written.
    m_Size.store(needed, std::memory_order_relaxed);
    m_ReceivedBytes += static_cast<uint32_t>(length);
    return length;
}

void DownloadHandlerBuffer::OnReceiveContentLength(size_t length)
{
    // A server may announce any length: reserve a bounded amount and let the rest grow.
    if (length == 0)
        return; // the data callbacks pass 0 when the length is unknown
    if (!AdmitContentLength(length))
        return; // refused before a byte is stored: the first data callback reports the short write
    const std::lock_guard<std::recursive_mutex> lock(m_BytesMutex);
    m_ContentLength.store(length, std::memory_order_relaxed);
    Reserve(length < kMaxReserveBytes ? length : kMaxReserveBytes);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    const size_t announced = m_ContentLength.load(std::memory_order_relaxed);
    const size_t whole = announced != 0 ? announced : m_Capacity.load(std::memory_order_relaxed);
    // Neither a length nor a buffer yet: report the middle.
    if (whole == 0)
        return 0.5f;
    float progress = static_cast<float>(m_Size.load(std::memory_order_relaxed)) / static_cast<float>(whole);
    // The body may outgrow the announced length, so the ratio is capped.
    return progress < 1.0f ? progress : 1.0f;
}

void DownloadHandlerTexture::OnCompleteContent()
{
    // The texture exists before done is seen.
    if (m_Texture == nullptr && GetLength() != 0)
        m_Texture = CreateTextureFromBufferOnBackgroundThread(GetBytes(), GetLength(), m_NonReadable);
    // Sets done with a release store, so whoever sees done also sees m_Texture.
    DownloadHandlerBuffer::OnCompleteContent();
}
