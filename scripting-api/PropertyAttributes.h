#pragma once
// The attributes scripts put on fields, methods and classes to describe them: editor hints
// (the PropertyAttribute family and a few markers), the initialise-on-load marker, the
// preserve and native-code markers, the serialisation rename, default values, documentation,
// the API-compatibility version and the type-inference rule. They carry data only; the
// runtime makes them when code asks a member for its attributes.
#include "Platform/ManagedRuntime/Corlib.h"

#include <string>

struct MonoString;

namespace OrvaneEngine
{
struct PropertyAttribute : System::Attribute
{
    int get_order() const { return m_Order; }
    void set_order(int order) { m_Order = order; }
    int m_Order = 0;
};

struct TooltipAttribute : PropertyAttribute
{
    void Construct(MonoString* tooltip);
    std::string tooltip;
};

struct SpaceAttribute : PropertyAttribute
{
    void Construct() { height = 8.0f; }
    void Construct(float size) { height = size; }
    float height = 8.0f;
};

struct HeaderAttribute : PropertyAttribute
{
    void Construct(MonoString* text);
    std::string header;
};

struct RangeAttribute : PropertyAttribute
{
    void Construct(float minimum, float maximum)
    {
        min = minimum;
        max = maximum;
    }
    float min = 0.0f;
    float max = 0.0f;
};

struct MultilineAttribute : PropertyAttribute
{
    void Construct() { lines = 3; }
    void Construct(int lineCount) { lines = lineCount; }
    int lines = 3;
};

struct TextAreaAttribute : PropertyAttribute
{
    void Construct() { Construct(3, 3); }
    void Construct(int minimum, int maximum)
    {
        minLines = minimum;
        maxLines = maximum;
    }
    int minLines = 3;
    int maxLines = 3;
};

struct ColorUsageAttribute : PropertyAttribute
{
    void Construct(bool showAlpha) { this->showAlpha = showAlpha; }
    void Construct(bool showAlpha, bool hdr, float minBrightness, float maxBrightness, float minExposureValue,
                   float maxExposureValue);
    bool showAlpha = true;
    bool hdr = false;
    float minBrightness = 0.0f;
    float maxBrightness = 8.0f;
    float minExposureValue = 0.125f;
    float maxExposureValue = 3.0f;
};

struct ContextMenuItemAttribute : PropertyAttribute
{
    void Construct(MonoString* name, MonoString* function);
    std::string name;
    std::string function;
};

struct DelayedAttribute : PropertyAttribute
{
};
struct SelectionBaseAttribute : System::Attribute
{
};

// 0: after the loaded scene's objects received Awake; 1: before.
enum class RuntimeInitializeLoadType : int32_t
{
    AfterSceneLoad = 0,
    BeforeSceneLoad = 1,
};

struct RuntimeInitializeOnLoadMethodAttribute : System::Attribute
{
    void Construct() { m_LoadType = RuntimeInitializeLoadType::AfterSceneLoad; }
    void Construct(int loadType) { m_LoadType = static_cast<RuntimeInitializeLoadType>(loadType); }
    RuntimeInitializeLoadType get_loadType() const { return m_LoadType; }
    void set_loadType(RuntimeInitializeLoadType type) { m_LoadType = type; }
    RuntimeInitializeLoadType m_LoadType = RuntimeInitializeLoadType::AfterSceneLoad;
};

struct OrvaneAPICompatibilityVersionAttribute : System::Attribute
{
    void Construct(MonoString* version);
    const std::string& get_version() const { return m_Version; }
    std::string m_Version;
};

namespace Internal
{
struct DefaultValueAttribute : System::Attribute
{
    void Construct(MonoString* value);
    MonoObject* get_Value() const { return m_Value.Get(); }
    // Another default-value attribute whose value equals this one's (both null counts).
    bool Equals(MonoObject* other) const;
    int GetHashCode() const;
    ScriptRef<MonoObject> m_Value;
};
struct ExcludeFromDocsAttribute : System::Attribute
{
};
} // namespace Internal

// The managed namespace "OrvaneEngine.Scripting" (::Scripting is the engine's own).
namespace ScriptingAttributes
{
struct PreserveAttribute : System::Attribute
{
};
struct RequiredByNativeCodeAttribute : System::Attribute
{
};
struct UsedByNativeCodeAttribute : System::Attribute
{
};
} // namespace ScriptingAttributes

namespace Serialization
{
struct FormerlySerializedAsAttribute : System::Attribute
{
    void Construct(MonoString* oldName);
    const std::string& get_oldName() const { return m_OldName; }
    std::string m_OldName;
};
} // namespace Serialization

// Registers every class above in the engine's library.
void RegisterPropertyAttributes();
} // namespace OrvaneEngine

namespace OrvaneEngineInternal
{
enum class TypeInferenceRules : int32_t
{
    TypeReferencedByFirstArgument = 0,
    TypeReferencedBySecondArgument = 1,
    ArrayOfTypeReferencedByFirstArgument = 2,
    TypeOfFirstArgument = 3,
};
const char* TypeInferenceRuleName(TypeInferenceRules rule);

struct TypeInferenceRuleAttribute : System::Attribute
{
    // The rule's member name is what is kept.
    void Construct(int rule);
    void Construct(MonoString* rule);
    const std::string& ToString() const { return m_Rule; }
    std::string m_Rule;
};
} // namespace OrvaneEngineInternal
