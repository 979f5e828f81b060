// The bottom tab bar of the account screens: four tabs (main, security tools, my game, info),
// each opening its dialog. The selected tab shows its selected picture and its label; the
// others their normal picture without a label. Each dialog that carries the bar has its own and
// selects its own tab. The "my game" tab reopens the game dialog shown last (21 to 24): the
// dialog manager stores every game dialog it shows; a change of the current passport and a
// logout send it back to the game's main view.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/TransformRef.h"

#include <array>
#include <cstdint>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace AppLogic
{
enum class EnumSubDlg : int32_t;
}

enum class EnumButtomType : int32_t
{
    Main = 0,
    SecretTool = 1,
    MyGame = 2,
    Info = 3,
};

class GuiMainBottomPanel : public OrvaneEngine::MonoBehaviour
{
public:
    static constexpr const char* kPrefabName = "GuiMainBottomPanel";
    static constexpr int kTabCount = 4;
    // The game's main view, where the tab starts.
    static constexpr int32_t kGameMainDlg = 24;
    // Screens at least this large take the high-resolution pictures.
    static constexpr int kHighResWidth = 1080;
    static constexpr int kHighResHeight = 1920;
    using SpriteNames = std::array<const char*, kTabCount>;
    static const SpriteNames kNormalSprites;
    static const SpriteNames kSelectedSprites;
    static const SpriteNames kNormalSpritesHigh;
    static const SpriteNames kSelectedSpritesHigh;

    // A bar under parent with its pictures loaded; null when the prefab cannot be loaded or
    // copied.
    static GuiMainBottomPanel* AddBottom(const OrvaneEngine::TransformRef& parent);

    // Takes the prefab's tabs, labels and any pictures it carries.
    void Awake();
    // Loads each picture set that is still empty, by the screen's size.
    void InitSprite();
    void SelectButton(EnumButtomType type);
    void SetButtonSel(EnumButtomType type);

    void BtnMainClick();
    void BtnSecretToolClick();
    void BtnMyGameClick();
    void BtnInfoClick();

    static AppLogic::EnumSubDlg RememberedGameDlg() { return s_RememberedGameDlg; }
    static void SetRememberedGameDlg(AppLogic::EnumSubDlg dlg) { s_RememberedGameDlg = dlg; }
    static void ResetForTests() { s_RememberedGameDlg = static_cast<AppLogic::EnumSubDlg>(kGameMainDlg); }

    // Parts given in code (buttons and graphics as their script objects). The bar keeps each
    // button's picture, not the button: a button calls back into the bar, and a bar holding it
    // would keep both alive after they are destroyed.
    using Parts = std::vector<ScriptRef<MonoObject>>;
    void SetParts(const Parts& buttons, Parts labels);
    size_t TabCount() const { return m_Pictures.size(); }
    size_t LabelCount() const { return m_Labels.size(); }
    const Parts& NormalSprites() const { return m_NormalSprites; }
    const Parts& SelectedSprites() const { return m_SelectedSprites; }

    static MonoClass* Register(MonoImage* image);

private:
    // The script face of SelectButton: an enumeration arrives as its number.
    void SelectTab(int32_t tab) { SelectButton(static_cast<EnumButtomType>(tab)); }
    static void LoadSet(Parts& into, const SpriteNames& names);

    // The prefab's arrays: the tab buttons' pictures, their labels, optional picture sets.
    ScriptRef<MonoArray> m_TabPictures;
    ScriptRef<MonoArray> m_TabLabels;
    ScriptRef<MonoArray> m_TabNormalSprites;
    ScriptRef<MonoArray> m_TabSelectedSprites;
    Parts m_Pictures;
    Parts m_Labels;
    Parts m_NormalSprites;
    Parts m_SelectedSprites;

    // Lives for the process.
    static inline AppLogic::EnumSubDlg s_RememberedGameDlg = static_cast<AppLogic::EnumSubDlg>(kGameMainDlg);
};
