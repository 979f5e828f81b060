#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"

#include "Runtime/Graphics/TextureImageLoad.h"

#include <cstring>

size_t DownloadHandlerBuffer::OnReceiveData(const void* data, size_t length)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    m_Data.insert(m_Data.end(), bytes, bytes + length);
    m_ReceivedBytes += static_cast<uint32_t>(length);
    return length;
}

void DownloadHandlerBuffer::OnReceiveContentLength(size_t length)
{
    // A server may announce any length: reserve a bounded amount and let the rest grow.
    if (length == 0)
        return; // the data callbacks pass 0 when the length is unknown
    m_ContentLength = length;
    m_Data.reserve(length < kMaxReserveBytes ? length : kMaxReserveBytes);
}

float DownloadHandlerBuffer::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    size_t whole = m_ContentLength != 0 ? m_ContentLength : m_Data.capacity();
    if (whole == 0)
        return 0.5f;
    float progress = static_cast<float>(m_Data.size()) / static_cast<float>(whole);
    return progress < 1.0f ? progress : 1.0f;
}

void DownloadHandlerTexture::OnCompleteContent()
{
    // The texture exists before done is seen.
    if (m_Texture == nullptr && GetLength() != 0)
        m_Texture = CreateTextureFromBufferOnBackgroundThread(GetBytes(), GetLength(), m_NonReadable);
    DownloadHandlerBuffer::OnCompleteContent();
}
