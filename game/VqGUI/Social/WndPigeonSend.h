// The pigeon composer inside the chat's world panel: the input (its own text drawn invisible by
// TransParentFont, its "Overlay" text drawing the visible part with the link decorated), the
// cost line, the link button with five picker tabs (companion creature, item, enemy, booth pad,
// emotions) and the send button with its confirmation. The rules are PigeonComposer's; this
// wires them to the parts ("Input", "Overlay", "Cost", "PetPanel", "ItemPanel", "EnemyPanel",
// "BoothPad", "EmotionPanel", "Tabs/Tab0".."Tabs/Tab4") and shows the tips.
//
// Also the composer's two pickers, the enemy list and the booth number pad, and the text effect.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/GameLogic/SocialData.h"
#include "game/VqGUI/Social/PigeonComposer.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/UI/BaseMeshEffect.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class InputField;
class Text;
class Toggle;
} // namespace OrvaneEngine::UI
namespace VqGUI::ItemGui
{
class VqItemPackage;
class VqPetPackage;
} // namespace VqGUI::ItemGui
namespace VqGUI::Chat
{
class GUIEmotion;
}

namespace VqGUI::Social
{
class SocialFriendButton;

// Sets every vertex's alpha to 0: the text keeps its layout, caret and selection, unseen.
class TransParentFont : public OrvaneEngine::UI::BaseMeshEffect
{
public:
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(OrvaneEngine::UI::VertexHelper& vh) override;
    static MonoClass* Register(MonoImage* image);
};

// The hero's enemies, online first, as entries to pick one from ("List" over its inactive
// "Entry" template, "Empty").
class WndEnemy : public OrvaneEngine::MonoBehaviour
{
public:
    void Flush();
    const GameLogic::SocialDataBase* GetCurrent() const { return m_HasCurrent ? &m_Current : nullptr; }
    void PigeonCallBack(const GameLogic::SocialDataBase& record);
    const std::vector<OrvaneEngine::ObjectRef<SocialFriendButton>>& Buttons() const { return m_Buttons; }

    std::function<void()> onSelect;
    static MonoClass* Register(MonoImage* image);

private:
    SocialFriendButton* Prefab();
    OrvaneEngine::ObjectRef<SocialFriendButton> m_Prefab;
    std::vector<OrvaneEngine::ObjectRef<SocialFriendButton>> m_Buttons;
    GameLogic::SocialDataBase m_Current;
    bool m_HasCurrent = false;
};

// Two digits, no leading zero ("Number").
class WndBoothInput : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr size_t kMaxDigits = 2;
    void Flush();
    void OnNumberPress(int digit);
    void OnDelPress();
    void OnOk();
    void OnCancel();
    const std::string& Digits() const { return m_Digits; }

    std::function<void(const std::string&)> onOk;
    std::function<void()> onCancel;
    static MonoClass* Register(MonoImage* image);

private:
    void ShowDigits();
    std::string m_Digits;
};

class WndPigeonSend : public OrvaneEngine::MonoBehaviour
{
public:
    WndPigeonSend();
    ~WndPigeonSend() override;

    void Awake();
    void OnDestroy();
    void Update();

    // The world panel's two calls, on the live composer.
    static void OpenDialg();
    static void CloseDialg();
    static bool IsOpen();
    static WndPigeonSend* Instance() { return s_Instance; }
    // "open" and "close", in call order.
    static const std::vector<std::string>& Calls();
    static void ResetForTests();

    void Reset();
    void Flush();
    void FlushCur();
    void FlushNetwork(int unused);

    void OpenTogs();
    void CloseTogs();
    void OpenPet(bool on);
    void OpenItem(bool on);
    void OpenEnemy(bool on);
    void OpenBooth(bool on);
    void OpenEmotion(bool on);
    void OnPointerClick();

    void SelectAction();
    void SetTextAction(const std::string& number);
    void BoothClose();
    void EmotionCallBack(const std::string& code);
    char16_t OnValidateInput(const std::string& text, int index, char16_t added);
    void BtnSend();
    void OnSendPiegon(int result);

    PigeonComposer& Composer() { return m_Composer; }
    // The names of the parts it did not find.
    std::vector<std::string> MissingParts() const;
    const std::string& PendingText() const { return m_PendingText; }
    std::string OverlayText() const;
    // The sender of confirmed pigeons (the name message); tests record them.
    static void SetSenderForTests(std::function<void(const std::string&)> sender);

    static MonoClass* Register(MonoImage* image);

private:
    enum Picker
    {
        kPet,
        kItem,
        kEnemy,
        kBooth,
        kEmotion,
        kPickers
    };
    void FindParts();
    void ShowPicker(int picker);
    void HidePickers();
    void FocusInput();
    void SyncFromInput();
    void SyncToInput();
    void Tip(int id);
    OrvaneEngine::GameObjectRef PickerObject(int picker) const;
    // Looked up each time: the tabs call the composer, so a kept reference would be a cycle.
    OrvaneEngine::UI::Toggle* Tab(int i) const;
    bool PickerShown(int picker) const;

    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> m_Input;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_Overlay;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_Cost;
    OrvaneEngine::ObjectRef<ItemGui::VqItemPackage> m_ItemPanel;
    OrvaneEngine::ObjectRef<ItemGui::VqPetPackage> m_PetPanel;
    OrvaneEngine::ObjectRef<WndEnemy> m_EnemyPanel;
    OrvaneEngine::ObjectRef<WndBoothInput> m_BoothPad;
    OrvaneEngine::ObjectRef<Chat::GUIEmotion> m_EmotionPanel;
    GameLogic::PigeonSend m_NoHero;
    PigeonComposer m_Composer{m_NoHero};
    std::string m_PendingText;
    std::string m_LastShownText;
    struct Listener;
    std::unique_ptr<Listener> m_Listener;
    // The input's validator calls this plain object: bound to the behaviour, the input would
    // hold the composer that holds the input, and neither would ever go.
    struct ValidateForward
    {
        WndPigeonSend* owner = nullptr;
        char16_t On(const std::string& text, int index, char16_t added)
        {
            return owner != nullptr ? owner->OnValidateInput(text, index, added) : char16_t(0);
        }
    } m_Validate;
    static inline WndPigeonSend* s_Instance = nullptr;
};
} // namespace VqGUI::Social
