#include "Runtime/GfxDevice/threaded/ThreadedDeviceObjects.h"

#include <new>

ThreadedBuffer::~ThreadedBuffer()
{
    FreeStaging();
}

void ThreadedBuffer::AllocateStaging(size_t size)
{
    FreeStaging();
    // 32-byte aligned, as a mapped device range would be.
    stagingBlock = static_cast<uint8_t*>(::operator new(size > 0 ? size : 1, std::align_val_t(32)));
    stagingSize = size;
}

void ThreadedBuffer::FreeStaging()
{
    if (stagingBlock != nullptr)
        ::operator delete(stagingBlock, std::align_val_t(32));
    stagingBlock = nullptr;
    stagingOffset = 0;
    stagingSize = 0;
}
