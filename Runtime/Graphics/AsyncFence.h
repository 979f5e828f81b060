#pragma once
// A fence on one queued asynchronous upload: the instruction and its version when queued. It
// completes when the instruction's version moves on (uploaded or failed); the empty fence
// is always complete.
#include <cstdint>

struct FileTextureUploadInstruction;

struct AsyncFence
{
    FileTextureUploadInstruction* instruction = nullptr;
    uint32_t version = 0;
};
