// The novel list in the information portal: the stored catalogue at once, refreshed by one title
// request at a time while the device is online (behind the wait lock the first time, when
// nothing is stored), cut into the grid's rows; a tap opens the reader, unless that novel is
// downloading.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "game/AppLogic/MainScene/Novel/NovelListLayout.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"

#include <functional>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::Novel
{
class GUINovelPanel : public OrvaneEngine::MonoBehaviour, public VqGUI::Scroller::IScrollerDelegate
{
public:
    static constexpr int kFirstOpeningWaitText = 10297;
    static constexpr int kDownloadingText = 10323;
    static constexpr float kWaitSeconds = 20.0f;
    static constexpr float kWaitTextSeconds = 1.0f;
    static constexpr const char* kScrollerPart = "NovelScroller";
    static constexpr const char* kRowTemplatePart = "NovelItemsLine";

    void Awake();
    void OnDestroy();
    void Initalize();
    void NovelTitleReceiveHandler(bool ok);
    void SetData();
    void OnClickHandler(const AppLogic::Novel::NovelTitlePtr& title);

    // The scroller's data source.
    int NumberOfRows() const { return static_cast<int>(m_Grid.rows.size()); }
    float RowHeight() const { return m_Grid.rowHeight; }
    const NovelGrid& Grid() const { return m_Grid; }
    bool Requesting() const { return m_Requesting; }

    int GetNumberOfCells(VqGUI::Scroller::RecyclingScroller& scroller) override;
    float GetCellViewSize(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex) override;
    VqGUI::Scroller::ScrollerCellView* GetCellView(VqGUI::Scroller::RecyclingScroller& scroller, int dataIndex,
                                                   int cellIndex) override;

    // What sends the title request (the request manager's unless a test gives its own).
    static void SetTitlesRequestForTests(std::function<void()> send);

    static MonoClass* Register(MonoImage* image);

private:
    void Bind();
    VqGUI::Scroller::RecyclingScroller* Scroller() const;

    NovelGrid m_Grid;
    ScriptRef<MonoObject> m_Scroller;
    ScriptRef<MonoObject> m_RowTemplate;
    bool m_Bound = false;
    bool m_Requesting = false;
    bool m_Listening = false;
};
} // namespace AppLogic::MainScene::Novel
