#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"

#include <cstdlib>
#include <cstring>

void UploadHandlerRaw::AlignedFree::operator()(uint8_t* p) const
{
    std::free(p);
}

UploadHandlerRaw::UploadHandlerRaw(const void* data, size_t length)
{
    if (data == nullptr || length == 0)
        return;
    size_t rounded = (length + 15) / 16 * 16;
    m_Payload.reset(static_cast<uint8_t*>(std::aligned_alloc(16, rounded)));
    std::memcpy(m_Payload.get(), data, length);
    m_Length = length;
}

int UploadHandlerRaw::TransmitBytes(void* destination, size_t elementSize, size_t elementCount)
{
    if (m_Payload == nullptr || m_Length == 0)
        return SIGNAL_ABORT;
    size_t left = GetNumBytesLeft();
    if (left == 0)
        return 0;
    size_t count = elementSize * elementCount < left ? elementSize * elementCount : left;
    std::memcpy(destination, m_Payload.get() + (m_Length - left), count);
    m_BytesSent.fetch_add(count, std::memory_order_relaxed);
    return static_cast<int>(count);
}

float UploadHandlerRaw::GetProgress() const
{
    return m_Length == 0
               ? 1.0f
               : static_cast<float>(m_BytesSent.load(std::memory_order_relaxed)) / static_cast<float>(m_Length);
}

UploadHandler::~UploadHandler() = default;

void UploadHandler::SetScriptingPtr(MonoObject* object)
{
    m_Binding.Rebind(
        object, [this] { OnUnbindScriptingObject(); }, [this](MonoObject* bound) { OnBindScriptingObject(bound); });
}
