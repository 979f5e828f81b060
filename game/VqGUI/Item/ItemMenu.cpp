/*
 * Runs a small menu whose two buttons each carry a caption and a callback. Awake connects the
 * buttons once, while ShowMsg only swaps captions and callbacks, so the menu can be reused. A
 * press goes through Btn1 or Btn2 to Press, which runs the stored callback and then calls Close.
 */
#include "game/VqGUI/Item/ItemMenu.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/VqGUI/Item/ItemGuiParts.h"
#include "game/VqGUI/Item/ItemGuiScripts.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/UIStoredFields.h"

namespace VqGUI::ItemGui
{
void ItemMenu::Awake()
{
    if (auto* button = LivePart<OrvaneEngine::UI::Button>(button1))
        button->get_onClick()->AddListener(::OrvaneAction<>::Bind<&ItemMenu::Btn1>(this));
    if (auto* button = LivePart<OrvaneEngine::UI::Button>(button2))
        button->get_onClick()->AddListener(::OrvaneAction<>::Bind<&ItemMenu::Btn2>(this));
}

// Reads the references with Get and dynamic_cast instead of LivePart, so a button whose engine
// object is already destroyed still gives up its listener. Binding the same method and object
// again is what identifies the listener to remove.
void ItemMenu::OnDestroy()
{
    // The buttons may be gone already (children go first); their wrappers are still ours.
    if (auto* button = dynamic_cast<OrvaneEngine::UI::Button*>(button1.Get()); button && button->get_onClick())
        button->get_onClick()->RemoveListener(::OrvaneAction<>::Bind<&ItemMenu::Btn1>(this));
    if (auto* button = dynamic_cast<OrvaneEngine::UI::Button*>(button2.Get()); button && button->get_onClick())
        button->get_onClick()->RemoveListener(::OrvaneAction<>::Bind<&ItemMenu::Btn2>(this));
    // Dropping the references comes last, because the removal above needs them.
    button1 = nullptr;
    button2 = nullptr;
    label1 = nullptr;
    label2 = nullptr;
}

void ItemMenu::ShowMsg(const std::string& text1, ItemMenuCallBack callback1, const std::string& text2,
                       ItemMenuCallBack callback2)
{
    // Callbacks from an earlier call are replaced, even if the menu was still open.
    SetOwnShown(this, true);
    callBack1 = std::move(callback1);
    callBack2 = std::move(callback2);
    const std::pair<const ScriptRef<MonoObject>*, const ScriptRef<MonoObject>*> buttons[] = {{&button1, &label1},
                                                                                             {&button2, &label2}};
    const std::string* texts[] = {&text1, &text2};
    for (int i = 0; i < 2; ++i)
    {
        // An empty caption hides the button and leaves its label untouched: texts "Use" and ""
        // show the first button only.
        const bool shown = !texts[i]->empty();
        SetShown(*buttons[i].first, shown);
        if (shown)
            SetPartText(*buttons[i].second, *texts[i]);
    }
}

// Takes the member by reference but runs a copy, since a callback that assigns callBack1 or
// callBack2 would otherwise destroy the function while it is executing.
void ItemMenu::Press(ItemMenuCallBack& callback)
{
    // The callback may show the menu again with new callbacks: run a copy, then close.
    const ItemMenuCallBack run = callback;
    // A button may have a caption but no callback; calling an empty std::function would throw, so
    // such a press only closes the menu.
    if (run)
        run();
    Close();
}

void ItemMenu::Btn1()
{
    Press(callBack1);
}

void ItemMenu::Btn2()
{
    Press(callBack2);
}

void ItemMenu::Close()
{
    SetOwnShown(this, false);
    // Clearing the callbacks also releases whatever they captured, instead of holding it until the
    // next ShowMsg.
    callBack1 = nullptr;
    callBack2 = nullptr;
}

MonoClass* ItemMenu::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, kItemGuiNamespace, "ItemMenu");
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ItemMenu>()
        .Method<&ItemMenu::Awake>("Awake")
        .Method<&ItemMenu::OnDestroy>("OnDestroy")
        .Method<&ItemMenu::Btn1>("Btn1")
        .Method<&ItemMenu::Btn2>("Btn2")
        .Method<&ItemMenu::Close>("Close");
    OrvaneEngine::UI::StoredFields fields(builder);
    fields.Class("button1", UIClass("Button"), ORVANE_SCRIPT_FIELD_OFFSET(ItemMenu, button1));
    fields.Class("label1", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(ItemMenu, label1));
    fields.Class("button2", UIClass("Button"), ORVANE_SCRIPT_FIELD_OFFSET(ItemMenu, button2));
    fields.Class("label2", UITextClass(), ORVANE_SCRIPT_FIELD_OFFSET(ItemMenu, label2));
    return builder;
}
} // namespace VqGUI::ItemGui
