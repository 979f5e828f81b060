#pragma once
// The game windows' tests run on the UI host with the game's window classes registered, an
// item table and a string-table fake of their own, the test clock, a recording view of the
// common dialogs and prefabs by name. Parts are wired by hand: build the objects, attach the
// window class, point its fields at the parts.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingObjectAccess.h"
#include "game/Global/GameScripts.h"
#include "game/VqGUI/CommonDlg/Testing/CommonDlgRecorder.h"
#include "game/VqGUI/Testing/GameItemBuilder.h"
#include "game/VqGUI/Testing/StringTableFake.h"
#include "game/VqGUI/Testing/TestClock.h"
#include "game/VqGUI/Testing/TestPrefabs.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/UI/EventSystems/EventData.h"
#include "scripting-api/UI/Tests/UITestHost.h"

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace GameWindowTesting
{
class GameWindowHost : public UITesting::UIHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Attaches the game class T to the named object; wire runs before it awakes.
    template<class T>
    T& AttachGame(const std::string& name, const std::function<void(T&)>& wire = nullptr)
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
    // The object's own active flag.
    bool Shown(const std::string& name) const { return Object(name).IsSelfActive(); }
    // A frame of the given length on the test clock.
    void Tick(float seconds)
    {
        clock->Advance(seconds);
        Frame();
    }
    // The pointer events of a touch, sent straight to a handler.
    template<class Handler>
    static void Down(Handler& handler)
    {
        OrvaneEngine::EventSystems::PointerEventData data(nullptr);
        handler.OnPointerDown(data);
    }
    template<class Handler>
    static void Up(Handler& handler)
    {
        OrvaneEngine::EventSystems::PointerEventData data(nullptr);
        handler.OnPointerUp(data);
    }
    template<class Handler>
    static void Click(Handler& handler)
    {
        OrvaneEngine::EventSystems::PointerEventData data(nullptr);
        handler.OnPointerClick(data);
    }

    std::unique_ptr<GameItemTable> table;
    std::unique_ptr<StringTableFake> strings;
    std::unique_ptr<TestClock> clock;
    std::unique_ptr<TestPrefabs> prefabs;
    std::unique_ptr<CommonDlgRecorder> dialogs;
};
} // namespace GameWindowTesting
