/*
 * Switches a head picture between a colour image, a grey image and nothing. Show gives both images
 * the same sprite, so ShowGrey can later swap to the grey one without knowing the look.
 */
#include "game/VqGUI/MainView/AvatarCullCtrler.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/Resource/UIResource.h"
#include "scripting-api/UI/Image.h"

namespace VqGUI::MainView
{
void AvatarCullCtrler::Show(uint32_t look)
{
    const AppLogic::ScreenParts parts(this);
    if (OrvaneEngine::Sprite* sprite = UIResource::GetHeadSprite(look))
    {
        // An image that is missing from the prefab is skipped; the other one still gets the head.
        for (const char* name : {kColourPart, kGreyPart})
            if (OrvaneEngine::UI::Image* image = parts.Get<OrvaneEngine::UI::Image>(name))
                image->set_sprite(sprite);
    }
    else
    {
        // Without a sprite both images keep their previous picture, and the colour one is still
        // shown below.
        LogModule::LogDebug("AvatarCullCtrler: neither look {0} nor the fallback has a head", look);
    }
    ShowParts(true, false);
}

void AvatarCullCtrler::ShowGrey()
{
    ShowParts(false, true);
}

void AvatarCullCtrler::Hide()
{
    ShowParts(false, false);
}

// Both parts are set on every call, so no earlier state can leave the two heads visible together.
void AvatarCullCtrler::ShowParts(bool colour, bool grey)
{
    const AppLogic::ScreenParts parts(this);
    parts.Show(kColourPart, colour);
    parts.Show(kGreyPart, grey);
}

MonoClass* AvatarCullCtrler::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "AvatarCullCtrler")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<AvatarCullCtrler>();
}
} // namespace VqGUI::MainView
