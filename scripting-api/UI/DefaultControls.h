#pragma once
// DefaultControls: builds ready-to-use control hierarchies (panel, button, text, image, raw
// image, slider, scrollbar, toggle, input field, dropdown, scroll view) from a set of sprites.
// Each factory returns the new root without a parent; the caller places it.
#include "scripting-api/GameObjectRef.h"

namespace OrvaneEngine
{
class Sprite;
}

namespace OrvaneEngine::UI
{
class DefaultControls
{
public:
    // Any sprite may be null: that image then draws without a sprite.
    struct Resources
    {
        Sprite* controlSprite = nullptr;
        Sprite* backgroundSprite = nullptr;
        Sprite* inputFieldSprite = nullptr;
        Sprite* knobSprite = nullptr;
        Sprite* checkmarkSprite = nullptr;
        Sprite* arrowSprite = nullptr;
        Sprite* maskSprite = nullptr;
    };

    static GameObjectRef CreatePanel(Resources resources);
    static GameObjectRef CreateButton(Resources resources);
    static GameObjectRef CreateText(Resources resources);
    static GameObjectRef CreateImage(Resources resources);
    static GameObjectRef CreateRawImage(Resources resources);
    static GameObjectRef CreateSlider(Resources resources);
    static GameObjectRef CreateScrollbar(Resources resources);
    static GameObjectRef CreateToggle(Resources resources);
    static GameObjectRef CreateInputField(Resources resources);
    static GameObjectRef CreateDropdown(Resources resources);
    static GameObjectRef CreateScrollView(Resources resources);

    // The three options a new dropdown holds.
    static constexpr const char* kOptionTexts[3] = {"Option A", "Option B", "Option C"};
};
} // namespace OrvaneEngine::UI
