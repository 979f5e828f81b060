/*
 * Describes native members to the managed runtime as typed fields, and repairs stored numbers that
 * are not finite. The typed helpers pick a type code and a class and pass them on with the
 * member's offset, so the offset must belong to a member of matching layout. StoredRepair is
 * separate: its Finite calls report whether they changed a value, and Report turns that answer
 * into a warning.
 */
#include "scripting-api/UI/UIStoredFields.h"

#include "Platform/ManagedRuntime/Corlib.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/Debug.h"
#include "scripting-api/UI/WidgetSupport.h"

#include <cmath>

namespace OrvaneEngine::UI
{
namespace
{
MonoImage* EngineImage()
{
    return mono_orvane_register_image("OrvaneEngine.dll");
}

MonoClass* System(const char* name)
{
    return mono_class_from_name(mono_get_corlib(), "System", name);
}
} // namespace

StoredFields::StoredFields(ManagedClassBuilder& builder, bool markSerializeField) : m_Builder(builder)
{
    if (!markSerializeField)
        return;
    // The attribute list is attached to each field added later. If the class is not found the list
    // stays empty and fields are still added, only without the attribute.
    if (MonoClass* serializeField = mono_class_from_name(EngineImage(), "OrvaneEngine", "SerializeField"))
        m_Attributes.emplace_back(serializeField);
}

void StoredFields::Add(const char* name, int code, MonoClass* klass, int offset)
{
    m_Builder.AddField({name, code, klass, offset, FIELD_ATTRIBUTE_PUBLIC, m_Attributes});
}

void StoredFields::Bool(const char* name, int offset)
{
    Add(name, MONO_TYPE_BOOLEAN, System("Boolean"), offset);
}

void StoredFields::Int(const char* name, int offset)
{
    Add(name, MONO_TYPE_I4, System("Int32"), offset);
}

void StoredFields::Float(const char* name, int offset)
{
    Add(name, MONO_TYPE_R4, System("Single"), offset);
}

void StoredFields::String(const char* name, int offset)
{
    Add(name, MONO_TYPE_STRING, System("String"), offset);
}

// For structs held inline in the object; Engine is the counterpart for members that hold a
// reference.
void StoredFields::EngineValue(const char* name, const char* className, int offset)
{
    Add(name, MONO_TYPE_VALUETYPE, mono_class_from_name(EngineImage(), "OrvaneEngine", className), offset);
}

void StoredFields::Engine(const char* name, const char* className, int offset)
{
    Add(name, MONO_TYPE_CLASS, mono_class_from_name(EngineImage(), "OrvaneEngine", className), offset);
}

void StoredFields::EngineArray(const char* name, const char* className, int offset)
{
    ClassArray(name, mono_class_from_name(EngineImage(), "OrvaneEngine", className), offset);
}

// Takes the element's class, not an array class; the type code marks the field as an array.
void StoredFields::ClassArray(const char* name, MonoClass* klass, int offset)
{
    m_Builder.AddField({name, MONO_TYPE_SZARRAY, klass, offset, FIELD_ATTRIBUTE_PUBLIC, m_Attributes, nullptr, 1});
}

void StoredFields::Class(const char* name, MonoClass* klass, int offset)
{
    Add(name, MONO_TYPE_CLASS, klass, offset);
}

void StoredFields::Value(const char* name, MonoClass* klass, int offset)
{
    Add(name, MONO_TYPE_VALUETYPE, klass, offset);
}

// Returns true only when the value was replaced. NaN and both infinities are replaced; a finite
// number is kept, however large.
bool StoredRepair::Finite(float& value, float fallback)
{
    if (std::isfinite(value))
        return false;
    value = fallback;
    return true;
}

// One bad component replaces both: (NaN, 5) with fallback (1, 1) becomes (1, 1), not (1, 5).
bool StoredRepair::Finite(Vector2& value, const Vector2& fallback)
{
    if (std::isfinite(value.x) && std::isfinite(value.y))
        return false;
    value = fallback;
    return true;
}

void StoredRepair::Report(bool repaired, const MonoObject* component)
{
    if (repaired)
        Debug::LogWarning("Stored values out of range were replaced by their defaults on " + DescribeObject(component) +
                          ".");
}

MonoClass* StoredFields::SerializationReceiverInterface()
{
    return mono_class_from_name(EngineImage(), "OrvaneEngine", "ISerializationCallbackReceiver");
}
} // namespace OrvaneEngine::UI
