// The three server-choice pages of the main scene: versions (dialog 21), the sections of a
// version in two columns (dialog 22) and the servers of a section with their loads (dialog
// 23). Each carries the bottom bar on its game tab. The lists are recycling scrollers ("LeftList",
// "RightList", "ServerList") over a cell template kept inactive in the page ("SectionCell",
// "ServerCell"); the version page's buttons are "Version0" to "Version3".
#pragma once

#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/GameLogic/GameManager.h"
#include "game/VqGUI/Scroller/RecyclingScroller.h"
#include "game/VqGUI/ServerChoice/ServerChoiceData.h"
#include "scripting-api/GameObjectRef.h"

#include <vector>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ServerChoice
{
class ServerChoicePage : public GUIBaseWindow
{
protected:
    // The bottom bar under the page, once, on the game tab.
    void AddBottomBar();
    // The scroller of the part with its controller, scrolled to the top, reloaded.
    Scroller::RecyclingScroller* ReloadList(const char* part, Scroller::IScrollerDelegate* controller);
    // The page's inactive cell template of type Cell.
    template<class Cell>
    ScriptRef<MonoObject> CellTemplate(const char* part)
    {
        const OrvaneEngine::GameObjectRef cell = AppLogic::ScreenParts(this).Object(part);
        if (!cell)
            return ScriptRef<MonoObject>();
        cell.SetActive(false);
        return ScriptRef<MonoObject>(cell.GetComponent<Cell>().GetWrapper());
    }

    ScriptRef<MonoObject> m_Bottom;
};

class ServerDialogStep1b : public ServerChoicePage
{
public:
    static constexpr int kButtonCount = 4;
    static constexpr int kWaitText = 20028;
    static constexpr int kTimeoutText = 20029;

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    System::Collections::EnumeratorRoutine RefetchList();
    // Waits for the directory, then hands each version to the button of its index.
    System::Collections::EnumeratorRoutine LoadData();
    // The versions given to the buttons (tests).
    int ButtonsFilled() const { return m_Filled; }
    static MonoClass* Register(MonoImage* image);

private:
    void FillButtons();
    int m_Filled = 0;
};

// The right column of the section page.
class SecondScrollCtrler : public Scroller::IScrollerDelegate
{
public:
    std::vector<SectionScrollerData> list;
    ScriptRef<MonoObject> cellPrefab;
    float cellSize = 86.0f;
    int GetNumberOfCells(Scroller::RecyclingScroller&) override { return static_cast<int>(list.size()); }
    float GetCellViewSize(Scroller::RecyclingScroller&, int) override { return cellSize; }
    Scroller::ScrollerCellView* GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex, int) override;
};

class ServerDialogStep2 : public ServerChoicePage, public Scroller::IScrollerDelegate
{
public:
    static constexpr float kCellSize = 86.0f;

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void SetData(const VersionScrollerData& version);
    const std::vector<SectionScrollerData>& LeftList() const { return m_Left.list; }
    const std::vector<SectionScrollerData>& RightList() const { return m_Right.list; }
    const VersionScrollerData& Version() const { return m_Version; }

    int GetNumberOfCells(Scroller::RecyclingScroller&) override { return static_cast<int>(m_Left.list.size()); }
    float GetCellViewSize(Scroller::RecyclingScroller&, int) override { return kCellSize; }
    Scroller::ScrollerCellView* GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                            int cellIndex) override;
    static MonoClass* Register(MonoImage* image);

private:
    VersionScrollerData m_Version;
    SecondScrollCtrler m_Left;
    SecondScrollCtrler m_Right;
};

class ServerDialogStep3 : public ServerChoicePage, public Scroller::IScrollerDelegate
{
public:
    static constexpr float kCellSize = 152.0f;

    void Init(const CppMsg::CppMsgStrInfo* info, bool isReturn) override;
    void SetData(const SectionScrollerData& section);
    // Downloads the loads, then shows them.
    System::Collections::EnumeratorRoutine SetOnlineStatus();
    void ReloadForOnlineStatus();
    const std::vector<GameLogic::ServerScrollerData>& Servers() const { return m_Servers; }
    const SectionScrollerData& Section() const { return m_Section; }

    int GetNumberOfCells(Scroller::RecyclingScroller&) override { return static_cast<int>(m_Servers.size()); }
    float GetCellViewSize(Scroller::RecyclingScroller&, int) override { return kCellSize; }
    Scroller::ScrollerCellView* GetCellView(Scroller::RecyclingScroller& scroller, int dataIndex,
                                            int cellIndex) override;
    static MonoClass* Register(MonoImage* image);

private:
    SectionScrollerData m_Section;
    std::vector<GameLogic::ServerScrollerData> m_Servers;
    ScriptRef<MonoObject> m_CellPrefab;
};

void RegisterServerChoicePages(MonoImage* image);
} // namespace VqGUI::ServerChoice
