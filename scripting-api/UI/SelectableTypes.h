#pragma once
// The value types that configure a selectable: its four state colours with their multiplier
// and fade time, its three state sprites, its four animation trigger names, and how keyboard and
// gamepad moves leave it.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoString.h"
#include "scripting-api/Color.h"
#include "scripting-api/Sprite.h"

#include <cstdint>
#include <string>

namespace OrvaneEngine::UI
{
class Selectable;

struct ColorBlock
{
    Color normalColor;
    Color highlightedColor;
    Color pressedColor;
    Color disabledColor;
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;

    // White, 245, 200 and 200 at half alpha, from 8-bit colours; multiplier 1, fade 0.1 s.
    static ColorBlock defaultColorBlock();
    // The colours under colour equality, the floats exactly.
    bool Equals(const ColorBlock& other) const;
    int32_t GetHashCode() const;
    bool operator==(const ColorBlock& other) const { return Equals(other); }
    bool operator!=(const ColorBlock& other) const { return !Equals(other); }
};

struct SpriteState
{
    ScriptRef<Sprite> highlightedSprite;
    ScriptRef<Sprite> pressedSprite;
    ScriptRef<Sprite> disabledSprite;

    // Under engine-object equality: a destroyed sprite equals null.
    bool Equals(const SpriteState& other) const;
};

class AnimationTriggers : public MonoObject
{
public:
    AnimationTriggers();

    // A missing name reads as empty.
    std::string get_normalTrigger() const { return Text(m_NormalTrigger); }
    void set_normalTrigger(const std::string& value) { m_NormalTrigger = NewText(value); }
    std::string get_highlightedTrigger() const { return Text(m_HighlightedTrigger); }
    void set_highlightedTrigger(const std::string& value) { m_HighlightedTrigger = NewText(value); }
    std::string get_pressedTrigger() const { return Text(m_PressedTrigger); }
    void set_pressedTrigger(const std::string& value) { m_PressedTrigger = NewText(value); }
    std::string get_disabledTrigger() const { return Text(m_DisabledTrigger); }
    void set_disabledTrigger(const std::string& value) { m_DisabledTrigger = NewText(value); }

    // Script strings, so the field serializer can store them.
    ScriptRef<MonoString> m_NormalTrigger;
    ScriptRef<MonoString> m_HighlightedTrigger;
    ScriptRef<MonoString> m_PressedTrigger;
    ScriptRef<MonoString> m_DisabledTrigger;

private:
    static std::string Text(const ScriptRef<MonoString>& text);
    static ScriptRef<MonoString> NewText(const std::string& value);
};

struct Navigation
{
    // Bit 0 allows left and right moves, bit 1 up and down.
    enum Mode : int32_t
    {
        None = 0,
        Horizontal = 1,
        Vertical = 2,
        Automatic = 3,
        Explicit = 4,
    };

    int32_t mode = Automatic;
    ScriptRef<Selectable> selectOnUp;
    ScriptRef<Selectable> selectOnDown;
    ScriptRef<Selectable> selectOnLeft;
    ScriptRef<Selectable> selectOnRight;

    static Navigation defaultNavigation() { return Navigation(); }
    // The mode, then the neighbours up, down, left, right under engine-object equality.
    bool Equals(const Navigation& other) const;
};

// Registers the four types as serializable script types of the UI assembly; the navigation's
// neighbours need the selectable class, which is registered before its fields are added.
void RegisterSelectableTypes(MonoImage* image, MonoClass* selectable);
MonoClass* ColorBlockClass();
MonoClass* SpriteStateClass();
MonoClass* NavigationClass();
MonoClass* AnimationTriggersClass();

// Engine-object equality of script objects: both missing or destroyed, or the same object.
bool SameEngineObject(const MonoObject* a, const MonoObject* b);
} // namespace OrvaneEngine::UI
