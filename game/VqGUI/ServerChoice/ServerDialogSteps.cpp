/*
 * Drives the three pages on which a player picks a version, then a section, then a server. The
 * version page waits for the server lists before it fills its buttons; the other two parse the
 * strings sent by the clicked cell in Init and build their lists in SetData. The scrollers hold no
 * data: they ask the page or column for a view by index, so the lists must be filled before
 * ReloadList runs. The server page shows its list at once and reloads it when the online loads
 * have arrived.
 */
#include "game/VqGUI/ServerChoice/ServerDialogSteps.h"

#include "GameMessages.h"
#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/MainScene/AppMain/GuiMainBottomPanel.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Data/VqXmlData.h"
#include "game/GameContent/Config/StrDefConfig.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/StructMsgBase.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/ServerChoice/ServerCells.h"
#include "scripting-api/GameObjectRef.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/ScrollRect.h"
#include "scripting-api/UI/WidgetSupport.h"

namespace VqGUI::ServerChoice
{
namespace
{
using Scroller::RecyclingScroller;

GameLogic::GameManager& ChoiceGame()
{
    return *Singleton<GameLogic::GameManager>::Instance();
}

// Text that does not parse as a 32-bit number gives 0, the same result as the text "0".
int32_t KeyOf(const std::string& text)
{
    int32_t value = 0;
    return Network::StructMsg::ParseInt32(text, value) ? value : 0;
}

// The reference can hold an object whose script has been destroyed, so both the type and the
// script's life are checked. Null covers an empty reference, another type and a dead script alike.
template<class Cell>
Cell* Alive(const ScriptRef<MonoObject>& object)
{
    auto* cell = dynamic_cast<Cell*>(object.Get());
    return cell != nullptr && OrvaneEngine::UI::AliveScript(cell) ? cell : nullptr;
}

// Shared by both section columns, which differ only in the list they pass. It gives null when the
// template is gone or the index lies outside the list.
Scroller::ScrollerCellView* SectionCell(RecyclingScroller& scroller, const ScriptRef<MonoObject>& prefab,
                                        const std::vector<SectionScrollerData>& list, int index)
{
    auto* templ = Alive<ChooseSectionButtonCellView>(prefab);
    if (templ == nullptr || index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    auto* cell = dynamic_cast<ChooseSectionButtonCellView*>(scroller.GetCellView(templ));
    // The view may have shown another section before, so it is filled on each request.
    if (cell != nullptr)
        cell->SetData(list[static_cast<size_t>(index)]);
    return cell;
}
} // namespace

// ---- Shared ----------------------------------------------------------------------------------

void ServerChoicePage::AddBottomBar()
{
    // The bar is added once and reused when Init runs again; it is built anew only if it is no
    // longer alive.
    if (!Alive<::GuiMainBottomPanel>(m_Bottom))
    {
        const OrvaneEngine::RectTransformRef rect =
            OrvaneEngine::RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(this).get_transform());
        if (rect)
            if (::GuiMainBottomPanel* bar = ::GuiMainBottomPanel::AddBottom(rect))
                m_Bottom = ScriptRef<MonoObject>(bar);
    }
    // Looked up again so that a bar just added and one from an earlier call are both selected
    // through the same path.
    if (auto* bar = Alive<::GuiMainBottomPanel>(m_Bottom))
        bar->SelectButton(::EnumButtomType::MyGame);
}

RecyclingScroller* ServerChoicePage::ReloadList(const char* part, Scroller::IScrollerDelegate* controller)
{
    RecyclingScroller* scroller = AppLogic::ScreenParts(this).Get<RecyclingScroller>(part);
    if (scroller == nullptr || !OrvaneEngine::UI::AliveScript(scroller))
        return nullptr;
    // The delegate comes first because ReloadData asks it for the count and the cells straight
    // away.
    scroller->SetDelegate(controller);
    scroller->ReloadData();
    // A reload keeps the old scroll position, so the list is then moved to its top, which is 1 in
    // normalized terms. Doing this earlier would measure against the old content height.
    if (OrvaneEngine::UI::ScrollRect* view = scroller->get_ScrollRect())
        view->set_verticalNormalizedPosition(1.0f);
    return scroller;
}

// ---- Versions --------------------------------------------------------------------------------

void ServerDialogStep1b::Init(const CppMsg::CppMsgStrInfo*, bool)
{
    AddBottomBar();
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(RefetchList());
}

System::Collections::EnumeratorRoutine ServerDialogStep1b::RefetchList()
{
    // ChoiceGame dereferences the game manager, so the routine ends here when there is none,
    // before a wait dialog is opened.
    if (Singleton<GameLogic::GameManager>::Get() == nullptr)
        co_return;
    CommonDlg::GuiCommonDlg::ShowWait(kWaitText, kTimeoutText, nullptr, 20.0f, 1.0f);
    // Yielding a started coroutine waits for its end, so the steps run in turn: request the lists,
    // wait for the data and fill the buttons, then close the wait dialog.
    co_yield OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(ChoiceGame().ServerLoads().LoadGameServerInfo());
    co_yield OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(LoadData());
    CommonDlg::GuiCommonDlg::CloseWait(false);
}

System::Collections::EnumeratorRoutine ServerDialogStep1b::LoadData()
{
    // FillButtons reads the version list only once, so it must not run before the data is reported
    // as loaded; the check repeats every 0.1 seconds.
    while (!ChoiceGame().ServerLoads().IsDataLoaded())
        co_yield OrvaneEngine::WaitForSeconds(0.1f);
    FillButtons();
}

void ServerDialogStep1b::FillButtons()
{
    m_Filled = 0;
    const AppLogic::ScreenParts parts(this);
    const std::vector<Data::VersionXmlData>& versions = ChoiceGame().ServerLoads().VersionXmlDatas();
    // Stops at whichever is shorter, the versions or the buttons: versions beyond kButtonCount are
    // not shown, and buttons beyond the versions keep no data and ignore clicks.
    for (size_t i = 0; i < versions.size() && i < kButtonCount; ++i)
    {
        const std::string name = "Version" + std::to_string(i);
        auto* button = parts.Get<ChooseVersionButton>(name.c_str());
        // A missing button drops its version but not the ones after it, since the part name
        // follows the version's index. m_Filled counts only the buttons really filled.
        if (button == nullptr)
            continue;
        VersionScrollerData data;
        data.name = versions[i].name;
        data.versionKey = versions[i].key;
        button->SetData(data);
        ++m_Filled;
    }
    // Scripted runs wait for this line before they choose a version.
    LogModule::Info("ServerDialogStep1b: {0} versions listed", m_Filled);
}

// ---- Sections --------------------------------------------------------------------------------

Scroller::ScrollerCellView* SecondScrollCtrler::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    return SectionCell(scroller, cellPrefab, list, dataIndex);
}

void ServerDialogStep2::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    AddBottomBar();
    // Needs the three strings that ChooseVersionButton::OnClick sends. With fewer, the page keeps
    // its bottom bar and fills nothing.
    if (info == nullptr || info->infos.size() < 3)
        return;
    VersionScrollerData version;
    version.versionKey = KeyOf(info->infos[0]);
    version.name = info->infos[1];
    version.secondText = info->infos[2];
    SetData(version);
}

void ServerDialogStep2::SetData(const VersionScrollerData& version)
{
    m_Version = version;
    AppLogic::ScreenParts(this).SetText("Title", version.name);
    // Both columns build their cells from the same template, which is looked up again only when
    // the stored one is no longer alive.
    if (!Alive<ChooseSectionButtonCellView>(m_Left.cellPrefab))
        m_Left.cellPrefab = m_Right.cellPrefab = CellTemplate<ChooseSectionButtonCellView>("SectionCell");
    m_Left.list.clear();
    m_Right.list.clear();
    Data::VqXmlData& lists = Data::VqXmlData::Instance();
    const auto found = lists.SortedSectionData().find(version.versionKey);
    // Stands in for a version without sections, so the code below runs with an empty list. It is a
    // local because the reference needs something that lives to the end of the function.
    const Data::SectionList none;
    const Data::SectionList& sections = found != lists.SortedSectionData().end() ? found->second : none;
    const size_t left = LeftColumnCount(sections.size());
    for (size_t i = 0; i < sections.size(); ++i)
    {
        SectionScrollerData data;
        data.name = sections[i].name;
        data.displayName = sections[i].name;
        data.versionName = version.name;
        data.sectionKey = sections[i].key;
        data.versionKey = version.versionKey;
        // Five sections give LeftColumnCount 3: indexes 0 to 2 go left, 3 and 4 right, each column
        // keeping the sorted order.
        if (i < left)
            m_Left.list.push_back(std::move(data));
        else
            m_Right.list.push_back(std::move(data));
    }
    // The page itself serves the left list and m_Right the right one, so each scroller counts and
    // indexes only its own column.
    ReloadList("LeftList", this);
    // One section leaves the right column as it was.
    if (sections.size() != 1)
        ReloadList("RightList", &m_Right);
}

Scroller::ScrollerCellView* ServerDialogStep2::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    return SectionCell(scroller, m_Left.cellPrefab, m_Left.list, dataIndex);
}

// ---- Servers ---------------------------------------------------------------------------------

void ServerDialogStep3::Init(const CppMsg::CppMsgStrInfo* info, bool)
{
    AddBottomBar();
    // Needs all five strings in the order ChooseSectionButtonCellView::OnClicked writes them;
    // index 4 is read below.
    if (info == nullptr || info->infos.size() < 5)
        return;
    SectionScrollerData section;
    section.sectionKey = KeyOf(info->infos[0]);
    section.name = info->infos[1];
    section.displayName = info->infos[2];
    section.versionName = info->infos[3];
    section.versionKey = KeyOf(info->infos[4]);
    SetData(section);
}

void ServerDialogStep3::SetData(const SectionScrollerData& section)
{
    m_Section = section;
    const AppLogic::ScreenParts parts(this);
    parts.SetText("VersionTitle", section.versionName);
    parts.SetText("SectionTitle", section.name);
    if (!Alive<ChooseServerButtonCellView>(m_CellPrefab))
        m_CellPrefab = CellTemplate<ChooseServerButtonCellView>("ServerCell");
    m_Servers.clear();
    // The version key decides which of the two server lists is searched for the section's key.
    const bool second = section.versionKey == Data::VqXmlData::kSecondListGroup;
    // A null result leaves m_Servers empty, and the reload below then clears the rows of the
    // section shown before.
    if (const Data::ServerList* servers = Data::VqXmlData::Instance().GetServersByParentKey(section.sectionKey, second))
    {
        for (const Data::VqServerXmlData& server : *servers)
        {
            GameLogic::ServerScrollerData data;
            data.name = server.name;
            data.displayName = server.name;
            data.value = server.number;
            data.versionKey = section.versionKey;
            data.sectionKey = section.sectionKey;
            m_Servers.push_back(std::move(data));
        }
    }
    // The list appears at once with the loads known so far; the coroutine requests fresh ones and
    // refreshes it later.
    ReloadList("ServerList", this);
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(SetOnlineStatus());
}

System::Collections::EnumeratorRoutine ServerDialogStep3::SetOnlineStatus()
{
    co_yield OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(ChoiceGame().ServerLoads().GetOnlineStatus());
    ReloadForOnlineStatus();
}

void ServerDialogStep3::ReloadForOnlineStatus()
{
    // Reloads directly instead of through ReloadList, so the delegate stays and the player's
    // scroll position is not sent back to the top. Each visible cell gets SetData again, which
    // reads the new load.
    if (RecyclingScroller* scroller = AppLogic::ScreenParts(this).Get<RecyclingScroller>("ServerList"))
        if (OrvaneEngine::UI::AliveScript(scroller))
            scroller->ReloadData();
}

Scroller::ScrollerCellView* ServerDialogStep3::GetCellView(RecyclingScroller& scroller, int dataIndex, int)
{
    auto* templ = Alive<ChooseServerButtonCellView>(m_CellPrefab);
    // Checks the index against the current list, as m_Servers is rebuilt whenever another section
    // is set.
    if (templ == nullptr || dataIndex < 0 || dataIndex >= static_cast<int>(m_Servers.size()))
        return nullptr;
    auto* cell = dynamic_cast<ChooseServerButtonCellView*>(scroller.GetCellView(templ));
    if (cell != nullptr)
        cell->SetData(m_Servers[static_cast<size_t>(dataIndex)]);
    return cell;
}

// ---- Registration ----------------------------------------------------------------------------

MonoClass* ServerDialogStep1b::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ServerDialogStep1b")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<ServerDialogStep1b>();
}

MonoClass* ServerDialogStep2::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ServerDialogStep2")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<ServerDialogStep2>();
}

MonoClass* ServerDialogStep3::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "ServerDialogStep3")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<ServerDialogStep3>();
}

void RegisterServerChoicePages(MonoImage* image)
{
    // Includes the cell classes, so one call sets up the pages together with the cells they use as
    // templates.
    RegisterServerChoiceCells(image);
    ServerDialogStep1b::Register(image);
    ServerDialogStep2::Register(image);
    ServerDialogStep3::Register(image);
}
} // namespace VqGUI::ServerChoice
