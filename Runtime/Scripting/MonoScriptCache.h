#pragma once
// The shared per-class script cache, reduced to what its registry needs: the key that names
// it and its reference count. The scripting manager's registry holds the last reference.
#include "Runtime/Scripting/ScriptingTypes.h"

#include <atomic>
#include <cstdint>

class MonoScriptCache
{
public:
    explicit MonoScriptCache(uint32_t scriptKey, ScriptingClassPtr klass = nullptr)
        : m_ScriptKey(scriptKey), m_Class(klass)
    {
    }
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At zero the cache is destroyed; while still positive, the scripting manager is told so
    // that it can drop the cache once only its own reference is left.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    uint32_t GetScriptKey() const { return m_ScriptKey; }
    ScriptingClassPtr GetClass() const { return m_Class; }

private:
    ~MonoScriptCache() = default;

    std::atomic<int> m_RefCount{1};
    uint32_t m_ScriptKey;
    ScriptingClassPtr m_Class;
};
