/*
 * Fills the script attribute objects from their constructor arguments and registers their classes
 * with the managed runtime. RegisterPropertyAttributes declares each class through Declare, which
 * ties the managed name to its C++ struct, and binds the Construct overloads as the managed
 * constructors. When such a constructor runs, Construct copies string arguments into the struct's
 * own fields, except for the default value, which stays a managed object so that it can be handed
 * back and compared. The type-inference rule is reduced to a text whichever constructor is used.
 */
#include "scripting-api/PropertyAttributes.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Platform/ManagedRuntime/MonoString.h"

#include <functional>

namespace OrvaneEngine
{
namespace
{
// A null string becomes an empty one, so the attributes that store their text through this helper
// cannot tell the two apart afterwards.
std::string Text(MonoString* text)
{
    return text != nullptr ? text->text : std::string();
}

// The base class is found through its C++ type, so no managed name has to be repeated here.
MonoClass* AttributeClass()
{
    return mono_orvane_class_for_cpp_type(typeid(System::Attribute));
}

// The class of T in the engine's library, under the given parent; the runtime's descriptors
// may have named it already (without code).
template<class T>
ManagedClassBuilder Declare(const char* nameSpace, const char* name, MonoClass* parent, bool sealed = true)
{
    MonoImage* image = mono_orvane_register_image("OrvaneEngine.dll");
    ManagedClassBuilder builder = ManagedClassBuilder(image, nameSpace, name);
    // CppType links the managed class to T, the struct whose Construct methods are bound on the
    // returned builder.
    builder.Parent(parent).CppType<T>();
    // Sealed is the default; only PropertyAttribute passes false, because the other hint
    // attributes derive from it.
    if (sealed)
        builder.Sealed();
    return builder;
}
} // namespace

void TooltipAttribute::Construct(MonoString* text)
{
    tooltip = Text(text);
}

void HeaderAttribute::Construct(MonoString* text)
{
    header = Text(text);
}

void ColorUsageAttribute::Construct(bool showAlpha, bool hdr, float minBrightness, float maxBrightness,
                                    float minExposureValue, float maxExposureValue)
{
    // The parameters hide the fields of the same names, so each assignment needs this-> to reach
    // the field.
    this->showAlpha = showAlpha;
    this->hdr = hdr;
    this->minBrightness = minBrightness;
    this->maxBrightness = maxBrightness;
    this->minExposureValue = minExposureValue;
    this->maxExposureValue = maxExposureValue;
}

void ContextMenuItemAttribute::Construct(MonoString* itemName, MonoString* itemFunction)
{
    // The parameters have other names than in the header, so that the bare name and function here
    // mean the fields.
    name = Text(itemName);
    function = Text(itemFunction);
}

void OrvaneAPICompatibilityVersionAttribute::Construct(MonoString* version)
{
    m_Version = Text(version);
}

void Serialization::FormerlySerializedAsAttribute::Construct(MonoString* oldName)
{
    m_OldName = Text(oldName);
}

void Internal::DefaultValueAttribute::Construct(MonoString* value)
{
    // The object itself is kept instead of a copy of its text, so null stays distinct from an
    // empty string and get_Value returns the object that was passed.
    m_Value = value;
}

bool Internal::DefaultValueAttribute::Equals(MonoObject* other) const
{
    // The cast yields null both for a null argument and for an object of another type, so either
    // one compares unequal.
    const auto* attribute = dynamic_cast<const DefaultValueAttribute*>(other);
    if (attribute == nullptr)
        return false;
    if (m_Value == nullptr)
        return attribute->m_Value == nullptr;
    // The values are the texts the constructor was given: equal when the texts are.
    const auto* mine = dynamic_cast<const MonoString*>(m_Value.Get());
    // If the other value is null, this cast gives null as well, and the pointer comparison at the
    // end answers false.
    const auto* theirs = dynamic_cast<const MonoString*>(attribute->m_Value.Get());
    if (mine != nullptr && theirs != nullptr)
        return mine->text == theirs->text;
    // Reached when at least one side is not a string; then only the very same object counts as
    // equal.
    return m_Value.Get() == attribute->m_Value.Get();
}

int Internal::DefaultValueAttribute::GetHashCode() const
{
    // The text is hashed instead of the pointer, to agree with Equals: two attributes built from
    // separate strings that both read "5" are equal and must give the same hash.
    if (const auto* text = dynamic_cast<const MonoString*>(m_Value.Get()))
        return static_cast<int>(std::hash<std::string>()(text->text));
    return static_cast<int>(std::hash<const void*>()(m_Value ? static_cast<const void*>(m_Value.Get()) : this));
}

void RegisterPropertyAttributes()
{
    // The parents have to exist before their children: this base is looked up first, then
    // PropertyAttribute is declared, and its builder serves as the parent of the hint attributes
    // below.
    MonoClass* attribute = AttributeClass();
    using Builder = ManagedClassBuilder;
    Builder property = Declare<PropertyAttribute>("OrvaneEngine", "PropertyAttribute", attribute, false);
    property.Abstract();

    Declare<TooltipAttribute>("OrvaneEngine", "TooltipAttribute", property)
        .Method<static_cast<void (TooltipAttribute::*)(MonoString*)>(&TooltipAttribute::Construct)>(".ctor");
    // Both overloads are bound under the name .ctor and differ only in their parameters. The
    // static_cast picks the overload, since the address of an overloaded method is ambiguous by
    // itself.
    Declare<SpaceAttribute>("OrvaneEngine", "SpaceAttribute", property)
        .Method<static_cast<void (SpaceAttribute::*)()>(&SpaceAttribute::Construct)>(".ctor")
        .Method<static_cast<void (SpaceAttribute::*)(float)>(&SpaceAttribute::Construct)>(".ctor");
    Declare<HeaderAttribute>("OrvaneEngine", "HeaderAttribute", property)
        .Method<static_cast<void (HeaderAttribute::*)(MonoString*)>(&HeaderAttribute::Construct)>(".ctor");
    // Construct has a single form here, so its address needs no cast.
    Declare<RangeAttribute>("OrvaneEngine", "RangeAttribute", property).Method<&RangeAttribute::Construct>(".ctor");
    Declare<MultilineAttribute>("OrvaneEngine", "MultilineAttribute", property)
        .Method<static_cast<void (MultilineAttribute::*)()>(&MultilineAttribute::Construct)>(".ctor")
        .Method<static_cast<void (MultilineAttribute::*)(int)>(&MultilineAttribute::Construct)>(".ctor");
    Declare<TextAreaAttribute>("OrvaneEngine", "TextAreaAttribute", property)
        .Method<static_cast<void (TextAreaAttribute::*)()>(&TextAreaAttribute::Construct)>(".ctor")
        .Method<static_cast<void (TextAreaAttribute::*)(int, int)>(&TextAreaAttribute::Construct)>(".ctor");
    // The one-argument constructor sets showAlpha alone; the other fields keep the header's
    // initial values, such as a maxBrightness of 8.
    Declare<ColorUsageAttribute>("OrvaneEngine", "ColorUsageAttribute", property)
        .Method<static_cast<void (ColorUsageAttribute::*)(bool)>(&ColorUsageAttribute::Construct)>(".ctor")
        .Method<static_cast<void (ColorUsageAttribute::*)(bool, bool, float, float, float, float)>(
            &ColorUsageAttribute::Construct)>(".ctor");
    Declare<ContextMenuItemAttribute>("OrvaneEngine", "ContextMenuItemAttribute", property)
        .Method<&ContextMenuItemAttribute::Construct>(".ctor");
    // There is no Construct to bind: the attribute adds no data, and its presence on a member is
    // the whole message.
    Declare<DelayedAttribute>("OrvaneEngine", "DelayedAttribute", property);
    Declare<SelectionBaseAttribute>("OrvaneEngine", "SelectionBaseAttribute", attribute);
    // The load type arrives as a plain int and Construct casts it to the enum without a range
    // check.
    Declare<RuntimeInitializeOnLoadMethodAttribute>("OrvaneEngine", "RuntimeInitializeOnLoadMethodAttribute", attribute)
        .Method<static_cast<void (RuntimeInitializeOnLoadMethodAttribute::*)()>(
            &RuntimeInitializeOnLoadMethodAttribute::Construct)>(".ctor")
        .Method<static_cast<void (RuntimeInitializeOnLoadMethodAttribute::*)(int)>(
            &RuntimeInitializeOnLoadMethodAttribute::Construct)>(".ctor");
    Declare<OrvaneAPICompatibilityVersionAttribute>("OrvaneEngine", "OrvaneAPICompatibilityVersionAttribute", attribute)
        .Method<&OrvaneAPICompatibilityVersionAttribute::Construct>(".ctor");
    Declare<Internal::DefaultValueAttribute>("OrvaneEngine.Internal", "DefaultValueAttribute", attribute)
        .Method<&Internal::DefaultValueAttribute::Construct>(".ctor");
    Declare<Internal::ExcludeFromDocsAttribute>("OrvaneEngine.Internal", "ExcludeFromDocsAttribute", attribute);
    Declare<ScriptingAttributes::PreserveAttribute>("OrvaneEngine.Scripting", "PreserveAttribute", attribute);
    Declare<ScriptingAttributes::RequiredByNativeCodeAttribute>("OrvaneEngine.Scripting",
                                                                "RequiredByNativeCodeAttribute", attribute);
    Declare<ScriptingAttributes::UsedByNativeCodeAttribute>("OrvaneEngine.Scripting", "UsedByNativeCodeAttribute",
                                                            attribute);
    Declare<Serialization::FormerlySerializedAsAttribute>("OrvaneEngine.Serialization", "FormerlySerializedAsAttribute",
                                                          attribute)
        .Method<&Serialization::FormerlySerializedAsAttribute::Construct>(".ctor");
    using OrvaneEngineInternal::TypeInferenceRuleAttribute;
    // A rule can be given by number or by text; both constructors end in the same m_Rule string.
    Declare<TypeInferenceRuleAttribute>("OrvaneEngineInternal", "TypeInferenceRuleAttribute", attribute)
        .Method<static_cast<void (TypeInferenceRuleAttribute::*)(int)>(&TypeInferenceRuleAttribute::Construct)>(".ctor")
        .Method<static_cast<void (TypeInferenceRuleAttribute::*)(MonoString*)>(&TypeInferenceRuleAttribute::Construct)>(
            ".ctor");
}
} // namespace OrvaneEngine

namespace OrvaneEngineInternal
{
const char* TypeInferenceRuleName(TypeInferenceRules rule)
{
    // There is no default case, so a compiler that checks enum switches can point out a newly
    // added rule that has no name here.
    switch (rule)
    {
    case TypeInferenceRules::TypeReferencedByFirstArgument:
        return "TypeReferencedByFirstArgument";
    case TypeInferenceRules::TypeReferencedBySecondArgument:
        return "TypeReferencedBySecondArgument";
    case TypeInferenceRules::ArrayOfTypeReferencedByFirstArgument:
        return "ArrayOfTypeReferencedByFirstArgument";
    case TypeInferenceRules::TypeOfFirstArgument:
        return "TypeOfFirstArgument";
    }
    // An undeclared value's name is its number, as the runtime prints it.
    return nullptr;
}

void TypeInferenceRuleAttribute::Construct(int rule)
{
    // The enum has a fixed int32_t base, so casting any int is well defined. Rule 3 is kept as
    // "TypeOfFirstArgument", while 7 matches no case, gets null and is kept as "7".
    const char* name = TypeInferenceRuleName(static_cast<TypeInferenceRules>(rule));
    m_Rule = name != nullptr ? name : std::to_string(rule);
}

void TypeInferenceRuleAttribute::Construct(MonoString* rule)
{
    // The text is stored as given and is not checked against the known rule names; null becomes an
    // empty string.
    m_Rule = rule != nullptr ? rule->text : std::string();
}
} // namespace OrvaneEngineInternal
