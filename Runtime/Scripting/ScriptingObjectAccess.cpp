#include "Runtime/Scripting/ScriptingObjectAccess.h"

#include <atomic>

namespace Scripting
{
ScriptingObjectPtr ScriptingWrapperFor(Object*)
{
    return nullptr;
}

void SetCachedPtrOnScriptingWrapper(ScriptingObjectPtr, Object*) {}

void SetInstanceIDOnScriptingWrapper(ScriptingObjectPtr, int) {}

InvokeResult CallStaticMethodWithObject(const char*, const char*, ScriptingObjectPtr)
{
    return InvokeResult::kMethodNotFound;
}

InvokeResult CallStaticMethodWithInt(const char*, const char*, int)
{
    return InvokeResult::kMethodNotFound;
}
} // namespace Scripting

uint32_t scripting_gchandle_new(ScriptingObjectPtr object)
{
    // Handles only need to be distinct and non-zero while no collector exists.
    static std::atomic<uint32_t> s_NextHandle{1};
    if (object == nullptr)
        return 0;
    uint32_t handle = s_NextHandle.fetch_add(1, std::memory_order_relaxed);
    return handle == 0 ? s_NextHandle.fetch_add(1, std::memory_order_relaxed) : handle;
}

void scripting_gchandle_free(uint32_t) {}

ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingObjectPtr)
{
    return nullptr;
}

bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return klass != nullptr && klass == base;
}

const char* scripting_class_get_name(ScriptingClassPtr)
{
    return "";
}
