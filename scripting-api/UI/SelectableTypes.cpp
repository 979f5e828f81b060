/*
 * Implements the value comparisons, default values and runtime registration of the types that
 * configure a selectable. RegisterSelectableTypes describes each C++ layout to the script runtime
 * field by field and keeps the resulting class handles in one function-local table, which the four
 * class accessors read. The Equals methods decide whether a newly assigned configuration counts as
 * a change; those that hold object references go through SameEngineObject, so a destroyed object
 * and null compare alike. Registration has to run before an accessor can return a class.
 */
#include "scripting-api/UI/SelectableTypes.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/ScriptComponents.h"
#include "scripting-api/UI/Selectable.h"

#include <cstring>

namespace OrvaneEngine::UI
{
namespace
{
// A wrapper whose engine object is gone counts as missing; plain script objects never do.
bool ReferenceMissing(const MonoObject* object)
{
    if (object == nullptr)
        return true;
    // The cast comes first so that NativeOf is asked only about engine wrappers. For a plain
    // script object the cast yields null, the && stops there and the object counts as present.
    return dynamic_cast<const OrvaneEngine::Object*>(object) != nullptr && NativeOf(object) == nullptr;
}

int32_t ColorBlockFloatBits(float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The handles stay null until RegisterSelectableTypes fills them, so an accessor called earlier
// returns null.
struct SelectableTypeClasses
{
    MonoClass* colorBlock = nullptr;
    MonoClass* spriteState = nullptr;
    MonoClass* navigation = nullptr;
    MonoClass* animationTriggers = nullptr;
};

// The table is built on the first call, so it does not depend on the initialization order of other
// translation units.
SelectableTypeClasses& Classes()
{
    static SelectableTypeClasses s_Classes;
    return s_Classes;
}

// AnimationTriggers derives from the polymorphic MonoObject and so is not standard layout, where
// plain offsetof is only conditionally supported; its fields take their offsets through this macro
// instead.
#define SELECTABLE_TYPE_FIELD(TYPE, MEMBER) ORVANE_SCRIPT_FIELD_OFFSET(TYPE, MEMBER)
} // namespace

// Each name is allocated as a script string here, so the script runtime must be able to create
// strings before an instance is constructed.
AnimationTriggers::AnimationTriggers()
    : m_NormalTrigger(NewText("Normal")), m_HighlightedTrigger(NewText("Highlighted")),
      m_PressedTrigger(NewText("Pressed")), m_DisabledTrigger(NewText("Disabled"))
{
}

std::string AnimationTriggers::Text(const ScriptRef<MonoString>& text)
{
    return text.Get() != nullptr ? text->text : std::string();
}

// The text passes as a C string, so it ends at the first NUL character: a five-character value
// with a NUL in third place keeps two characters.
ScriptRef<MonoString> AnimationTriggers::NewText(const std::string& value)
{
    return ScriptRef<MonoString>(mono_string_new_wrapper(value.c_str()));
}

// Offsets come from the C++ structs, so members can be reordered freely, but a new member stays
// unknown to the script class until it gets an AddField here. The registered names are separate
// literals and do not follow a C++ rename.
void RegisterSelectableTypes(MonoImage* image, MonoClass* selectable)
{
    constexpr uint32_t kPublic = FIELD_ATTRIBUTE_PUBLIC;
    MonoImage* engine = mono_orvane_register_image("OrvaneEngine.dll");
    MonoClass* color = mono_class_from_name(engine, "OrvaneEngine", "Color");
    MonoClass* single = mono_class_from_name(mono_get_corlib(), "System", "Single");
    MonoClass* int32 = mono_class_from_name(mono_get_corlib(), "System", "Int32");
    MonoClass* string = mono_class_from_name(mono_get_corlib(), "System", "String");
    SelectableTypeClasses& classes = Classes();

    ManagedClassBuilder colors(image, "OrvaneEngine.UI", "ColorBlock");
    colors.ValueType(int(sizeof(ColorBlock))).Sealed().Serializable().CppType<ColorBlock>();
    const std::pair<const char*, int> colorFields[] = {
        {"m_NormalColor", int(offsetof(ColorBlock, normalColor))},
        {"m_HighlightedColor", int(offsetof(ColorBlock, highlightedColor))},
        {"m_PressedColor", int(offsetof(ColorBlock, pressedColor))},
        {"m_DisabledColor", int(offsetof(ColorBlock, disabledColor))},
    };
    for (const auto& [name, offset] : colorFields)
        colors.AddField({name, MONO_TYPE_VALUETYPE, color, offset, kPublic});
    colors.AddField({"m_ColorMultiplier", MONO_TYPE_R4, single, int(offsetof(ColorBlock, colorMultiplier)), kPublic});
    colors.AddField({"m_FadeDuration", MONO_TYPE_R4, single, int(offsetof(ColorBlock, fadeDuration)), kPublic});
    classes.colorBlock = colors.Get();

    // The script sprite wraps the engine's, so stored dialogs name the state's sprites as engine
    // references.
    ManagedClassBuilder sprites(image, "OrvaneEngine.UI", "SpriteState");
    sprites.ValueType(int(sizeof(SpriteState))).Sealed().Serializable().CppType<SpriteState>();
    MonoClass* sprite = mono_class_from_name(engine, "OrvaneEngine", "Sprite");
    const std::pair<const char*, int> spriteFields[] = {
        {"m_HighlightedSprite", int(offsetof(SpriteState, highlightedSprite))},
        {"m_PressedSprite", int(offsetof(SpriteState, pressedSprite))},
        {"m_DisabledSprite", int(offsetof(SpriteState, disabledSprite))},
    };
    // The C++ members are ScriptRef handles, yet they are registered as plain object references at
    // the handle's offset, so a handle's storage has to read as such a reference.
    for (const auto& [name, offset] : spriteFields)
        sprites.AddField({name, MONO_TYPE_CLASS, sprite, offset, kPublic});
    classes.spriteState = sprites.Get();

    ManagedClassBuilder navigation(image, "OrvaneEngine.UI", "Navigation");
    navigation.ValueType(int(sizeof(Navigation))).Sealed().Serializable().CppType<Navigation>();
    // Registered as a plain Int32 to match the int32_t member, which can also hold numbers outside
    // the Mode enumeration.
    navigation.AddField({"m_Mode", MONO_TYPE_I4, int32, int(offsetof(Navigation, mode)), kPublic});
    const std::pair<const char*, int> neighbourFields[] = {
        {"m_SelectOnUp", int(offsetof(Navigation, selectOnUp))},
        {"m_SelectOnDown", int(offsetof(Navigation, selectOnDown))},
        {"m_SelectOnLeft", int(offsetof(Navigation, selectOnLeft))},
        {"m_SelectOnRight", int(offsetof(Navigation, selectOnRight))},
    };
    // Selectable holds a Navigation by value while Navigation refers back to Selectable. Taking
    // the selectable class as a parameter breaks that circle.
    for (const auto& [name, offset] : neighbourFields)
        navigation.AddField({name, MONO_TYPE_CLASS, selectable, offset, kPublic});
    classes.navigation = navigation.Get();

    ManagedClassBuilder triggers(image, "OrvaneEngine.UI", "AnimationTriggers");
    triggers.Parent(mono_orvane_defaults().objectClass).Serializable().CppType<AnimationTriggers>();
    const std::pair<const char*, int> triggerFields[] = {
        {"m_NormalTrigger", SELECTABLE_TYPE_FIELD(AnimationTriggers, m_NormalTrigger)},
        {"m_HighlightedTrigger", SELECTABLE_TYPE_FIELD(AnimationTriggers, m_HighlightedTrigger)},
        {"m_PressedTrigger", SELECTABLE_TYPE_FIELD(AnimationTriggers, m_PressedTrigger)},
        {"m_DisabledTrigger", SELECTABLE_TYPE_FIELD(AnimationTriggers, m_DisabledTrigger)},
    };
    for (const auto& [name, offset] : triggerFields)
        triggers.AddField({name, MONO_TYPE_STRING, string, offset, kPublic});
    classes.animationTriggers = triggers.Get();
}

MonoClass* ColorBlockClass()
{
    return Classes().colorBlock;
}

MonoClass* SpriteStateClass()
{
    return Classes().spriteState;
}

MonoClass* NavigationClass()
{
    return Classes().navigation;
}

MonoClass* AnimationTriggersClass()
{
    return Classes().animationTriggers;
}

// Missing references are settled before the pointers are compared: null against a destroyed sprite
// gives true, as do two different destroyed sprites, while a live sprite against a destroyed one
// gives false. Pointer identity decides only when both are present.
bool SameEngineObject(const MonoObject* a, const MonoObject* b)
{
    const bool aMissing = ReferenceMissing(a);
    const bool bMissing = ReferenceMissing(b);
    if (aMissing || bMissing)
        return aMissing && bMissing;
    return a == b;
}

ColorBlock ColorBlock::defaultColorBlock()
{
    ColorBlock block;
    block.normalColor = Color(Color32(255, 255, 255, 255));
    block.highlightedColor = Color(Color32(245, 245, 245, 255));
    block.pressedColor = Color(Color32(200, 200, 200, 255));
    block.disabledColor = Color(Color32(200, 200, 200, 128));
    // These two repeat the member initializers in the struct, so a change to either default
    // belongs in both places.
    block.colorMultiplier = 1.0f;
    block.fadeDuration = 0.1f;
    return block;
}

// A NaN multiplier or fade time makes a block unequal even to itself, so SetEquatableStruct would
// then report a change on every assignment.
bool ColorBlock::Equals(const ColorBlock& other) const
{
    return normalColor == other.normalColor && highlightedColor == other.highlightedColor &&
           pressedColor == other.pressedColor && disabledColor == other.disabledColor &&
           colorMultiplier == other.colorMultiplier && fadeDuration == other.fadeDuration;
}

int32_t ColorBlock::GetHashCode() const
{
    // The arithmetic is unsigned because overflow is expected and must wrap; in signed integers it
    // would be undefined. Order matters, since each step multiplies what came before: a first part
    // of 5 gives 17 * 31 + 5 = 532, which is multiplied by 31 again before the next part is added.
    uint32_t hash = 17;
    for (int32_t part :
         {normalColor.GetHashCode(), highlightedColor.GetHashCode(), pressedColor.GetHashCode(),
          disabledColor.GetHashCode(), ColorBlockFloatBits(colorMultiplier), ColorBlockFloatBits(fadeDuration)})
        hash = hash * 31u + static_cast<uint32_t>(part);
    return static_cast<int32_t>(hash);
}

// Replacing a destroyed sprite with null leaves the states equal, so SetEquatableStruct keeps the
// old handle in that case.
bool SpriteState::Equals(const SpriteState& other) const
{
    return SameEngineObject(highlightedSprite.Get(), other.highlightedSprite.Get()) &&
           SameEngineObject(pressedSprite.Get(), other.pressedSprite.Get()) &&
           SameEngineObject(disabledSprite.Get(), other.disabledSprite.Get());
}

// The neighbours count in every mode, not just Explicit: two Automatic navigations with different
// selectOnUp targets are unequal.
bool Navigation::Equals(const Navigation& other) const
{
    return mode == other.mode && SameEngineObject(selectOnUp.Get(), other.selectOnUp.Get()) &&
           SameEngineObject(selectOnDown.Get(), other.selectOnDown.Get()) &&
           SameEngineObject(selectOnLeft.Get(), other.selectOnLeft.Get()) &&
           SameEngineObject(selectOnRight.Get(), other.selectOnRight.Get());
}
} // namespace OrvaneEngine::UI
