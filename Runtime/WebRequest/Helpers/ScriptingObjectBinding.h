#pragma once
// A handler's strong handle on the script object bound to it.
#include <cstdint>

struct MonoObject;

class ScriptingObjectBinding
{
public:
    ScriptingObjectBinding() = default;
    ScriptingObjectBinding(const ScriptingObjectBinding&) = delete;
    ScriptingObjectBinding& operator=(const ScriptingObjectBinding&) = delete;
    ~ScriptingObjectBinding() { Free(); }

    // Replaces the bound object: onUnbind runs before the old handle goes, onBind(object) once
    // the new one is held; a null object only unbinds.
    template<class Unbind, class Bind>
    void Rebind(MonoObject* object, Unbind onUnbind, Bind onBind)
    {
        if (m_Handle != 0)
        {
            onUnbind();
            Free();
        }
        if (object == nullptr)
            return;
        Hold(object);
        onBind(object);
    }
    MonoObject* Get() const;

private:
    void Hold(MonoObject* object);
    void Free();

    uint32_t m_Handle = 0;
};
