// The GUI kit's tests run on the UI host with the kit's classes registered and a clock and a
// pointer moved by hand.
#pragma once
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/GUICtrl/GUIKitScripts.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/VqGUI/Tween/GuiClock.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <functional>
#include <typeinfo>

namespace GuiKitTesting
{
class GuiKitHost : public UITesting::UIHostTest
{
protected:
    void SetUp() override
    {
        UIHostTest::SetUp();
        VqGUI::SetClockForTests(&clock);
        VqGUI::GUICtrl::SetPointerForTests(&pointer);
        RegisterGUIKitClasses(GameScriptImage());
    }
    void TearDown() override
    {
        VqGUI::SetClockForTests(nullptr);
        VqGUI::GUICtrl::SetPointerForTests(nullptr);
        UIHostTest::TearDown();
    }

public:
    // Attaches the kit's class T to the named object; wire runs before it awakes.
    template<class T>
    T& AttachKit(const std::string& name, const std::function<void(T&)>& wire = nullptr)
    {
        Attach(Object(name), mono_orvane_class_for_cpp_type(typeid(T)), true, 0,
               [&](MonoBehaviour& behaviour)
               {
                   if (wire)
                       wire(Script<T>(behaviour));
               });
        return Get<T>(name);
    }
    OrvaneEngine::GameObjectRef Handle(const std::string& name) const
    {
        return OrvaneEngine::GameObjectRef(
            static_cast<OrvaneEngine::Object*>(Scripting::ScriptingWrapperFor(&Object(name))));
    }
    bool Shown(const std::string& name) const { return Object(name).IsSelfActive(); }
    // Frames of the given length on the kit's clock.
    void Run(float seconds, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            clock.Advance(seconds);
            Frame();
        }
    }

    VqGUI::ManualGuiClock clock;
    VqGUI::GUICtrl::ScriptedPointer pointer;
};
} // namespace GuiKitTesting
