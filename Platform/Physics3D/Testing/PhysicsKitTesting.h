#pragma once
// Test hooks of the 3D physics kit: a log of the engine's kit calls, a switch that makes kit
// creation fail, and events that reach a scene's callback in its next fetchResults as if the
// step had produced them.
#include "Platform/Physics3D/PxPhysics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace physx::testing
{
// The kit's allocator for tests: 16-byte aligned blocks, counting those still live, so a test
// can show everything it made was given back.
struct CountingAllocator : PxAllocatorCallback
{
    int live = 0;
    void* allocate(size_t size, const char*, const char*, int) override
    {
        ++live;
        return std::aligned_alloc(16, (size + 15) / 16 * 16);
    }
    void deallocate(void* ptr) override
    {
        --live;
        std::free(ptr);
    }
};

// Keeps every error message the kit reports.
struct RecordedErrors : PxErrorCallback
{
    std::vector<std::string> messages;
    void reportError(PxErrorCode::Enum, const char* message, const char*, int) override { messages.push_back(message); }
};

// Runs each step task at once on the calling thread.
struct InlineDispatcher : PxCpuDispatcher
{
    void submitTask(PxBaseTask& task) override
    {
        task.run();
        task.release();
    }
    PxU32 getWorkerCount() const override { return 0; }
};

// Cooked bytes in memory: written by cooking, read back by mesh creation.
struct ByteStream : PxOutputStream, PxInputStream
{
    std::vector<PxU8> data;
    size_t pos = 0;
    PxU32 write(const void* src, PxU32 count) override
    {
        data.insert(data.end(), static_cast<const PxU8*>(src), static_cast<const PxU8*>(src) + count);
        return count;
    }
    PxU32 read(void* dest, PxU32 count) override
    {
        const PxU32 n = PxU32(std::min<size_t>(count, data.size() - pos));
        if (n != 0)
            std::memcpy(dest, data.data() + pos, n);
        pos += n;
        return n;
    }
};

// Records kit calls while it lives; one at a time.
class ScopedCallLog
{
public:
    ScopedCallLog();
    ~ScopedCallLog();
    ScopedCallLog(const ScopedCallLog&) = delete;
    ScopedCallLog& operator=(const ScopedCallLog&) = delete;
    const std::vector<std::string>& Lines() const { return m_Lines; }
    // How many lines start with the text.
    int Count(const std::string& prefix) const;
    // The index of the first line starting with the text at or after `from`, or -1.
    int Find(const std::string& prefix, int from = 0) const;
    void Clear() { m_Lines.clear(); }

private:
    std::vector<std::string> m_Lines;
};

// Bits of kFailFoundation, kFailPhysics, kFailExtensions (KitHooks.h) while it lives.
class ScopedCreationFailure
{
public:
    explicit ScopedCreationFailure(unsigned failures);
    ~ScopedCreationFailure();
    ScopedCreationFailure(const ScopedCreationFailure&) = delete;
    ScopedCreationFailure& operator=(const ScopedCreationFailure&) = delete;
};

void InjectContact(PxScene& scene, const PxContactPairHeader& header, const std::vector<PxContactPair>& pairs);
void InjectTrigger(PxScene& scene, const PxTriggerPair& pair);
void InjectConstraintBreak(PxScene& scene, const PxConstraintInfo& info);
} // namespace physx::testing
