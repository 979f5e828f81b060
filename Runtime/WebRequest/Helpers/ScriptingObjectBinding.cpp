/*
 * Keeps the bound script object alive through a garbage-collector handle; 0 means none, so Free
 * may be called repeatedly and Get returns null when unbound.
 */
#include "Runtime/WebRequest/Helpers/ScriptingObjectBinding.h"

#include "Runtime/Scripting/ScriptingObjectAccess.h"

MonoObject* ScriptingObjectBinding::Get() const
{
    return m_Handle != 0 ? scripting_gchandle_get_target(m_Handle) : nullptr;
}

void ScriptingObjectBinding::Hold(MonoObject* object)
{
    m_Handle = scripting_gchandle_new(object);
}

void ScriptingObjectBinding::Free()
{
    if (m_Handle != 0)
        scripting_gchandle_free(m_Handle);
    m_Handle = 0;
}
