#pragma once
// ScriptableObjectRef: a script's handle of a script data object without a game object (the
// script class "ScriptableObject"). Instances come from CreateInstance; one made with new gets
// its native half with a warning. Internal calls under "OrvaneEngine.ScriptableObject::<member>".
#include "scripting-api/ObjectRef.h"

#include <string>
#include <typeinfo>

namespace OrvaneEngine
{
class ScriptableObjectRef : public ObjectRefBase
{
public:
    using ObjectRefBase::ObjectRefBase;

    // A script instance made with new: binds it to a new native object, with the warning.
    static void Internal_CreateScriptableObject(ScriptableObject* self);
    // Null (logged) for a class name without a scriptable-object script.
    static ScriptableObjectRef CreateInstance(const std::string& className);
    // Null for a type that does not resolve.
    static ScriptableObjectRef CreateInstance(MonoObject* type);
    template<class T>
    static ObjectRef<T> CreateInstance()
    {
        return ObjectRef<T>(static_cast<T*>(CreateInstance(TypeObjectOf(typeid(T))).GetWrapper()));
    }
    // Checks the handle only.
    void SetDirty() const;

    static void Register();

private:
    static MonoObject* TypeObjectOf(const std::type_info& type);
};
} // namespace OrvaneEngine
