/*
 * Answers the engine's questions about the attributes that script classes declare, and makes those
 * attribute classes known to the managed runtime. Each query turns a System.Type object into its
 * class, collects that class and its bases in a list, then tests or constructs the attributes of
 * each entry. The queries keep nothing between calls: classes are looked up by name and attributes
 * read afresh each time. RegisterComponentAttributes binds the attribute constructors first and
 * then exposes the three queries as static methods of the managed helper class.
 */
#include "scripting-api/AttributeHelperEngine.h"

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoArray.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/ScriptAttributeRegistration.h"

#include <vector>

namespace
{
MonoImage* EngineImage()
{
    return mono_orvane_register_image("OrvaneEngine.dll");
}

// Gives null for a class the image does not hold; RegisterComponentAttributes uses that to decide
// whether the helper class must still be made.
MonoClass* EngineClass(const char* name)
{
    return mono_class_from_name(EngineImage(), "OrvaneEngine", name);
}

bool Declares(MonoClass* klass, MonoClass* attribute)
{
    MonoCustomAttrInfo* info = mono_custom_attrs_from_class(klass);
    const bool found = mono_custom_attrs_has_attr(info, attribute);
    // The attribute info belongs to this function once fetched, so the answer is kept in a local
    // and the info freed before returning.
    if (info != nullptr)
        mono_custom_attrs_free(info);
    return found;
}

// A null type gives a null class. ClassWalk is then empty, and the queries answer null or false
// without a test of their own.
MonoClass* ClassOfType(MonoObject* type)
{
    MonoType* monoType = type != nullptr ? mono_orvane_type_object_get_type(type) : nullptr;
    return monoType != nullptr ? mono_class_from_mono_type(monoType) : nullptr;
}

// From the type's class toward its bases, MonoBehaviour and beyond left out.
std::vector<MonoClass*> ClassWalk(MonoObject* type)
{
    std::vector<MonoClass*> walk;
    MonoClass* stop = EngineClass("MonoBehaviour");
    // For Enemy : Actor : MonoBehaviour the walk is {Enemy, Actor}. MonoBehaviour itself gives an
    // empty walk, and a class that does not derive from it is followed up to its root, where the
    // parent is null.
    for (MonoClass* klass = ClassOfType(type); klass != nullptr && klass != stop; klass = mono_class_get_parent(klass))
        walk.push_back(klass);
    return walk;
}

// The RequireComponent attributes a class declares, as objects.
MonoArray* RequireComponentsOf(MonoClass* klass)
{
    MonoCustomAttrInfo* info = mono_custom_attrs_from_class(klass);
    MonoArray* attributes = mono_orvane_custom_attrs_construct_of(info, EngineClass("RequireComponent"));
    if (info != nullptr)
        mono_custom_attrs_free(info);
    return attributes;
}

// The index must be below the array's length. Each element is a pointer to an attribute object, so
// the slot is read as MonoObject* and then viewed as the C++ type.
const OrvaneEngine::RequireComponent& RequireComponentAt(MonoArray* attributes, uintptr_t index)
{
    return *static_cast<OrvaneEngine::RequireComponent*>(
        *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(attributes, sizeof(MonoObject*), index)));
}

MonoArray* TypeArray(const std::vector<MonoObject*>& types)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_orvane_defaults().typeClass, types.size());
    // References go in through the collector's write barrier; a plain store could hide them from
    // the garbage collector. Null entries are kept, so the array is as long as the list.
    for (size_t i = 0; i < types.size(); ++i)
        mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(MonoObject*), i), types[i]);
    return array;
}

// A null script string becomes an empty one, so the attribute constructors accept null.
std::string TextOf(MonoString* text)
{
    return text != nullptr ? text->text : std::string();
}
} // namespace

namespace OrvaneEngine
{
MonoObject* AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(MonoObject* type)
{
    MonoClass* attribute = EngineClass("DisallowMultipleComponent");
    const std::vector<MonoClass*> walk = ClassWalk(type);
    // The walk runs from the derived class to the base, so reading it backwards meets the most
    // basic class first. If both Enemy and its base Actor declare the attribute, the result is
    // Actor.
    for (auto klass = walk.rbegin(); klass != walk.rend(); ++klass)
        if (Declares(*klass, attribute))
            return mono_type_get_object(mono_domain_get(), mono_class_get_type(*klass));
    return nullptr;
}

MonoArray* AttributeHelperEngine::GetRequiredComponents(MonoObject* type)
{
    MonoClass* stop = EngineClass("MonoBehaviour");
    std::vector<MonoObject*> list;
    // Tells "no attribute at all" (null result) from "attributes whose slots are all null" (empty
    // array).
    bool listExists = false;
    for (MonoClass* klass : ClassWalk(type))
    {
        MonoArray* attributes = RequireComponentsOf(klass);
        const uintptr_t count = mono_array_length(attributes);
        // The short way needs three things: nothing found on a more derived class, exactly one
        // attribute here, and MonoBehaviour as the direct parent. With slots (A, null, null) it
        // returns an array of three, nulls included; had a subclass already declared an attribute,
        // the same slots would add only A to the list.
        if (!listExists && count == 1 && mono_class_get_parent(klass) == stop)
        {
            const RequireComponent& only = RequireComponentAt(attributes, 0);
            return TypeArray({only.m_Type0.Get(), only.m_Type1.Get(), only.m_Type2.Get()});
        }
        for (uintptr_t i = 0; i < count; ++i)
        {
            // Set for each attribute, before its slots are looked at, so that an attribute naming
            // no type still counts.
            listExists = true;
            const RequireComponent& attribute = RequireComponentAt(attributes, i);
            for (MonoObject* slot : {attribute.m_Type0.Get(), attribute.m_Type1.Get(), attribute.m_Type2.Get()})
                if (slot != nullptr)
                    list.push_back(slot);
        }
    }
    return listExists ? TypeArray(list) : nullptr;
}

bool AttributeHelperEngine::CheckIsEditorScript(MonoObject* type)
{
    MonoClass* attribute = EngineClass("ExecuteInEditMode");
    for (MonoClass* klass : ClassWalk(type))
        if (Declares(klass, attribute))
            return true;
    return false;
}

void AddComponentMenu::Construct(MonoString* menu, int order)
{
    m_AddComponentMenu = TextOf(menu);
    m_Ordering = order;
}

void ContextMenu::Construct(MonoString* item)
{
    menuItem = TextOf(item);
}

void HelpURLAttribute::Construct(MonoString* url)
{
    m_Url = TextOf(url);
}

void RegisterComponentAttributes()
{
    RegisterScriptAttribute<DisallowMultipleComponent>("OrvaneEngine", "DisallowMultipleComponent");
    RegisterScriptAttribute<ExecuteInEditMode>("OrvaneEngine", "ExecuteInEditMode");
    RegisterScriptAttribute<HideInInspector>("OrvaneEngine", "HideInInspector");
    // Both constructors share the name ".ctor", so the casts pick the overload; the one without an
    // order stores 0.
    RegisterScriptAttribute<AddComponentMenu>("OrvaneEngine", "AddComponentMenu")
        .Method<static_cast<void (AddComponentMenu::*)(MonoString*)>(&AddComponentMenu::Construct)>(".ctor")
        .Method<static_cast<void (AddComponentMenu::*)(MonoString*, int)>(&AddComponentMenu::Construct)>(".ctor");
    RegisterScriptAttribute<ContextMenu>("OrvaneEngine", "ContextMenu").Method<&ContextMenu::Construct>(".ctor");
    RegisterScriptAttribute<HelpURLAttribute>("OrvaneEngine", "HelpURLAttribute")
        .Method<&HelpURLAttribute::Construct>(".ctor");
    RegisterScriptAttribute<CreateAssetMenuAttribute>("OrvaneEngine", "CreateAssetMenuAttribute");
    // An existing helper class is reused and gets the methods added; otherwise a sealed one
    // deriving from System.Object is made first.
    MonoClass* helper = EngineClass("AttributeHelperEngine");
    if (helper == nullptr)
        helper = ManagedClassBuilder(EngineImage(), "OrvaneEngine", "AttributeHelperEngine")
                     .Parent(mono_orvane_defaults().objectClass)
                     .Sealed();
    constexpr uint32_t kStatic = METHOD_ATTRIBUTE_PUBLIC | METHOD_ATTRIBUTE_STATIC;
    ManagedClassBuilder(helper)
        .Method<&AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion>(
            "GetParentTypeDisallowingMultipleInclusion", kStatic)
        .Method<&AttributeHelperEngine::CheckIsEditorScript>("CheckIsEditorScript", kStatic)
        .Method<&AttributeHelperEngine::GetRequiredComponents>("GetRequiredComponents", kStatic);
}
} // namespace OrvaneEngine
