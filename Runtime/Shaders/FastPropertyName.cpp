#include "Runtime/Shaders/FastPropertyName.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <pthread.h>
#include <string>

namespace Prismel
{
namespace
{
struct PropertyNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

using PropertyNameMap =
    std::map<const char*, int, PropertyNameLess, stl_allocator<std::pair<const char* const, int>, kMemShader>>;

struct QueuedPropertyName
{
    FastPropertyName* name;
    const char* text;
};

PropertyNameMap* gFastPropertyMap = nullptr;
dynamic_array<const char*>* gFastPropertyIndexArray = nullptr;
int gFastPropertyFreeIndex = 0;
// Constant-initialised, so static constructors of any file may queue into it.
QueuedPropertyName gStaticInitializedFastProperties[CommonPropertyNames::kMaxStaticInitializedNames];
int gStaticFastPropertyCount = 0;
int gStaticConstructionQueuedCount = -1;
// Counts the tables made, so that a kept index from an earlier one is known as such.
uint32_t gFastPropertyTableGeneration = 0;

// The calling thread's stack, asked for once per thread: for the main thread the C library
// finds it by reading and parsing /proc/self/maps, which cost every name made while the table
// is down (a reader of many shader properties, before any start-up) a file read of its own.
// A thread's stack stays where it is for the thread's life.
struct ThreadStack
{
    bool asked = false;
    bool known = false;
    uintptr_t start = 0;
    size_t size = 0;
};
thread_local ThreadStack tThreadStack;

// Whether the address lies on the calling thread's stack. Such a name (a property looked up on
// each use) is gone long before the table is made, and the start-up would write where it was, so
// it does not wait in the queue; names of static storage and on the heap do.
bool IsOnThisThreadsStack(const void* address)
{
    ThreadStack& stack = tThreadStack;
    if (!stack.asked)
    {
        stack.asked = true;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0)
        {
            void* base = nullptr;
            size_t size = 0;
            stack.known = pthread_attr_getstack(&attributes, &base, &size) == 0;
            stack.start = reinterpret_cast<uintptr_t>(base);
            stack.size = size;
            pthread_attr_destroy(&attributes);
        }
    }
    const auto at = reinterpret_cast<uintptr_t>(address);
    return stack.known && at >= stack.start && at - stack.start < stack.size;
}

int ClassifyNewPropertyName(const char* name)
{
    int number = 0;
    if (IsVectorBuiltinParam(name, &number))
        return static_cast<int>(kBuiltinVectorBits | static_cast<uint32_t>(number));
    if (IsMatrixBuiltinParam(name, &number))
        return static_cast<int>(kBuiltinMatrixBits | static_cast<uint32_t>(number));
    if (IsTexEnvBuiltinParam(name, &number))
        return static_cast<int>(kBuiltinTexEnvBits | static_cast<uint32_t>(number));
    return -1;
}

int InternPropertyName(const char* name)
{
    auto found = gFastPropertyMap->find(name);
    if (found != gFastPropertyMap->end())
        return found->second;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    int index = ClassifyNewPropertyName(copy);
    if (index == -1)
    {
        index = gFastPropertyFreeIndex++;
        gFastPropertyIndexArray->push_back(copy);
    }
    gFastPropertyMap->emplace(copy, index);
    return index;
}

RegisterRuntimeInitializeAndCleanup s_FastPropertyNameRegistration([](void*)
                                                                   { CommonPropertyNames::StaticInitialize(); },
                                                                   [](void*) { CommonPropertyNames::StaticCleanup(); },
                                                                   0);
} // namespace

void FastPropertyName::Init(const char* name)
{
    index = -1;
    if (name == nullptr)
        return;
    if (gFastPropertyMap == nullptr)
    {
        if (IsOnThisThreadsStack(this))
            return;
        // Past the queue the name stays -1: writing on would overrun the fixed queue.
        if (gStaticFastPropertyCount >= CommonPropertyNames::kMaxStaticInitializedNames)
        {
            std::string message = "Too many shader property names initialised before the property name table "
                                  "exists; '";
            message += name;
            message += "' is ignored";
            ErrorString(message.c_str());
            return;
        }
        gStaticInitializedFastProperties[gStaticFastPropertyCount++] = {this, name};
        return;
    }
    index = InternPropertyName(name);
}

void FastPropertyName::InitBy28BitHash(uint32_t hash)
{
    index = -1;
    if (gFastPropertyMap == nullptr)
        return;
    for (const auto& entry : *gFastPropertyMap)
    {
        if (GenerateFastPropertyName28BitHash(entry.first) == hash)
            index = entry.second;
    }
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return "<noninit>";
    const char* builtinName = nullptr;
    if (IsBuiltinVector())
        builtinName = GetBuiltinVectorParamName(BuiltinIndex());
    else if (IsBuiltinMatrix())
        builtinName = GetBuiltinMatrixParamName(BuiltinIndex());
    else if (IsBuiltinTexEnv())
        builtinName = GetBuiltinTexEnvParamName(BuiltinIndex());
    if (builtinName != nullptr)
        return builtinName[0] != '\0' ? builtinName : "<noninit>";
    if (gFastPropertyIndexArray == nullptr || static_cast<size_t>(index) >= gFastPropertyIndexArray->size())
        return "<noninit>";
    return (*gFastPropertyIndexArray)[static_cast<size_t>(index)];
}

int GetFastPropertyIndexByName(const char* name)
{
    return gFastPropertyMap != nullptr && name != nullptr ? InternPropertyName(name) : -1;
}

FastPropertyName KeptPropertyName::Get() const
{
    FastPropertyName name;
    if (gFastPropertyMap == nullptr)
        return name;
    const uint64_t taken = m_Taken.load(std::memory_order_relaxed);
    if (static_cast<uint32_t>(taken >> 32) == gFastPropertyTableGeneration)
    {
        name.index = static_cast<int>(static_cast<uint32_t>(taken));
        return name;
    }
    // Two threads that both miss intern the same text to the same index.
    name.index = InternPropertyName(m_Text);
    m_Taken.store(static_cast<uint64_t>(gFastPropertyTableGeneration) << 32 | static_cast<uint32_t>(name.index),
                  std::memory_order_relaxed);
    return name;
}

uint32_t GenerateFastPropertyName28BitHash(const char* name)
{
    return name != nullptr ? ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu : 0u;
}

namespace CommonPropertyNames
{
void StaticInitialize()
{
    if (gFastPropertyMap != nullptr)
        return;
    if (gStaticConstructionQueuedCount < 0)
        gStaticConstructionQueuedCount = gStaticFastPropertyCount;
    InitializeBuiltinShaderParamNames();
    gFastPropertyMap = ORVANE_NEW(PropertyNameMap, kMemShader)();
    gFastPropertyIndexArray = ORVANE_NEW(dynamic_array<const char*>, kMemShader)(kMemShader);
    gFastPropertyFreeIndex = 0;
    ++gFastPropertyTableGeneration;
    // The queue is not reused: names initialised after this intern directly.
    for (int i = 0; i < gStaticFastPropertyCount; ++i)
        gStaticInitializedFastProperties[i].name->index = InternPropertyName(gStaticInitializedFastProperties[i].text);
    gStaticFastPropertyCount = 0;
}

void StaticCleanup()
{
    if (gFastPropertyMap == nullptr)
        return;
    // Every copy is a key of the map, built-in names included.
    for (const auto& entry : *gFastPropertyMap)
        ORVANE_FREE(kMemShader, const_cast<char*>(entry.first));
    ORVANE_DELETE(gFastPropertyMap, kMemShader);
    ORVANE_DELETE(gFastPropertyIndexArray, kMemShader);
    gFastPropertyFreeIndex = 0;
    CleanupBuiltinShaderParamNames();
}

bool IsInitialized()
{
    return gFastPropertyMap != nullptr;
}

int GetStaticConstructionQueuedCount()
{
    return gStaticConstructionQueuedCount >= 0 ? gStaticConstructionQueuedCount : gStaticFastPropertyCount;
}
} // namespace CommonPropertyNames
} // namespace Prismel
