// A two-button pop-up menu: each button runs its callback, then the menu closes and forgets
// both callbacks. A button without a caption is hidden.
#pragma once
#include "Platform/ManagedRuntime/EngineAssembly.h"

#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ItemGui
{
class ItemMenu : public OrvaneEngine::MonoBehaviour
{
public:
    using ItemMenuCallBack = std::function<void()>;

    void Awake();
    // The buttons forget the menu, so neither keeps the other alive.
    void OnDestroy();
    void ShowMsg(const std::string& text1, ItemMenuCallBack callback1, const std::string& text2,
                 ItemMenuCallBack callback2);
    void Btn1();
    void Btn2();
    void Close();

    static MonoClass* Register(MonoImage* image);

    ScriptRef<MonoObject> button1;
    ScriptRef<MonoObject> label1;
    ScriptRef<MonoObject> button2;
    ScriptRef<MonoObject> label2;
    ItemMenuCallBack callBack1;
    ItemMenuCallBack callBack2;

private:
    void Press(ItemMenuCallBack& callback);
};
} // namespace VqGUI::ItemGui
