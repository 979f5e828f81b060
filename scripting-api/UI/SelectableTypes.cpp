#include "scripting-api/UI/SelectableTypes.h"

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
    return dynamic_cast<const OrvaneEngine::Object*>(object) != nullptr && NativeOf(object) == nullptr;
}

int32_t ColorBlockFloatBits(float value)
{
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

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
    block.colorMultiplier = 1.0f;
    block.fadeDuration = 0.1f;
    return block;
}

bool ColorBlock::Equals(const ColorBlock& other) const
{
    return normalColor == other.normalColor && highlightedColor == other.highlightedColor &&
           pressedColor == other.pressedColor && disabledColor == other.disabledColor &&
           colorMultiplier == other.colorMultiplier && fadeDuration == other.fadeDuration;
}

int32_t ColorBlock::GetHashCode() const
{
    uint32_t hash = 17;
    for (int32_t part :
         {normalColor.GetHashCode(), highlightedColor.GetHashCode(), pressedColor.GetHashCode(),
          disabledColor.GetHashCode(), ColorBlockFloatBits(colorMultiplier), ColorBlockFloatBits(fadeDuration)})
        hash = hash * 31u + static_cast<uint32_t>(part);
    return static_cast<int32_t>(hash);
}

bool SpriteState::Equals(const SpriteState& other) const
{
    return SameEngineObject(highlightedSprite.Get(), other.highlightedSprite.Get()) &&
           SameEngineObject(pressedSprite.Get(), other.pressedSprite.Get()) &&
           SameEngineObject(disabledSprite.Get(), other.disabledSprite.Get());
}

bool Navigation::Equals(const Navigation& other) const
{
    return mode == other.mode && SameEngineObject(selectOnUp.Get(), other.selectOnUp.Get()) &&
           SameEngineObject(selectOnDown.Get(), other.selectOnDown.Get()) &&
           SameEngineObject(selectOnLeft.Get(), other.selectOnLeft.Get()) &&
           SameEngineObject(selectOnRight.Get(), other.selectOnRight.Get());
}
} // namespace OrvaneEngine::UI
