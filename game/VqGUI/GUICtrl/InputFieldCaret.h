// Marks the caret object of an input field; it does nothing beyond its UI base.
#pragma once
#include "scripting-api/UI/EventSystems/UIBehaviour.h"

struct MonoImage;
struct MonoClass;

namespace VqGUI::GUICtrl
{
class InputFieldCaret : public OrvaneEngine::EventSystems::UIBehaviour
{
public:
    static MonoClass* Register(MonoImage* image);
};
} // namespace VqGUI::GUICtrl
