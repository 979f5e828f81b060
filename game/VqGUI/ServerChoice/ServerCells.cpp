/*
 * Fills the cells and buttons of the server choice and turns their clicks into the next step.
 * SetData keeps a copy of the entry and writes its texts into the named parts; the click handlers
 * work from that copy, so it has to be set first. A server click selects the server and broadcasts
 * its name, while section and version clicks open the next page with their data as a list of
 * strings. A recent login passes clicks to its callbacks and moves its content with the swipe
 * state, which Update settles frame by frame.
 */
#include "game/VqGUI/ServerChoice/ServerCells.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Global/MessageHelper.h"
#include "game/Global/Singleton.h"
#include "scripting-api/RectTransformRef.h"

#include <ctime>

namespace VqGUI::ServerChoice
{
namespace
{
GameLogic::GameManager& CellGame()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}
} // namespace

// ---- Loads -----------------------------------------------------------------------------------

int ServerButtonCellViewBase::SetServerLoad(const std::string& serverName)
{
    const AppLogic::ScreenParts parts(this);
    // All indicators go dark first, since a reused cell may still show the one of its previous
    // server.
    for (const char* part : kLoadParts)
        parts.Show(part, false);
    const int load = CellGame().ServerLoads().GetOnlineStat(serverName);
    if (load == Data::GetXML2::kUnknownLoad)
        LogModule::LogDebug("ServerChoice: no load known for the server {0}", serverName);
    // The raised load decides: 45 counts as 65 and lights Load1, 65 counts as 75 and lights Load2.
    // The result is 0, 1 or 2, so it fits kLoadParts.
    m_LitLoad = ServerLoadLevel(load);
    parts.Show(kLoadParts[m_LitLoad], true);
    return m_LitLoad;
}

// ---- Server cell -----------------------------------------------------------------------------

void ChooseServerButtonCellView::ResetUI()
{
    const AppLogic::ScreenParts parts(this);
    for (const char* part : kLoadParts)
        parts.Show(part, false);
    parts.SetText("Name", std::string());
    parts.SetText("Second", std::string());
    parts.SetText("Third", std::string());
}

void ChooseServerButtonCellView::SetData(const GameLogic::ServerScrollerData& data)
{
    ResetUI();
    m_Data = data;
    const AppLogic::ScreenParts parts(this);
    parts.SetText("Name", data.displayName);
    parts.SetText("Second", data.name);
    parts.SetText("Third", data.thirdText);
    SetServerLoad(data.name);
}

void ChooseServerButtonCellView::OnClicked()
{
    // The selection is stored before the broadcast, so a listener that reads it from the game
    // manager finds this server.
    CellGame().SetSelectedServer(m_Data);
    MessageHelper::Broadcast<std::string>(MessageName::GameServerChosen, m_Data.name);
}

MonoClass* ChooseServerButtonCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ChooseServerButtonCellView")
        .Parent(Scroller::ScrollerCellView::ScriptClass())
        .CppType<ChooseServerButtonCellView>()
        .Method<&ChooseServerButtonCellView::OnClicked>("OnClicked");
}

// ---- Section cell ----------------------------------------------------------------------------

void ChooseSectionButtonCellView::SetData(const SectionScrollerData& data)
{
    m_Data = data;
    AppLogic::ScreenParts(this).SetText("Name", data.displayName);
}

void ChooseSectionButtonCellView::OnClicked()
{
    CppMsg::CppMsgStrInfo info;
    // The position of each string is its meaning: ServerDialogStep3::Init reads the same five by
    // index, so a change here needs the same change there.
    info.infos = {std::to_string(m_Data.sectionKey), m_Data.name, m_Data.displayName, m_Data.versionName,
                  std::to_string(m_Data.versionKey)};
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::GameServer, &info, AppLogic::EnumSubDlg::GameServerSection,
                                    false);
}

MonoClass* ChooseSectionButtonCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ChooseSectionButtonCellView")
        .Parent(Scroller::ScrollerCellView::ScriptClass())
        .CppType<ChooseSectionButtonCellView>()
        .Method<&ChooseSectionButtonCellView::OnClicked>("OnClicked");
}

// ---- Version button --------------------------------------------------------------------------

void ChooseVersionButton::SetData(const VersionScrollerData& data)
{
    m_Data = data;
    m_HasData = true;
    const AppLogic::ScreenParts parts(this);
    parts.SetText("Name", data.name);
    parts.SetText("Second", data.secondText);
}

void ChooseVersionButton::OnClick()
{
    // The version page fills only as many buttons as there are versions; the remaining ones have
    // nothing to open.
    if (!m_HasData)
        return;
    CppMsg::CppMsgStrInfo info;
    // ServerDialogStep2::Init reads these three by index and ignores a shorter list.
    info.infos = {std::to_string(m_Data.versionKey), m_Data.name, m_Data.secondText};
    AppLogic::AppMainScene::ShowDlg(AppLogic::EnumSubDlg::GameServerSection, &info,
                                    AppLogic::EnumSubDlg::GameServerVersion, false);
}

MonoClass* ChooseVersionButton::Register(MonoImage* image)
{
    // The parent is MonoBehaviour, not the scroller cell class, because the version page finds
    // these buttons by name and does not recycle them.
    return ManagedClassBuilder(image, "", "ChooseVersionButton")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<ChooseVersionButton>()
        .Method<&ChooseVersionButton::OnClick>("OnClick");
}

// ---- Recent login ----------------------------------------------------------------------------

std::string RecentButtonCellView::FormatLoginTime(int64_t seconds)
{
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    // localtime_r fills the caller's own struct and returns null when the time cannot be
    // represented; the cell then shows an empty time.
    if (localtime_r(&time, &local) == nullptr)
        return std::string();
    char text[32] = {};
    // With a four-digit year the text has 16 characters and fits easily; strftime returns 0 when
    // it does not fit, and the buffer must not be used then.
    return std::strftime(text, sizeof(text), kTimeFormat, &local) != 0 ? std::string(text) : std::string();
}

// Copies the swipe position into the content's x and leaves y alone. It has to follow each change
// of m_Swipe, which does not touch the screen itself.
void RecentButtonCellView::PlaceContent()
{
    const OrvaneEngine::GameObjectRef content = AppLogic::ScreenParts(this).Object("Content");
    if (!content)
        return;
    const OrvaneEngine::RectTransformRef rect = OrvaneEngine::RectTransformRef::From(content.get_transform());
    if (!rect)
        return;
    OrvaneEngine::Vector2 position = rect.get_anchoredPosition();
    position.x = m_Swipe.Position();
    rect.set_anchoredPosition(position);
}

void RecentButtonCellView::ResetUI()
{
    // A reused cell may have been left swiped open, so it starts closed again. The texts need no
    // clearing, as SetData overwrites them.
    m_Swipe.Reset();
    PlaceContent();
}

void RecentButtonCellView::SetData(const Data::RecentLoginServerXmlData& record)
{
    ResetUI();
    m_Record = record;
    m_AvatarLook = record.userId + kAvatarBase;
    // Starting from an empty entry keeps fields that are not set below, such as the section key,
    // from surviving from the previous record.
    m_Data = GameLogic::ServerScrollerData{};
    m_Data.name = record.serverName;
    m_Data.displayName = record.serverName;
    m_Data.thirdText = FormatLoginTime(record.loginTime);
    m_Data.value = record.number;
    m_Data.versionKey = record.groupKey;
    const AppLogic::ScreenParts parts(this);
    parts.SetText("Name", record.serverName);
    parts.SetText("Second", record.roleText);
    parts.SetText("Third", m_Data.thirdText);
    SetServerLoad(record.serverName);
}

void RecentButtonCellView::OnClicked()
{
    // A click during a drag belongs to the swipe. Once the drag has ended clicks count again, even
    // while the content is still settling.
    if (m_Swipe.Dragging())
        return;
    // Calling an empty std::function throws, so a cell without a handler ignores the click.
    if (clicked)
        clicked(m_Data);
}

void RecentButtonCellView::OnDeleteOperate()
{
    if (m_Swipe.Dragging())
        return;
    if (deleted)
        deleted(m_Record);
}

void RecentButtonCellView::OnBeginDrag()
{
    m_Swipe.BeginDrag();
}

void RecentButtonCellView::OnDrag(float deltaX)
{
    m_Swipe.Drag(deltaX);
    PlaceContent();
}

void RecentButtonCellView::OnEndDrag()
{
    m_Swipe.EndDrag();
}

void RecentButtonCellView::Update()
{
    // A cell at rest skips the part lookup in PlaceContent. On the last settling step the flag
    // drops inside m_Swipe.Update, but the content is still placed afterwards and so reaches its
    // exact end.
    if (!m_Swipe.Settling())
        return;
    m_Swipe.Update();
    PlaceContent();
}

MonoClass* RecentButtonCellView::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "RecentButtonCellView")
        .Parent(Scroller::ScrollerCellView::ScriptClass())
        .CppType<RecentButtonCellView>()
        .Method<&RecentButtonCellView::Update>("Update")
        .Method<&RecentButtonCellView::OnClicked>("OnClicked")
        .Method<&RecentButtonCellView::OnDeleteOperate>("OnDeleteOperate");
}

void RegisterServerChoiceCells(MonoImage* image)
{
    ChooseServerButtonCellView::Register(image);
    ChooseSectionButtonCellView::Register(image);
    ChooseVersionButton::Register(image);
    RecentButtonCellView::Register(image);
}
} // namespace VqGUI::ServerChoice
