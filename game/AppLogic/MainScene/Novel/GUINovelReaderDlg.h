// The novel reader (main-scene dialog 15): opened by the novel list with "id,type", it shows the
// novel's title, the page the reading engine lays out in its page text, the position text, the
// end notices, the table of contents and the first-use tutorial, fetches the contents the first time (behind the wait
// lock) and refreshes them quietly after, and follows the reader settings' font size and colours.
#pragma once

#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/MainScene/Novel/NovelReaderContents.h"
#include "game/AppLogic/MainScene/Novel/NovelReaderPages.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

#include <memory>
#include <string>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::Novel
{
class GuiNovelSettingDlg;

class GUINovelReaderDlg : public GUIBaseWindow, public VqGUI::Scroller::IScrollerDelegate
{
public:
    static constexpr int kContentsWaitText = 10295;
    static constexpr int kOfflineContentsTip = 10296;
    static constexpr const char* kTutorialSuffix = "_novel_reader_tutorial";
    static constexpr float kWaitSeconds = 20.0f;
    static constexpr float kWaitTextSeconds = 1.0f;
    // Progress text, status graphic and battery take the font colour at this alpha.
    static constexpr float kStatusAlpha = 0.588f;
    // The contents overlay's row templates, hidden children of the overlay.
    static constexpr const char* kVolumeRowPart = "VolumeRow";
    static constexpr const char* kChapterRowPart = "ChapterRow";

    void Awake();
    void OnDestroy();
    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void Leave() override;
    void BtnReturnClick() override;

    void SetTitle(const std::string& name);
    void SettingChange(AppLogic::Novel::SettingType type);
    void ShowTeachPanle();
    void BtnHideTeachPanelClick();
    void NovelContentReceiveHandler(bool ok, uint32_t novelId, uint16_t novelType);
    void NovelTextReceiveHandler(bool ok, uint32_t novelId, uint16_t novelType);
    void PostContentRequest();

    void BtnPrevPageClick();
    void BtnNextPageClick();
    void BtnPrevChapterClick();
    void BtnNextChapterClick();

    void ShowMenuPanel();
    void HideMenuPanel();
    void BtnHideMenuClikc();
    // The menu's settings button: shows the settings panel, or hides it when shown.
    void BtnShowSettingDlg();
    void ShowContentsListPanel();
    void HideContentsListPanel();
    void BtnHideContentsListPanel();
    void SetContents();
    void ReflashContentUiListInfo();
    void ContentItemClick(const std::shared_ptr<VqGUI::GUICtrl::CtrlCollapsableCellItem::ISubItemData>& item);
    const NovelReadContentRows& ContentRows() const { return m_ContentsRows; }

    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex) override;
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex,
                                                   int cellIndex) override;

    uint32_t NovelId() const { return m_NovelId; }
    uint16_t NovelType() const { return m_NovelType; }
    NovelReaderPages* Pages() const { return m_Pages.get(); }
    // The tutorial's preference key of the current account.
    static std::string TutorialKey();

    static MonoClass* Register(MonoImage* image);

private:
    void MakePages();
    // The engine's page, position text and end notice onto the widgets.
    void ShowEngineState();
    bool Active() const;
    // The reader settings panel made under this dialog on the first opening, while it lives.
    GuiNovelSettingDlg* SettingDlg() const;
    void LoadContentPrefab();
    VqGUI::Scroller::RecyclingScroller* ContentsScroller() const;

    std::unique_ptr<NovelReaderPages> m_Pages;
    ScriptRef<MonoObject> m_SettingDlg;
    ScriptRef<MonoObject> m_VolumeRowTemplate;
    ScriptRef<MonoObject> m_ChapterRowTemplate;
    NovelReadContentRows m_ContentsRows;
    AppLogic::Novel::NovelTitlePtr m_Title;
    uint32_t m_NovelId = 1;
    uint16_t m_NovelType = 0;
    float m_TextAreaWidth = 0.0f;
    float m_TextAreaHeight = 0.0f;
    bool m_Listening = false;
};
} // namespace AppLogic::MainScene::Novel
