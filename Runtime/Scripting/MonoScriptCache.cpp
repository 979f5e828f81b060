#include "Runtime/Scripting/MonoScriptCache.h"

#include "Runtime/Scripting/ScriptingManager.h"

void MonoScriptCache::Release()
{
    const int remaining = m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0)
    {
        delete this;
        return;
    }
    if (ScriptingManager* manager = GetScriptingManagerPtr())
        manager->NotifyScriptCacheRelease(m_ScriptKey);
}
