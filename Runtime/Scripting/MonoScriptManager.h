#pragma once
// The runtime script registry: every script asset of the build and every script created at
// run time, ordered by instance ID. Held by the scripting manager and stored with the script
// manager as "m_Scripts".
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <set>
#include <string>

class MonoScript;

class MonoScriptManager
{
public:
    using Scripts = std::set<PPtr<MonoScript>>;

    // A second insert of the same script changes nothing.
    void RegisterRuntimeScript(MonoScript& script);
    // The first script, in instance-ID order, of that class name (namespace ignored); entries
    // whose script is no longer loaded are dropped on the way.
    MonoScript* FindRuntimeScript(const std::string& className);
    // The first script resolved to the class; null for a null class.
    MonoScript* FindRuntimeScript(ScriptingClassPtr klass);

    Scripts& GetScripts() { return m_Scripts; }
    const Scripts& GetScripts() const { return m_Scripts; }

private:
    Scripts m_Scripts;
};
