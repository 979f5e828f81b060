#pragma once
// The asynchronous upload manager as loading sees it: its per-frame time-sliced step, the
// fence of an object whose graphics data is still being uploaded, and whether a fence has
// completed. No object uploads asynchronously yet, so every fence reports nothing pending.
#include <cstdint>

class Object;

// Eight bytes; the second word is 0 when nothing is pending.
struct AsyncUploadFence
{
    uint32_t fence = 0;
    uint32_t pending = 0;
};

class AsyncUploadManager
{
public:
    void TimeSlicedUpdate() {}
    AsyncUploadFence GetAsyncFence(Object&) const { return AsyncUploadFence(); }
    bool HasCompleted(const AsyncUploadFence&) const { return true; }
};

AsyncUploadManager& GetAsyncUploadManager();
