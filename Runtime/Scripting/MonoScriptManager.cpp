#include "Runtime/Scripting/MonoScriptManager.h"

#include "Runtime/Scripting/MonoScript.h"

namespace
{
// Walks the registry in instance-ID order, dropping entries whose script is gone, and
// answers the first live script that matches.
template<class Match>
MonoScript* FindLiveRuntimeScript(MonoScriptManager::Scripts& scripts, const Match& match)
{
    for (auto it = scripts.begin(); it != scripts.end();)
    {
        MonoScript* script = *it;
        if (script == nullptr)
        {
            it = scripts.erase(it);
            continue;
        }
        if (match(*script))
            return script;
        ++it;
    }
    return nullptr;
}
} // namespace

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    m_Scripts.insert(PPtr<MonoScript>(&script));
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    return FindLiveRuntimeScript(m_Scripts,
                                 [&](const MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    return FindLiveRuntimeScript(m_Scripts, [&](const MonoScript& script) { return script.GetClass() == klass; });
}
