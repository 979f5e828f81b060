/*
 * Looks up script classes by name, makes delegates that record a method with its target, and backs
 * the GUI's object stack. The last function enters this code's own exception and stack classes in
 * the managed registry under their assemblies, with parents that match their C++ bases.
 */
#include "scripting-api/Types.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MonoAssembly.h"

namespace OrvaneEngine
{
MonoClass* Types::GetType(const std::string& typeName, const std::string& assemblyName)
{
    MonoAssemblyName* name = mono_assembly_name_new(assemblyName.c_str());
    MonoAssembly* assembly = name != nullptr ? mono_assembly_loaded(name) : nullptr;
    // Freed before the check below, so the name is released on the path that raises as well.
    if (name != nullptr)
        mono_assembly_name_free(name);
    if (assembly == nullptr)
        throw System::IO::FileNotFoundException("Could not load file or assembly '" + assemblyName + "'");
    MonoImage* image = mono_assembly_get_image(assembly);
    // Splits at the last dot: "A.B.C" gives namespace "A.B" and name "C". Without a dot the
    // namespace is empty and the whole text is the name.
    const size_t dot = typeName.rfind('.');
    const std::string nameSpace = dot == std::string::npos ? std::string() : typeName.substr(0, dot);
    const std::string shortName = dot == std::string::npos ? typeName : typeName.substr(dot + 1);
    return mono_class_from_name(image, nameSpace.c_str(), shortName.c_str());
}

// Only the method must be given; the target is stored as it comes, null for a static method.
// Nothing here checks that the method fits the delegate type, so that is up to the caller.
ScriptRef<ScriptDelegate> NetFxCoreExtensions::CreateDelegate(MonoMethod* self, MonoClass* delegateType,
                                                              MonoObject* target)
{
    if (self == nullptr)
        throw System::ArgumentNullException("method");
    ScriptRef<ScriptDelegate> made = Scripting::New<ScriptDelegate>();
    made->m_Method = self;
    made->m_Target = target;
    made->m_DelegateType = delegateType;
    return made;
}

MonoMethod* NetFxCoreExtensions::GetMethodInfo(const ScriptDelegate& self)
{
    return self.m_Method;
}
} // namespace OrvaneEngine

namespace OrvaneEngineInternal
{
ScriptRef<MonoObject> GenericStack::Pop()
{
    if (m_Items.empty())
        throw System::InvalidOperationException("Stack empty.");
    // Moved out before the slot is removed, so the reference passes to the caller and the object
    // stays referenced throughout.
    ScriptRef<MonoObject> top = std::move(m_Items.back());
    m_Items.pop_back();
    return top;
}

// Returns a plain pointer and leaves the entry, whose reference stays with the stack; a caller
// that keeps the object past a Pop or Clear needs a reference of its own.
MonoObject* GenericStack::Peek() const
{
    if (m_Items.empty())
        throw System::InvalidOperationException("Stack empty.");
    return m_Items.back().Get();
}

void APIUpdaterRuntimeServices::AddComponent(MonoObject*, const std::string&, const std::string&)
{
    throw System::Exception();
}

// The C++ type given to each builder ties the managed class to the struct declared in the header.
void RegisterReflectionClasses()
{
    MonoImage* corlib = mono_orvane_register_image("mscorlib.dll");
    ManagedClassBuilder(corlib, "System.IO", "FileNotFoundException")
        .Parent(mono_orvane_class_for_cpp_type(typeid(System::SystemException)))
        .Serializable()
        .CppType<System::IO::FileNotFoundException>();
    MonoImage* engine = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder(engine, "OrvaneEngineInternal", "GenericStack")
        .Parent(mono_orvane_defaults().objectClass)
        .CppType<GenericStack>();
}
} // namespace OrvaneEngineInternal
