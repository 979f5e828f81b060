#include "Runtime/Shaders/FastPropertyName.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/stl_allocator.h"

#include <cstring>
#include <map>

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

enum
{
    kMaxQueuedPropertyNames = 500
};

PropertyNameMap* gFastPropertyMap = nullptr;
dynamic_array<const char*>* gFastPropertyIndexArray = nullptr;
int gFastPropertyFreeIndex = 0;
// Constant-initialised, so static constructors of any file may queue into it.
QueuedPropertyName gStaticInitializedFastProperties[kMaxQueuedPropertyNames];
int gStaticFastPropertyCount = 0;

int InternPropertyName(const char* name)
{
    auto found = gFastPropertyMap->find(name);
    if (found != gFastPropertyMap->end())
        return found->second;
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(ORVANE_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    const int index = gFastPropertyFreeIndex++;
    gFastPropertyIndexArray->push_back(copy);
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
    if (gFastPropertyMap == nullptr)
    {
        index = -1;
        if (gStaticFastPropertyCount >= kMaxQueuedPropertyNames)
        {
            ErrorString("Too many shader property names initialised before the property name table exists");
            return;
        }
        gStaticInitializedFastProperties[gStaticFastPropertyCount++] = {this, name};
        return;
    }
    index = InternPropertyName(name);
}

const char* FastPropertyName::GetName() const
{
    if (gFastPropertyIndexArray == nullptr || index < 0 ||
        static_cast<size_t>(index) >= gFastPropertyIndexArray->size())
        return "<noninit>";
    return (*gFastPropertyIndexArray)[static_cast<size_t>(index)];
}

int GetFastPropertyIndexByName(const char* name)
{
    return gFastPropertyMap != nullptr ? InternPropertyName(name) : -1;
}

namespace CommonPropertyNames
{
void StaticInitialize()
{
    if (gFastPropertyMap != nullptr)
        return;
    gFastPropertyMap = ORVANE_NEW(PropertyNameMap, kMemShader)();
    gFastPropertyIndexArray = ORVANE_NEW(dynamic_array<const char*>, kMemShader)(kMemShader);
    gFastPropertyFreeIndex = 0;
    // The queue is not reused: names initialised after this intern directly.
    for (int i = 0; i < gStaticFastPropertyCount; ++i)
        gStaticInitializedFastProperties[i].name->index = InternPropertyName(gStaticInitializedFastProperties[i].text);
    gStaticFastPropertyCount = 0;
}

void StaticCleanup()
{
    if (gFastPropertyMap == nullptr)
        return;
    for (const char* text : *gFastPropertyIndexArray)
        ORVANE_FREE(kMemShader, const_cast<char*>(text));
    ORVANE_DELETE(gFastPropertyMap, kMemShader);
    ORVANE_DELETE(gFastPropertyIndexArray, kMemShader);
    gFastPropertyFreeIndex = 0;
}

bool IsInitialized()
{
    return gFastPropertyMap != nullptr;
}
} // namespace CommonPropertyNames
} // namespace Prismel
