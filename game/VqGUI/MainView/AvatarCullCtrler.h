// A player's head picture with a grey copy for players who are away: two images below the
// behaviour's object, "Colour" and "Grey", both given the look's head (or the fallback head).
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <cstdint>

struct MonoImage;
struct MonoClass;

namespace VqGUI::MainView
{
class AvatarCullCtrler : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kColourPart = "Colour";
    static constexpr const char* kGreyPart = "Grey";

    // The look's head in colour, the grey copy hidden.
    void Show(uint32_t look);
    // The grey copy of the head last shown instead of the colour one.
    void ShowGrey();
    void Hide();
    static MonoClass* Register(MonoImage* image);

private:
    void ShowParts(bool colour, bool grey);
};
} // namespace VqGUI::MainView
