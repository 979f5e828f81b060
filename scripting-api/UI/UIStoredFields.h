#pragma once
// StoredFields: registers the stored fields of a UI class, in declaration order, each marked
// with the serialize-field attribute, so scenes and bundles can give every widget its values.
#include "Platform/ManagedRuntime/ManagedRegistry.h"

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
    // A reference or nested object of a class registered already.
    void Class(const char* name, MonoClass* klass, int offset);
    void Value(const char* name, MonoClass* klass, int offset);

    // The engine's serialization callback interface, registered by the event classes.
    static MonoClass* SerializationReceiverInterface();

private:
    void Add(const char* name, int code, MonoClass* klass, int offset);

    ManagedClassBuilder& m_Builder;
    std::vector<MonoCustomAttribute> m_Attributes;
};
} // namespace OrvaneEngine::UI
