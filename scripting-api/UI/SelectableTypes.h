#pragma once
// The value types that configure a selectable: its four state colours with their multiplier
// and fade time, its three state sprites, its four animation trigger names, and how keyboard and
// gamepad moves leave it.
#include "Platform/ManagedRuntime/EngineAssembly.h"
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
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string disabledTrigger = "Disabled";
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

// Engine-object equality of script objects: both missing or destroyed, or the same object.
bool SameEngineObject(const MonoObject* a, const MonoObject* b);
} // namespace OrvaneEngine::UI
