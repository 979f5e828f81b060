/*
 * Moves text between the input field and the PigeonComposer rules and turns their results into
 * tips, a confirmation and a sent message. Typed characters pass the validator first; Update then
 * cleans whatever bypassed it and redraws the overlay when the shown text changes. A picker action
 * copies the input into the composer, edits it there and copies it back. Sending stores the
 * planned text, asks for confirmation and hands over that stored text. The static open and close
 * calls reach a composer only after its Awake has set the shared instance, while the open flag and
 * call record live outside any instance.
 */
#include "game/VqGUI/Social/WndPigeonSend.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/GameLogic/GameManager.h"
#include "game/GameLogic/HeroData.h"
#include "game/GameLogic/SocialData.h"
#include "game/GameLogic/VqGameData.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/VqGUI/Chat/ChatParts.h"
#include "game/VqGUI/Chat/GUIEmotion.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "game/VqGUI/Item/VqItemPackage.h"
#include "game/VqGUI/Item/VqPetPackage.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/VqGUI/Social/SocialLists.h"
#include "game/VqGUI/Social/SocialTexts.h"
#include "GameMessages.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/TransformRef.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"
#include "scripting-api/UI/VertexHelper.h"

namespace VqGUI::Social
{
using Chat::FindPart;
using Chat::OwnObject;
using Chat::SetObjectActive;

namespace
{
// State kept apart from the composer object, so the open flag and the calls are recorded even
// while no composer is alive.
struct Record
{
    bool open = false;
    std::vector<std::string> calls;
    // Empty in normal play, which makes OnSendPiegon use the network; when set, it receives the
    // confirmed text instead.
    std::function<void(const std::string&)> sender;
};
// The function-local static is built on first use, so there is no start-up order to respect.
Record& Composers()
{
    static Record record;
    return record;
}
void Note(const char* call)
{
    // A record of the last calls only: the composer opens for as long as the session runs.
    constexpr size_t kKept = 64;
    // Drops the oldest entry before adding: with 64 kept, the 65th call erases the first and the
    // size stays 64.
    auto& calls = Composers().calls;
    if (calls.size() >= kKept)
        calls.erase(calls.begin());
    calls.emplace_back(call);
}

// Collects what the send rules and the cost label need to know about the hero. Without a session
// hero the struct's defaults are returned, so callers need no null check.
PigeonHero HeroValues()
{
    PigeonHero values;
    if (GameLogic::HeroData* hero = GameLogic::SessionHero())
    {
        values.money = hero->m_EMoney;
        values.tokenMoney = hero->m_TokenMoney;
        values.userId = hero->HeroUserId();
        // The user info can be absent while the hero exists; level and VIP level then keep their
        // defaults although the money values are real.
        if (hero->HeroUserInfo)
        {
            values.level = hero->HeroUserInfo->ucLevel;
            values.vipLevel = hero->HeroUserInfo->dwVipLevel;
        }
    }
    return values;
}

// Goes from a typed part to its game object; an absent part gives an empty reference, which
// callers test before use.
template<class T>
OrvaneEngine::GameObjectRef ObjectOf(const OrvaneEngine::ObjectRef<T>& part)
{
    return part ? OrvaneEngine::MonoBehaviourRef(part.GetWrapper()).get_gameObject() : OrvaneEngine::GameObjectRef();
}
} // namespace

// ---- The invisible input text ----

void TransParentFont::ModifyMesh(OrvaneEngine::UI::VertexHelper& vh)
{
    // With the effect switched off the mesh is left alone, so the input's own text becomes visible
    // again.
    if (!IsActive())
        return;
    OrvaneEngine::UIVertex vertex;
    for (int i = 0; i < vh.get_currentVertCount(); ++i)
    {
        // Reads the whole vertex and writes it back with only the alpha changed, so position,
        // texture coordinates and colour channels survive.
        vh.PopulateUIVertex(vertex, i);
        vertex.color.a = 0;
        vh.SetUIVertex(vertex, i);
    }
}

MonoClass* TransParentFont::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "TransParentFont")
        .Parent(OrvaneEngine::UI::BaseMeshEffect::Class())
        .CppType<TransParentFont>();
}

// ---- Enemy list ----

SocialFriendButton* WndEnemy::Prefab()
{
    // The entry is a template inside the list, as in the social lists' groups.
    if (!m_Prefab)
    {
        FindPart(m_Prefab, this, "List/Entry");
        // Hidden so that the template itself is not seen as a list row; its clones start hidden
        // too and are switched on in Flush.
        SetObjectActive(m_Prefab, false);
    }
    return m_Prefab ? m_Prefab.GetWrapper() : nullptr;
}

// Refills the rows from the enemy data, reusing buttons made earlier and cloning new ones only
// when the list has grown. Does nothing while the panel is hidden, so it has to be shown before it
// is flushed.
void WndEnemy::Flush()
{
    if (!OwnObject(this).get_activeInHierarchy())
        return;
    // A refresh drops the selection: GetCurrent returns null until a row is clicked again.
    m_HasCurrent = false;
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    if (game == nullptr)
        return;
    GameLogic::EnemyData& data = game->GetEnemyData();
    if (data.GetDataCount() < 0)
        return;
    // Sorting comes before the rows are read, because they fetch their enemies by index in the
    // sorted order.
    data.SortListByOnlineFlag();
    const size_t count = static_cast<size_t>(data.GetDataCount());
    // Surplus buttons are hidden, not destroyed. Going from 5 enemies to 3 hides buttons 3 and 4
    // and refills 0 to 2.
    for (size_t i = count; i < m_Buttons.size(); ++i)
        SetObjectActive(m_Buttons[i], false);
    const AppLogic::ScreenParts parts(this);
    parts.Show("Empty", count == 0);
    const OrvaneEngine::TransformRef listRoot = Chat::PartTransform(this, "List");
    for (size_t i = 0; i < count; ++i)
    {
        if (i >= m_Buttons.size())
        {
            SocialFriendButton* prefab = Prefab();
            if (prefab == nullptr || !listRoot)
                return;
            const OrvaneEngine::GameObjectRef made(
                OrvaneEngine::ObjectRefBase::Instantiate(OrvaneEngine::MonoBehaviourRef(prefab).get_gameObject())
                    .GetWrapper());
            SocialFriendButton* button = made ? made.GetComponent<SocialFriendButton>().GetWrapper() : nullptr;
            if (button == nullptr)
                return;
            // The false keeps the clone's local position and scale, so it takes its layout from
            // the list instead of holding its world placement.
            OrvaneEngine::TransformRef(made.get_transform()).SetParent(listRoot, false);
            // Wired once, when the button is made; a reused button passes the record it holds at
            // the click, so refilling needs no new callback.
            button->clicked = [this](const GameLogic::SocialDataBase& record) { PigeonCallBack(record); };
            m_Buttons.emplace_back(button);
        }
        SocialFriendButton* button = m_Buttons[i].GetWrapper();
        if (button == nullptr)
            continue;
        const OrvaneEngine::GameObjectRef object = OwnObject(button);
        if (!object.get_activeSelf())
            object.SetActive(true);
        const std::shared_ptr<GameLogic::Enemy> enemy = data.GetFriendByIndex(static_cast<int>(i));
        if (!enemy)
            continue;
        button->SetData(*enemy);
        if (enemy->OnlineFlag != 0)
            button->SetOnline();
        else
            button->SetOffline();
    }
}

// Stores a copy of the clicked record and raises the flag before calling onSelect, because the
// composer's handler reads the choice back through GetCurrent.
void WndEnemy::PigeonCallBack(const GameLogic::SocialDataBase& record)
{
    m_Current = record;
    m_HasCurrent = true;
    if (onSelect)
        onSelect();
}

MonoClass* WndEnemy::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "WndEnemy")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndEnemy>();
}

// ---- Booth number pad ----

void WndBoothInput::ShowDigits()
{
    AppLogic::ScreenParts(this).SetText("Number", m_Digits);
}

// Empties the pad when it is shown; ShowPicker activates the pad before flushing, so an earlier
// number does not carry over.
void WndBoothInput::Flush()
{
    if (!OwnObject(this).get_activeInHierarchy())
        return;
    m_Digits.clear();
    ShowDigits();
}

void WndBoothInput::OnNumberPress(int digit)
{
    // One tip covers all refusals. On an empty pad 0 is refused; 1 then 0 gives "10"; a third
    // digit is refused because the size has reached kMaxDigits.
    if (digit < 0 || digit > 9 || (m_Digits.empty() && digit == 0) || m_Digits.size() >= kMaxDigits)
    {
        ZQ::ADD_MSG(PigeonTips::kBoothDigit);
        return;
    }
    m_Digits.push_back(static_cast<char>('0' + digit));
    ShowDigits();
}

// On an empty pad this only redraws the empty number.
void WndBoothInput::OnDelPress()
{
    if (!m_Digits.empty())
        m_Digits.pop_back();
    ShowDigits();
}

// Hides the pad first, then reads the number from its text part and passes it on as a string,
// possibly empty; judging it is left to the composer.
void WndBoothInput::OnOk()
{
    OwnObject(this).SetActive(false);
    const std::string number = AppLogic::ScreenParts(this).Text("Number");
    if (onOk)
        onOk(number);
}

void WndBoothInput::OnCancel()
{
    OwnObject(this).SetActive(false);
    if (onCancel)
        onCancel();
}

MonoClass* WndBoothInput::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "WndBoothInput")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndBoothInput>()
        .Method<&WndBoothInput::OnNumberPress>("OnNumberPress")
        .Method<&WndBoothInput::OnDelPress>("OnDelPress")
        .Method<&WndBoothInput::OnOk>("OnOk")
        .Method<&WndBoothInput::OnCancel>("OnCancel");
}

// ---- The composer ----

struct WndPigeonSend::Listener
{
    WndPigeonSend* owner = nullptr;
    void OnComposer(int value) { owner->FlushNetwork(value); }
};

WndPigeonSend::WndPigeonSend() : m_Listener(std::make_unique<Listener>())
{
    m_Listener->owner = this;
}

// Defined here, where Listener is complete, because the unique_ptr needs the full type to delete
// it. The instance is cleared only if it is still this one, so a composer that woke later keeps
// its place.
WndPigeonSend::~WndPigeonSend()
{
    if (s_Instance == this)
        s_Instance = nullptr;
}

// A part that is not found stays empty and raises no error here; the other methods test each part
// before use, and MissingParts reports the gaps.
void WndPigeonSend::FindParts()
{
    FindPart(m_Input, this, "Input");
    FindPart(m_Overlay, this, "Input/Overlay");
    FindPart(m_Cost, this, "Cost");
    FindPart(m_ItemPanel, this, "ItemPanel");
    FindPart(m_PetPanel, this, "PetPanel");
    FindPart(m_EnemyPanel, this, "EnemyPanel");
    FindPart(m_BoothPad, this, "BoothPad");
    FindPart(m_EmotionPanel, this, "EmotionPanel");
}

std::vector<std::string> WndPigeonSend::MissingParts() const
{
    std::vector<std::string> missing;
    const auto need = [&missing](bool found, const char* name)
    {
        if (!found)
            missing.emplace_back(name);
    };
    need(static_cast<bool>(m_Input), "Input");
    need(static_cast<bool>(m_Overlay), "Overlay");
    need(static_cast<bool>(m_Cost), "Cost");
    need(static_cast<bool>(m_ItemPanel), "ItemPanel");
    need(static_cast<bool>(m_PetPanel), "PetPanel");
    need(static_cast<bool>(m_EnemyPanel), "EnemyPanel");
    need(static_cast<bool>(m_BoothPad), "BoothPad");
    need(static_cast<bool>(m_EmotionPanel), "EmotionPanel");
    for (int i = 0; i < kPickers; ++i)
        if (Tab(i) == nullptr)
            missing.push_back("Tab" + std::to_string(i));
    // Looks for the effect on the input's own text component. Without it the raw text would be
    // drawn together with the overlay.
    if (m_Input)
        if (OrvaneEngine::UI::Text* text = m_Input.GetWrapper()->get_textComponent())
            if (!OrvaneEngine::MonoBehaviourRef(text).get_gameObject().GetComponent<TransParentFont>())
                missing.emplace_back("TransParentFont");
    return missing;
}

// Makes this the live composer, connects the pickers to its actions and starts listening.
// FindParts must come first, since the callbacks are set on the parts it finds.
void WndPigeonSend::Awake()
{
    s_Instance = this;
    FindParts();
    // Without a hero the composer stays on m_NoHero, the data it was constructed with; Reset tries
    // again at each opening.
    if (GameLogic::HeroData* hero = GameLogic::SessionHero())
        m_Composer.SetData(hero->m_PigeonSend);
    if (m_ItemPanel)
        m_ItemPanel.GetWrapper()->onSelect = [this] { SelectAction(); };
    if (m_PetPanel)
        m_PetPanel.GetWrapper()->onSelect = [this] { SelectAction(); };
    if (m_EnemyPanel)
        m_EnemyPanel.GetWrapper()->onSelect = [this] { SelectAction(); };
    if (m_BoothPad)
    {
        m_BoothPad.GetWrapper()->onOk = [this](const std::string& number) { SetTextAction(number); };
        m_BoothPad.GetWrapper()->onCancel = [this] { BoothClose(); };
    }
    if (m_EmotionPanel)
        m_EmotionPanel.GetWrapper()->Callback = [this](const std::string& code) { EmotionCallBack(code); };
    // Pickers are hidden separately because CloseTogs returns early when the first tab is already
    // hidden and would then leave them showing.
    HidePickers();
    CloseTogs();
    if (m_Input)
    {
        m_Validate.owner = this;
        m_Input.GetWrapper()->set_onValidateInput(
            OrvaneEngine::UI::InputField::OnValidateInput::Bind<&ValidateForward::On>(&m_Validate));
    }
    m_PendingText.clear();
    if (m_Overlay)
        m_Overlay.GetWrapper()->set_text(std::string());
    MessageHelper::AddListener(MessageName::MessageComposerAction,
                               MessageHandler<int>::Bind<&Listener::OnComposer>(m_Listener.get()));
}

// Undoes Awake. With the owner cleared, a late validator call returns character 0 and no longer
// reaches this object; the listener is removed with the same method and object it was added with.
void WndPigeonSend::OnDestroy()
{
    m_Validate.owner = nullptr;
    MessageHelper::RemoveListener(MessageName::MessageComposerAction,
                                  MessageHandler<int>::Bind<&Listener::OnComposer>(m_Listener.get()));
    if (s_Instance == this)
        s_Instance = nullptr;
}

// Marks the composer open before looking for an instance, so IsOpen is true even when there is
// none to show.
void WndPigeonSend::OpenDialg()
{
    Composers().open = true;
    Note("open");
    WndPigeonSend* self = s_Instance;
    if (self == nullptr)
        return;
    const OrvaneEngine::GameObjectRef object = OwnObject(self);
    // Activation comes before Reset and Flush, because a hidden object's panels skip their refresh
    // and the input is focused at the end of Reset.
    if (!object.get_activeInHierarchy())
        object.SetActive(true);
    self->Reset();
    self->Flush();
}

void WndPigeonSend::CloseDialg()
{
    Note("close");
    Composers().open = false;
    if (WndPigeonSend* self = s_Instance)
    {
        const OrvaneEngine::GameObjectRef object = OwnObject(self);
        if (!object.get_activeInHierarchy())
            return;
        // The input lets its keyboard go before it is hidden.
        if (self->m_Input && self->m_Input.GetWrapper()->get_isFocused())
            self->m_Input.GetWrapper()->DeactivateInputField();
        object.SetActive(false);
    }
}

bool WndPigeonSend::IsOpen()
{
    return Composers().open;
}

const std::vector<std::string>& WndPigeonSend::Calls()
{
    return Composers().calls;
}

// Clears the flag, the calls and the test sender together, so a sender has to be set again after
// this.
void WndPigeonSend::ResetForTests()
{
    Composers() = Record();
}

void WndPigeonSend::SetSenderForTests(std::function<void(const std::string&)> sender)
{
    Composers().sender = std::move(sender);
}

// Prepares an opening: binds the current hero's data again, closes the pickers, blanks the cost
// and focuses the input. OpenDialg follows it with Flush, which fills in the cost.
void WndPigeonSend::Reset()
{
    if (GameLogic::HeroData* hero = GameLogic::SessionHero())
        m_Composer.SetData(hero->m_PigeonSend);
    HidePickers();
    if (m_Cost)
        m_Cost.GetWrapper()->set_text(std::string());
    GameLogic::PigeonSend& data = m_Composer.Data();
    // Acts once: the flag is lowered after clearing, so a later opening keeps the unfinished text
    // unless the flag has been raised again.
    if (data.clearInputOnOpen)
    {
        m_Composer.text.clear();
        SyncToInput();
        data.clearInputOnOpen = false;
    }
    FocusInput();
}

// Hidden enemy and booth panels ignore this call, so flushing all the panels reloads the visible
// one without disturbing those two.
void WndPigeonSend::Flush()
{
    if (m_ItemPanel)
        m_ItemPanel.GetWrapper()->Flush();
    if (m_PetPanel)
        m_PetPanel.GetWrapper()->Flush();
    if (m_EnemyPanel)
        m_EnemyPanel.GetWrapper()->Flush();
    if (m_BoothPad)
        m_BoothPad.GetWrapper()->Flush();
    FlushCur();
}

// The composer chooses the label from the VIP level. The VIP label is shown as it is; any other
// has its placeholder filled with the count from GetPigeonTimesByToken.
void WndPigeonSend::FlushCur()
{
    if (!m_Cost)
        return;
    const PigeonHero hero = HeroValues();
    const int id = m_Composer.CostLabelText(hero.vipLevel);
    m_Cost.GetWrapper()->set_text(
        id == PigeonTips::kCostLabelVip
            ? ZQ::GET_STR(id)
            : FillFormat(ZQ::GET_STR(id), {std::to_string(m_Composer.Data().GetPigeonTimesByToken())}));
}

// Answers MessageComposerAction by refreshing the cost; the value is ignored. A hidden composer
// can skip it because opening runs Flush.
void WndPigeonSend::FlushNetwork(int)
{
    if (OwnObject(this).get_activeInHierarchy())
        FlushCur();
}

// Maps a Picker value to its panel's object. An absent panel or an unknown value gives an empty
// reference, so loops over kPickers need no special cases.
OrvaneEngine::GameObjectRef WndPigeonSend::PickerObject(int picker) const
{
    switch (picker)
    {
    case kPet:
        return ObjectOf(m_PetPanel);
    case kItem:
        return ObjectOf(m_ItemPanel);
    case kEnemy:
        return ObjectOf(m_EnemyPanel);
    case kBooth:
        return ObjectOf(m_BoothPad);
    case kEmotion:
        return ObjectOf(m_EmotionPanel);
    default:
        return OrvaneEngine::GameObjectRef();
    }
}

// Tests the panel's own active flag, not that of its parents.
bool WndPigeonSend::PickerShown(int picker) const
{
    const OrvaneEngine::GameObjectRef object = PickerObject(picker);
    return object && object.get_activeSelf();
}

void WndPigeonSend::HidePickers()
{
    for (int i = 0; i < kPickers; ++i)
        SetObjectActive(PickerObject(i), false);
}

// Leaves at most one picker showing. Flush comes last because the enemy list and booth pad reload
// only when active.
void WndPigeonSend::ShowPicker(int picker)
{
    for (int i = 0; i < kPickers; ++i)
        if (i != picker)
            SetObjectActive(PickerObject(i), false);
    SetObjectActive(PickerObject(picker), true);
    Flush();
}

// Returns null both when the tab is missing and when it carries no Toggle.
OrvaneEngine::UI::Toggle* WndPigeonSend::Tab(int i) const
{
    const OrvaneEngine::TransformRef tab = Chat::PartTransform(this, "Tabs/Tab" + std::to_string(i));
    return tab ? tab.GetComponent<OrvaneEngine::UI::Toggle>().GetWrapper() : nullptr;
}

namespace
{
OrvaneEngine::GameObjectRef TabObject(OrvaneEngine::UI::Toggle* tab)
{
    return tab != nullptr ? OrvaneEngine::MonoBehaviourRef(tab).get_gameObject() : OrvaneEngine::GameObjectRef();
}
} // namespace

// Shows the tabs with the pet picker selected. The first tab's active state stands for the whole
// strip: if it is already showing, the player's current choice is left alone.
void WndPigeonSend::OpenTogs()
{
    const OrvaneEngine::GameObjectRef first = TabObject(Tab(0));
    if (!first || first.get_activeSelf())
        return;
    first.SetActive(true);
    for (int i = 0; i < kPickers; ++i)
        if (OrvaneEngine::UI::Toggle* tab = Tab(i))
            tab->set_isOn(i == 0);
    // Called directly, so the pet picker appears even if tab 0 was already on and setting it
    // changed nothing.
    OpenPet(true);
    for (int i = 1; i < kPickers; ++i)
        if (const OrvaneEngine::GameObjectRef tab = TabObject(Tab(i)); tab && !tab.get_activeSelf())
            tab.SetActive(true);
}

// Hides the tabs and the open picker. The early return matters because Update calls this on each
// frame while the input has focus.
void WndPigeonSend::CloseTogs()
{
    const OrvaneEngine::GameObjectRef first = TabObject(Tab(0));
    if (!first || !first.get_activeSelf())
        return;
    first.SetActive(false);
    HidePickers();
    for (int i = 1; i < kPickers; ++i)
        if (const OrvaneEngine::GameObjectRef tab = TabObject(Tab(i)); tab && tab.get_activeSelf())
            tab.SetActive(false);
}

// Tab handler, like the four below: a tab being switched off passes false and is ignored, since
// ShowPicker for the new tab already hides the old panel.
void WndPigeonSend::OpenPet(bool on)
{
    if (on)
        ShowPicker(kPet);
}
void WndPigeonSend::OpenItem(bool on)
{
    if (on)
        ShowPicker(kItem);
}
void WndPigeonSend::OpenEnemy(bool on)
{
    if (on)
        ShowPicker(kEnemy);
}
void WndPigeonSend::OpenBooth(bool on)
{
    if (on)
        ShowPicker(kBooth);
}
void WndPigeonSend::OpenEmotion(bool on)
{
    if (on)
        ShowPicker(kEmotion);
}

// A click closes only the emotion picker; the tabs and the other pickers stay as they are.
void WndPigeonSend::OnPointerClick()
{
    if (PickerShown(kEmotion))
        SetObjectActive(PickerObject(kEmotion), false);
}

void WndPigeonSend::FocusInput()
{
    if (m_Input)
        m_Input.GetWrapper()->ActivateInputField();
}

// Run at the start of an action, because typing changes the input and not the composer; without
// it, SyncToInput would overwrite recent typing with older text.
void WndPigeonSend::SyncFromInput()
{
    if (m_Input)
        m_Composer.text = m_Input.GetWrapper()->get_text();
}

void WndPigeonSend::SyncToInput()
{
    if (m_Input)
        m_Input.GetWrapper()->set_text(m_Composer.text);
}

// Zero is the composer's value for no message, so results can be passed here unchecked.
void WndPigeonSend::Tip(int id)
{
    if (id != 0)
        ZQ::AddMsg3(id);
}

std::string WndPigeonSend::OverlayText() const
{
    return m_Overlay ? m_Overlay.GetWrapper()->get_text() : std::string();
}

void WndPigeonSend::Update()
{
    // Typing and picking exclude each other: once the input has focus the tabs close. A picker
    // action that ends in FocusInput therefore also leads to the tabs closing on a later frame.
    if (m_Input && m_Input.GetWrapper()->get_isFocused())
        CloseTogs();
    if (!m_Input || !m_Overlay)
        return;
    OrvaneEngine::UI::InputField& input = *m_Input.GetWrapper();
    // A paste or a set text skips the typing check: its markers and tags go here.
    const std::string full = input.get_text();
    const std::string safe = PigeonComposer::NeutraliseTyped(full);
    // Written back only when something changed, so ordinary frames do not set the text again.
    if (safe != full)
        input.set_text(safe);
    OrvaneEngine::UI::Text* shownText = input.get_textComponent();
    const std::string shown = shownText != nullptr ? shownText->get_text() : std::string();
    // The comparison uses what the text component displays, which can be only part of a long
    // input. An unchanged display skips the rebuild.
    if (shown == m_LastShownText)
        return;
    SyncFromInput();
    const PigeonComposer::Overlay overlay = m_Composer.BuildOverlay(shown);
    // Keeps the value BuildOverlay reports, which the next frame's comparison uses.
    m_LastShownText = overlay.lastShown;
    m_Overlay.GetWrapper()->set_text(overlay.overlay);
}

// Asks the composer about one typed character and shows its tip, if there is one. The insert
// position is not used, so the decision rests on the existing text and the added character.
char16_t WndPigeonSend::OnValidateInput(const std::string& text, int, char16_t added)
{
    int tip = 0;
    const char16_t kept = m_Composer.ValidateInput(text, added, tip);
    Tip(tip);
    return kept;
}

void WndPigeonSend::EmotionCallBack(const std::string& code)
{
    SyncFromInput();
    const int tip = m_Composer.AddEmotion(code);
    // A refused emotion leaves the input untouched and unfocused, with the picker still open for
    // another choice.
    if (tip != 0)
    {
        Tip(tip);
        return;
    }
    SyncToInput();
    FocusInput();
}

// Shared by the item, pet and enemy panels, so it finds the source by checking which picker is
// showing. A shown picker without a current entry changes nothing and stays open.
void WndPigeonSend::SelectAction()
{
    SyncFromInput();
    if (PickerShown(kItem) && m_ItemPanel)
        if (const std::shared_ptr<GameLogic::Item> item = m_ItemPanel.GetWrapper()->GetCurrentItem())
        {
            // The tip does not stop the flow: the input is rewritten and the picker closed whether
            // or not the composer returned a message.
            Tip(m_Composer.PickItem(*item));
            SyncToInput();
            SetObjectActive(PickerObject(kItem), false);
            FocusInput();
        }
    if (PickerShown(kPet) && m_PetPanel)
        if (const std::shared_ptr<GameLogic::Item> pet = m_PetPanel.GetWrapper()->GetCurrentItem())
        {
            Tip(m_Composer.PickPet(*pet));
            SyncToInput();
            SetObjectActive(PickerObject(kPet), false);
            FocusInput();
        }
    if (PickerShown(kEnemy) && m_EnemyPanel)
        if (const GameLogic::SocialDataBase* enemy = m_EnemyPanel.GetWrapper()->GetCurrent())
        {
            Tip(m_Composer.PickEnemy(*enemy));
            SyncToInput();
            SetObjectActive(PickerObject(kEnemy), false);
            FocusInput();
        }
}

// Takes the number from the booth pad. The composer checks it with the lookup passed in, which
// answers false for any number when there is no game manager.
void WndPigeonSend::SetTextAction(const std::string& number)
{
    SyncFromInput();
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::Get();
    GameLogic::VqGameData* data = game != nullptr ? &game->GetGameData() : nullptr;
    const int tip = m_Composer.SetBoothNumber(number, [data](int n)
                                              { return data != nullptr && data->GetBoothNavigateInfoByIndex(n); });
    if (tip != 0)
    {
        Tip(tip);
        // An empty or out-of-range number ends here with the input unchanged; other tips are shown
        // and the text is still copied back.
        if (tip == PigeonTips::kBoothEmpty || tip == PigeonTips::kBoothRange)
            return;
    }
    SyncToInput();
    FocusInput();
}

void WndPigeonSend::BoothClose()
{
    FocusInput();
}

// Plans the message and asks the player to confirm it. A tip from the plan means nothing can be
// sent, and no dialog opens.
void WndPigeonSend::BtnSend()
{
    SyncFromInput();
    const PigeonComposer::SendPlan plan = m_Composer.PlanSend(HeroValues());
    if (plan.tip != 0)
    {
        Tip(plan.tip);
        return;
    }
    // Stored apart from the displayed text because the dialog answers later; the confirmed message
    // is this one, whatever the input holds by then.
    m_PendingText = plan.pendingText;
    const std::string confirmation = plan.display + kConfirmSeparator + ZQ::GET_STR(plan.costLine);
    VqGUI::CommonDlg::GuiCommonDlg::ShowOkCancel(
        confirmation, [this](VqGUI::CommonDlg::EnumCommonDlgResult result) { OnSendPiegon(static_cast<int>(result)); },
        ZQ::GET_STR(PigeonTips::kConfirmTitle), ZQ::GET_STR(PigeonTips::kConfirmOk),
        ZQ::GET_STR(PigeonTips::kConfirmCancel));
}

// Result 0 is the confirming answer; any other result, or no stored text, sends nothing and leaves
// the draft in the input.
void WndPigeonSend::OnSendPiegon(int result)
{
    if (result != 0 || m_PendingText.empty())
        return;
    if (Composers().sender)
        Composers().sender(m_PendingText);
    else
        Network::StructMsg::MsgName::SendPigeon(m_PendingText);
    // Cleared in both the composer and the input; otherwise the next SyncFromInput would bring the
    // sent text back.
    m_Composer.text.clear();
    SyncToInput();
}

// Registers the helper classes along with the composer, so one call covers them all. The strings
// are the names under which managed code finds the methods.
MonoClass* WndPigeonSend::Register(MonoImage* image)
{
    WndEnemy::Register(image);
    WndBoothInput::Register(image);
    TransParentFont::Register(image);
    return ManagedClassBuilder(image, "", "WndPigeonSend")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndPigeonSend>()
        .Method<&WndPigeonSend::Awake>("Awake")
        .Method<&WndPigeonSend::OnDestroy>("OnDestroy")
        .Method<&WndPigeonSend::Update>("Update")
        .Method<&WndPigeonSend::OpenTogs>("OpenTogs")
        .Method<&WndPigeonSend::OpenItem>("OpenItem")
        .Method<&WndPigeonSend::OpenPet>("OpenPet")
        .Method<&WndPigeonSend::OpenEnemy>("OpenEnemy")
        .Method<&WndPigeonSend::OpenBooth>("OpenBooth")
        .Method<&WndPigeonSend::OpenEmotion>("OpenEmotion")
        .Method<&WndPigeonSend::BtnSend>("BtnSend")
        .Method<&WndPigeonSend::OnPointerClick>("OnPointerClick");
}
} // namespace VqGUI::Social
