#pragma once
// StoredFields: registers the stored fields of a UI class, in declaration order, each marked
// with the serialize-field attribute, so scenes and bundles can give every widget its values.
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "scripting-api/Vector2.h"

namespace OrvaneEngine::UI
{
class StoredFields
{
public:
    explicit StoredFields(ManagedClassBuilder& builder, bool markSerializeField = true);

    void Bool(const char* name, int offset);
    void Int(const char* name, int offset);
    void Float(const char* name, int offset);
    void String(const char* name, int offset);
    // A value type of the engine library by its name ("Color", "Vector2", "Rect").
    void EngineValue(const char* name, const char* className, int offset);
    // A reference to an engine object or script component of the engine library ("Font").
    void Engine(const char* name, const char* className, int offset);
    // An array of such references, held as a script array.
    void EngineArray(const char* name, const char* className, int offset);
    // A reference or nested object of a class registered already.
    void Class(const char* name, MonoClass* klass, int offset);
    void Value(const char* name, MonoClass* klass, int offset);
    // An array of references to a class registered already, held as a script array.
    void ClassArray(const char* name, MonoClass* klass, int offset);

    // The engine's serialization callback interface, registered by the event classes.
    static MonoClass* SerializationReceiverInterface();
    // The interface and the two callbacks of T on the class being described.
    template<class T>
    void ReceiveLoads()
    {
        m_Builder.Implements(SerializationReceiverInterface())
            .template Method<&T::OnBeforeSerialize>("OnBeforeSerialize")
            .template Method<&T::OnAfterDeserialize>("OnAfterDeserialize");
    }

private:
    void Add(const char* name, int code, MonoClass* klass, int offset);

    ManagedClassBuilder& m_Builder;
    std::vector<MonoCustomAttribute> m_Attributes;
};
// Repairs of values read from outside: each returns whether it changed the value.
namespace StoredRepair
{
// A value that is not a finite number takes the fallback.
bool Finite(float& value, float fallback);
bool Finite(Vector2& value, const Vector2& fallback);
// An enumeration outside first..last takes the fallback.
template<class E>
bool InRange(E& value, E first, E last, E fallback)
{
    if (static_cast<int>(value) >= static_cast<int>(first) && static_cast<int>(value) <= static_cast<int>(last))
        return false;
    value = fallback;
    return true;
}
// One warning naming the component, when anything was repaired.
void Report(bool repaired, const MonoObject* component);
} // namespace StoredRepair
} // namespace OrvaneEngine::UI
