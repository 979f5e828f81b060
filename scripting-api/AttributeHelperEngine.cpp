#include "scripting-api/AttributeHelperEngine.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"

#include <vector>

namespace
{
MonoImage* EngineImage()
{
    return mono_orvane_register_image("OrvaneEngine.dll");
}

MonoClass* EngineClass(const char* name)
{
    return mono_class_from_name(EngineImage(), "OrvaneEngine", name);
}

bool Declares(MonoClass* klass, MonoClass* attribute)
{
    MonoCustomAttrInfo* info = mono_custom_attrs_from_class(klass);
    const bool found = mono_custom_attrs_has_attr(info, attribute);
    if (info != nullptr)
        mono_custom_attrs_free(info);
    return found;
}

// From the type's class toward its bases, MonoBehaviour and beyond left out.
std::vector<MonoClass*> ClassWalk(MonoObject* type)
{
    std::vector<MonoClass*> walk;
    MonoType* monoType = type != nullptr ? mono_orvane_type_object_get_type(type) : nullptr;
    MonoClass* stop = EngineClass("MonoBehaviour");
    for (MonoClass* klass = monoType != nullptr ? mono_class_from_mono_type(monoType) : nullptr;
         klass != nullptr && klass != stop; klass = mono_class_get_parent(klass))
        walk.push_back(klass);
    return walk;
}

template<class T>
MonoClass* RegisterAttribute(MonoClass* attribute, const char* name)
{
    return ManagedClassBuilder(EngineImage(), "OrvaneEngine", name).Parent(attribute).Sealed().CppType<T>();
}
} // namespace

namespace OrvaneEngine
{
MonoObject* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(MonoObject* type)
{
    MonoClass* attribute = EngineClass("DisallowMultipleComponent");
    const std::vector<MonoClass*> walk = ClassWalk(type);
    for (auto klass = walk.rbegin(); klass != walk.rend(); ++klass)
        if (Declares(*klass, attribute))
            return mono_type_get_object(mono_domain_get(), mono_class_get_type(*klass));
    return nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(MonoObject* type)
{
    MonoClass* attribute = EngineClass("ExecuteInEditMode");
    for (MonoClass* klass : ClassWalk(type))
        if (Declares(klass, attribute))
            return true;
    return false;
}

void RegisterComponentAttributes()
{
    MonoClass* attribute = mono_orvane_class_for_cpp_type(typeid(System::Attribute));
    RegisterAttribute<DisallowMultipleComponent>(attribute, "DisallowMultipleComponent");
    RegisterAttribute<ExecuteInEditMode>(attribute, "ExecuteInEditMode");
    RegisterAttribute<HideInInspector>(attribute, "HideInInspector");
    RegisterAttribute<AddComponentMenu>(attribute, "AddComponentMenu");
    RegisterAttribute<ContextMenu>(attribute, "ContextMenu");
    RegisterAttribute<HelpURLAttribute>(attribute, "HelpURLAttribute");
    RegisterAttribute<CreateAssetMenuAttribute>(attribute, "CreateAssetMenuAttribute");
    MonoClass* helper = EngineClass("AttributeHelperEngine");
    if (helper == nullptr)
        helper = ManagedClassBuilder(EngineImage(), "OrvaneEngine", "AttributeHelperEngine")
                     .Parent(mono_orvane_defaults().objectClass)
                     .Sealed();
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder(helper)
        .Method<&AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion>(
            "GetParentTypeDisallowingMultipleInclusion", kStatic)
        .Method<&AttributeHelperEngine::CheckIsEditorScript>("CheckIsEditorScript", kStatic);
}
} // namespace OrvaneEngine
