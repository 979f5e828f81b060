// The cells of the server-choice pages and of the main view's recent logins. Each finds its
// parts below its object by name ("Name", "Second", "Third", "Load0" to "Load2", "Content");
// a missing part is skipped.
#pragma once

#include "game/Data/VqXmlData.h"
#include "game/GameLogic/GameManager.h"
#include "game/VqGUI/Scroller/ScrollerCellView.h"
#include "game/VqGUI/ServerChoice/RecentSwipe.h"
#include "game/VqGUI/ServerChoice/ServerChoiceData.h"

#include <cstdint>
#include <functional>
#include <string>

struct MonoImage;
struct MonoClass;

namespace VqGUI::ServerChoice
{
// A server's cell: its three load indicators.
class ServerButtonCellViewBase : public Scroller::ScrollerCellView
{
public:
    static constexpr const char* kLoadParts[] = {"Load0", "Load1", "Load2"};
    // Lights the indicator of the server's load from the game manager's server loads; the
    // lit one's index, or -1 when the cell has none of its indicators.
    int SetServerLoad(const std::string& serverName);
    int LitLoad() const { return m_LitLoad; }

protected:
    int m_LitLoad = -1;
};

class ChooseServerButtonCellView : public ServerButtonCellViewBase
{
public:
    void SetData(const GameLogic::ServerScrollerData& data);
    void ResetUI();
    // Records the server as the chosen one and starts its login (event 42).
    void OnClicked();
    const GameLogic::ServerScrollerData& Data() const { return m_Data; }
    static MonoClass* Register(MonoImage* image);

private:
    GameLogic::ServerScrollerData m_Data;
};

class ChooseSectionButtonCellView : public Scroller::ScrollerCellView
{
public:
    void SetData(const SectionScrollerData& data);
    // Opens the server page of the section, returning to the section page.
    void OnClicked();
    const SectionScrollerData& Data() const { return m_Data; }
    static MonoClass* Register(MonoImage* image);

private:
    SectionScrollerData m_Data;
};

// A version button of the version page.
class ChooseVersionButton : public OrvaneEngine::MonoBehaviour
{
public:
    void SetData(const VersionScrollerData& data);
    // Opens the section page of the version, returning to the version page; nothing before
    // SetData.
    void OnClick();
    bool HasData() const { return m_HasData; }
    const VersionScrollerData& Data() const { return m_Data; }
    static MonoClass* Register(MonoImage* image);

private:
    VersionScrollerData m_Data;
    bool m_HasData = false;
};

// A recent login of the main view: click to enter the server again, swipe left to uncover
// its delete button.
class RecentButtonCellView : public ServerButtonCellViewBase
{
public:
    static constexpr uint32_t kAvatarBase = 10000;
    static constexpr const char* kTimeFormat = "%Y-%m-%d %H:%M";

    void SetData(const Data::RecentLoginServerXmlData& record);
    void ResetUI();
    void OnClicked();
    void OnDeleteOperate();
    // The drag of the enclosing list passes through these (horizontal deltas in the content's
    // units).
    void OnBeginDrag();
    void OnDrag(float deltaX);
    void OnEndDrag();
    void Update();

    std::function<void(const GameLogic::ServerScrollerData&)> clicked;
    std::function<void(const Data::RecentLoginServerXmlData&)> deleted;

    const GameLogic::ServerScrollerData& Data() const { return m_Data; }
    const RecentSwipe& Swipe() const { return m_Swipe; }
    // The head picture's look id the cell shows (look + 10000).
    uint32_t AvatarLook() const { return m_AvatarLook; }
    // The login time as the cell shows it, in local time.
    static std::string FormatLoginTime(int64_t seconds);
    static MonoClass* Register(MonoImage* image);

private:
    void PlaceContent();

    Data::RecentLoginServerXmlData m_Record;
    GameLogic::ServerScrollerData m_Data;
    RecentSwipe m_Swipe;
    uint32_t m_AvatarLook = 0;
};

void RegisterServerChoiceCells(MonoImage* image);
} // namespace VqGUI::ServerChoice
