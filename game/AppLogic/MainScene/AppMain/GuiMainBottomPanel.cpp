/*
 * Paints one of four tabs as selected and opens a dialog for each tab click. Its state is four
 * parallel lists (pictures, labels, normal sprites, selected sprites) with one entry per tab in
 * the same order. Awake fills them from the prefab's arrays, or SetParts gives the first two from
 * code; InitSprite loads the sprite sets still empty, and only then can SetButtonSel paint. A
 * click does not repaint the bar: it only asks for a dialog.
 */
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/EnumSubDlg.h"
#include "game/AppLogic/MainScene/AppMain/FramePanels.h"
#include "game/Global/LogModule.h"
#include "game/VqGUI/GUICtrl/CtrlParts.h"
#include "scripting-api/EngineClassRegistration.h"
#include "scripting-api/Screen.h"
#include "scripting-api/Sprite.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Image.h"
#include "scripting-api/UI/WidgetSupport.h"

// Entry i belongs to tab i of EnumButtomType in this table and the three below, so a new tab needs
// an entry in each of them and a larger kTabCount.
const GuiMainBottomPanel::SpriteNames GuiMainBottomPanel::kNormalSprites = {
    "group/gui/frame/tab/TabMain.png", "group/gui/frame/tab/TabTools.png", "group/gui/frame/tab/TabGame.png",
    "group/gui/frame/tab/TabInfo.png"};
const GuiMainBottomPanel::SpriteNames GuiMainBottomPanel::kSelectedSprites = {
    "group/gui/frame/tab/TabMainSel.png", "group/gui/frame/tab/TabToolsSel.png", "group/gui/frame/tab/TabGameSel.png",
    "group/gui/frame/tab/TabInfoSel.png"};
const GuiMainBottomPanel::SpriteNames GuiMainBottomPanel::kNormalSpritesHigh = {
    "group/gui/frame/tab/TabMain_hd.png", "group/gui/frame/tab/TabTools_hd.png", "group/gui/frame/tab/TabGame_hd.png",
    "group/gui/frame/tab/TabInfo_hd.png"};
const GuiMainBottomPanel::SpriteNames GuiMainBottomPanel::kSelectedSpritesHigh = {
    "group/gui/frame/tab/TabMainSel_hd.png", "group/gui/frame/tab/TabToolsSel_hd.png",
    "group/gui/frame/tab/TabGameSel_hd.png", "group/gui/frame/tab/TabInfoSel_hd.png"};

GuiMainBottomPanel* GuiMainBottomPanel::AddBottom(const OrvaneEngine::TransformRef& parent)
{
    GuiMainBottomPanel* panel = AppLogic::Frame::CreatePanelOf<GuiMainBottomPanel>(parent, "GuiMainBottomPanel");
    if (panel == nullptr)
        return nullptr;
    // Fills only what the prefab did not bring. Without it a bar whose prefab carries no sprites
    // would fail the size test in SetButtonSel and never show a selection.
    panel->InitSprite();
    return panel;
}

void GuiMainBottomPanel::Awake()
{
    // Each list is taken only while empty, so parts given through SetParts, or sprites loaded by
    // InitSprite before Awake runs, are not overwritten by the prefab's arrays.
    if (m_Pictures.empty())
        m_Pictures = VqGUI::GUICtrl::PartsOf(m_TabPictures);
    if (m_Labels.empty())
        m_Labels = VqGUI::GUICtrl::PartsOf(m_TabLabels);
    if (m_NormalSprites.empty())
        m_NormalSprites = VqGUI::GUICtrl::PartsOf(m_TabNormalSprites);
    if (m_SelectedSprites.empty())
        m_SelectedSprites = VqGUI::GUICtrl::PartsOf(m_TabSelectedSprites);
}

void GuiMainBottomPanel::SetParts(const Parts& buttons, Parts labels)
{
    m_Pictures.clear();
    for (const ScriptRef<MonoObject>& part : buttons)
    {
        // A part that is not a button adds a null picture instead of being skipped, which keeps
        // picture i with tab i and the count equal to that of the labels.
        auto* button = dynamic_cast<OrvaneEngine::UI::Button*>(part.Get());
        m_Pictures.emplace_back(button != nullptr ? button->get_targetGraphic() : nullptr);
    }
    m_TabPictures = VqGUI::GUICtrl::StoreParts(VqGUI::GUICtrl::UIClass("Image"), m_Pictures);
    // Stored before the move below, which takes the contents out of labels.
    m_TabLabels = VqGUI::GUICtrl::StoreParts(VqGUI::GUICtrl::UIClass("Graphic"), labels);
    m_Labels = std::move(labels);
}

void GuiMainBottomPanel::LoadSet(Parts& into, const SpriteNames& names)
{
    // A picture that cannot be loaded still takes its place as null. The set keeps four entries
    // and passes the size test in SetButtonSel; only that tab is given a null sprite.
    into.clear();
    for (const char* name : names)
        into.emplace_back(AppLogic::Frame::LoadSprite(name));
}

void GuiMainBottomPanel::InitSprite()
{
    // Both sides must reach their limit: 1080 x 1920 takes the high set, while 1920 x 1080 takes
    // the normal one because its height is too small.
    const bool high =
        OrvaneEngine::Screen::get_width() >= kHighResWidth && OrvaneEngine::Screen::get_height() >= kHighResHeight;
    if (m_NormalSprites.empty())
        LoadSet(m_NormalSprites, high ? kNormalSpritesHigh : kNormalSprites);
    if (m_SelectedSprites.empty())
        LoadSet(m_SelectedSprites, high ? kSelectedSpritesHigh : kSelectedSprites);
}

void GuiMainBottomPanel::SelectButton(EnumButtomType type)
{
    SetButtonSel(type);
}

void GuiMainBottomPanel::SetButtonSel(EnumButtomType type)
{
    const size_t count = m_Pictures.size();
    // The step through uint32_t turns a negative number from a script into a huge index, so the
    // upper bound alone rejects it: -1 becomes 4294967295.
    const auto index = static_cast<size_t>(static_cast<uint32_t>(type));
    // All or nothing: if one list differs in length, the bar keeps its present look. Past this
    // point index i is valid in all four lists.
    if (count == 0 || index >= count || m_Labels.size() != count || m_NormalSprites.size() != count ||
        m_SelectedSprites.size() != count)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const bool selected = i == index;
        auto* image = dynamic_cast<OrvaneEngine::UI::Image*>(m_Pictures[i].Get());
        // A picture or label that is null or destroyed is passed over, and the remaining tabs are
        // still painted.
        if (image != nullptr && OrvaneEngine::UI::AliveScript(image))
        {
            image->set_sprite(
                dynamic_cast<OrvaneEngine::Sprite*>((selected ? m_SelectedSprites : m_NormalSprites)[i].Get()));
            // Comes after set_sprite because the size is taken from the sprite in place; the two
            // pictures of a tab may differ in size.
            image->SetNativeSize();
        }
        auto* label = dynamic_cast<OrvaneEngine::UI::Graphic*>(m_Labels[i].Get());
        // The label is hidden by alpha 0 and its object stays active. The colour is set to white
        // as well, so a tint from the prefab is lost at the first selection.
        if (label != nullptr && OrvaneEngine::UI::AliveScript(label))
            label->set_color(OrvaneEngine::Color(1.0f, 1.0f, 1.0f, selected ? 1.0f : 0.0f));
    }
}

void GuiMainBottomPanel::BtnMainClick()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::AppMain, nullptr, AppLogic::EnumSubDlg::None, false);
}

void GuiMainBottomPanel::BtnSecretToolClick()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::SecurityTools, nullptr, AppLogic::EnumSubDlg::None, false);
}

void GuiMainBottomPanel::BtnMyGameClick()
{
    // The value is static, so a bar made for another dialog opens the same game dialog as this one
    // would.
    AppLogic::AppMainScene::ShowDlg(s_RememberedGameDlg, nullptr, AppLogic::EnumSubDlg::None, false);
}

void GuiMainBottomPanel::BtnInfoClick()
{
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::InfoPortal, nullptr, AppLogic::EnumSubDlg::None, false);
}

MonoClass* GuiMainBottomPanel::Register(MonoImage* image)
{
    ManagedClassBuilder builder(image, "", "GuiMainBottomPanel");
    // Scripts calling SelectButton reach SelectTab, which casts the plain number; one out of range
    // is dropped later in SetButtonSel.
    builder.Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GuiMainBottomPanel>()
        .Method<&GuiMainBottomPanel::Awake>("Awake")
        .Method<&GuiMainBottomPanel::SelectTab>("SelectButton")
        .Method<&GuiMainBottomPanel::BtnMainClick>("BtnMainClick")
        .Method<&GuiMainBottomPanel::BtnSecretToolClick>("BtnSecretToolClick")
        .Method<&GuiMainBottomPanel::BtnMyGameClick>("BtnMyGameClick")
        .Method<&GuiMainBottomPanel::BtnInfoClick>("BtnInfoClick");
    // The prefab's wiring: four entries each, in tab order.
    const auto list = [&](const char* name, MonoClass* element, int offset) {
        builder.AddField({name, MONO_TYPE_SZARRAY, element, offset, FIELD_ATTRIBUTE_PUBLIC, {}, nullptr, 1});
    };
    // The element classes here and in SetParts must agree: Image for the pictures, Graphic for the
    // labels.
    list("m_TabPictures", VqGUI::GUICtrl::UIClass("Image"),
         ORVANE_SCRIPT_FIELD_OFFSET(GuiMainBottomPanel, m_TabPictures));
    list("m_TabLabels", VqGUI::GUICtrl::UIClass("Graphic"),
         ORVANE_SCRIPT_FIELD_OFFSET(GuiMainBottomPanel, m_TabLabels));
    list("m_TabNormalSprites", OrvaneEngine::EngineClass("Sprite"),
         ORVANE_SCRIPT_FIELD_OFFSET(GuiMainBottomPanel, m_TabNormalSprites));
    list("m_TabSelectedSprites", OrvaneEngine::EngineClass("Sprite"),
         ORVANE_SCRIPT_FIELD_OFFSET(GuiMainBottomPanel, m_TabSelectedSprites));
    return builder;
}
