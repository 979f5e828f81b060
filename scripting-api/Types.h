#pragma once
// Reflection the event system and scripts use, answered from the runtime's registry: a type by
// its name and its assembly's, and delegates as a method with its target.
#include "Platform/ManagedRuntime/Corlib.h"

#include <string>
#include <vector>

namespace OrvaneEngine
{
struct Types
{
    // Null when the assembly has no such type; an assembly that is not loaded raises the
    // runtime's load failure.
    static MonoClass* GetType(const std::string& typeName, const std::string& assemblyName);
};

// A delegate: the method, the object it is called on (null for a static method) and the
// delegate type it was made as.
struct ScriptDelegate : System::MulticastDelegate
{
    MonoMethod* m_Method = nullptr;
    ScriptRef<MonoObject> m_Target;
    MonoClass* m_DelegateType = nullptr;
};

struct NetFxCoreExtensions
{
    static ScriptRef<ScriptDelegate> CreateDelegate(MonoMethod* self, MonoClass* delegateType, MonoObject* target);
    static MonoMethod* GetMethodInfo(const ScriptDelegate& self);
};
} // namespace OrvaneEngine

namespace System::IO
{
struct FileNotFoundException : System::SystemException
{
    ORVANE_SCRIPT_EXCEPTION(FileNotFoundException, System::SystemException)
};
} // namespace System::IO

namespace OrvaneEngineInternal
{
// The immediate-mode GUI's stack of objects.
struct GenericStack : System::Object
{
    void Push(MonoObject* value) { m_Items.emplace_back(value); }
    // The runtime's invalid-operation exception when empty.
    ScriptRef<MonoObject> Pop();
    MonoObject* Peek() const;
    int get_Count() const { return static_cast<int>(m_Items.size()); }
    void Clear() { m_Items.clear(); }

private:
    std::vector<ScriptRef<MonoObject>> m_Items;
};

struct APIUpdaterRuntimeServices
{
    // Always raises the runtime's base exception, without a message; adds nothing.
    [[noreturn]] static void AddComponent(MonoObject* gameObject, const std::string& sourceInfo,
                                          const std::string& name);
};

void RegisterReflectionClasses();
} // namespace OrvaneEngineInternal
