#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include "Runtime/Graphics/TextureImageLoad.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

DownloadHandlerBuffer::~DownloadHandlerBuffer()
{
    std::free(m_Data);
}

bool DownloadHandlerBuffer::Reserve(size_t capacity)
{
    if (capacity <= m_Capacity)
        return true;
    void* grown = std::realloc(m_Data, capacity);
    if (grown == nullptr)
        return false;
    m_Data = static_cast<uint8_t*>(grown);
    m_Capacity = capacity;
    return true;
}

size_t DownloadHandlerBuffer::OnReceiveData(const void* data, size_t length)
{
    if (length == 0)
        return 0;
    if (length > SIZE_MAX - m_Size)
        return 0;
    const size_t needed = m_Size + length;
    if (needed > m_Capacity)
    {
        size_t capacity = m_Capacity > needed / 2 ? m_Capacity * 2 : needed;
        if (m_ContentLength >= needed && m_ContentLength < capacity)
            capacity = m_ContentLength;
        if (!Reserve(capacity))
            return 0; // the transport fails the exchange on a short write
    }
    std::memcpy(m_Data + m_Size, data, length);
    m_Size = needed;
    m_ReceivedBytes += static_cast<uint32_t>(length);
    return length;
}

void DownloadHandlerBuffer::OnReceiveContentLength(size_t length)
{
    // A server may announce any length: reserve a bounded amount and let the rest grow.
    if (length == 0)
        return; // the data callbacks pass 0 when the length is unknown
    m_ContentLength = length;
    Reserve(length < kMaxReserveBytes ? length : kMaxReserveBytes);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    size_t whole = m_ContentLength != 0 ? m_ContentLength : m_Capacity;
    if (whole == 0)
        return 0.5f;
    float progress = static_cast<float>(m_Size) / static_cast<float>(whole);
    return progress < 1.0f ? progress : 1.0f;
}

void DownloadHandlerTexture::OnCompleteContent()
{
    // The texture exists before done is seen.
    if (m_Texture == nullptr && GetLength() != 0)
        m_Texture = CreateTextureFromBufferOnBackgroundThread(GetBytes(), GetLength(), m_NonReadable);
    DownloadHandlerBuffer::OnCompleteContent();
}
