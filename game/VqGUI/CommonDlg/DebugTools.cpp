#include "game/VqGUI/CommonDlg/DebugTools.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/AppManager.h"
#include "game/AppLogic/AppServerSettings.h"
#include "game/AppLogic/GUIConnectServer.h"
#include "game/AppLogic/MainScene/SafetyNotice/MsgNotifysInfoC2SHandler.h"
#include "game/AppLogic/MainScene/SafetyNotice/SafetyNoticeData.h"
#include "game/Base/PahtUtils.h"
#include "game/Base/TimeStamp.h"
#include "game/GameLogic/ChatLogic.h"
#include "game/GameLogic/GameManager.h"
#include "game/Global/FileUtils.h"
#include "game/Global/LogModule.h"
#include "game/Global/Singleton.h"
#include "game/Network/StructMsg/LegionMsgs.h"
#include "game/Network/StructMsg/MsgAction.h"
#include "game/Network/StructMsg/MsgAction2.h"
#include "game/Network/StructMsg/MsgDataArray.h"
#include "game/Network/StructMsg/MsgName.h"
#include "game/Network/StructMsg/MsgTalk.h"
#include "game/VqGUI/CommonDlg/GuiCommonDlg.h"
#include "game/VqGUI/GUICtrl/PointerInput.h"
#include "game/XMLParse/XML.h"
#include "game/XMLParse/XMLTag.h"
#include "scripting-api/Debug.h"
#include "scripting-api/Input.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/InputField.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/UI/Toggle.h"

#include <re2/re2.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

using VqGUI::CommonDlg::EnumCommonDlgResult;
using VqGUI::CommonDlg::GuiCommonDlg;

namespace
{
// The history file's names: the root, one command a line typed, its further words.
constexpr const char* kRootName = "PmCommands";
constexpr const char* kCommandName = "Cmd";
constexpr const char* kCommandAttribute = "name";
constexpr const char* kArgumentName = "Arg";
// The first word is stored between these, which the reader trims.
constexpr const char* kWordWrap = "\"";
constexpr const char* kArgumentSeparator = " ";
constexpr const char* kOutputSeparator = "\n";
// The player whose details command 8 asks for.
constexpr const char* kTestPlayerName = "Tester";
// The chat channel of the client that console lines go out on.
constexpr int32_t kConsoleChatChannel = 4;
constexpr int kReturnKey = 13;

ConsoleRequests& DefaultRequests()
{
    static ConsoleRequests requests;
    return requests;
}
ConsoleRequests* s_Requests = nullptr;
ConsoleRequests& Requests()
{
    return s_Requests != nullptr ? *s_Requests : DefaultRequests();
}

std::deque<std::string>& OutputLines()
{
    static std::deque<std::string> lines;
    return lines;
}

// The line's words at single spaces, empty words kept (a leading space makes the first empty).
std::vector<std::string> SplitAtSpaces(const std::string& line)
{
    std::vector<std::string> words;
    size_t start = 0;
    for (;;)
    {
        const size_t space = line.find(' ', start);
        words.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos)
            return words;
        start = space + 1;
    }
}

std::string Lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text, char c)
{
    const size_t first = text.find_first_not_of(c);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(c) - first + 1);
}

AppLogic::MainScene::SafetyNotice::SafetyNoticeData* NoticeStore()
{
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
    return app != nullptr ? app->Notices() : nullptr;
}

// The test notices' fixed texts.
constexpr const char* kTestPassport = "tester01";
constexpr const char* kTestParam = "console";
constexpr const char* kTestTitle = "Console notice";
constexpr const char* kTestContent = "A notice the console added. ";

GameLogic::HeroData* Hero()
{
    GameLogic::GameManager* game = Singleton<GameLogic::GameManager>::InstanceIfExists();
    return game != nullptr ? &game->GetHeroData() : nullptr;
}
} // namespace

// ---- The game's sends ----

void ConsoleRequests::SendTalk(uint16_t channel, const std::string& sender, const std::string& receiver,
                               const std::string& text)
{
    Network::StructMsg::MsgTalk::SendMsg(channel, sender, receiver, text);
}
void ConsoleRequests::ReopenBrood()
{
    if (GameLogic::HeroData* hero = Hero())
    {
        hero->ClearnBudBrood();
        hero->OpenTvrBrood(false);
    }
}
void ConsoleRequests::QueryChaterPlayerInfo(uint32_t playerId)
{
    Network::StructMsg::MsgAction::QueryChaterPlayerInfo(playerId);
}
void ConsoleRequests::QueryEquipment(uint32_t userId, uint32_t playerId)
{
    Network::StructMsg::MsgAction::QueryEquipment(userId, playerId);
}
void ConsoleRequests::QueryMyFamilyInfo()
{
    Network::StructMsg::MsgFamily::QueryMyFamilyInfo();
}
void ConsoleRequests::SendQueryTalentAddAttr()
{
    Network::StructMsg::MsgDataArray::SendQueryTalentAddAttr();
}
void ConsoleRequests::QueryFamilyInfoName(uint32_t target, uint32_t data)
{
    Network::StructMsg::MsgFamily::QueryFamilyInfoName(target, data);
}
void ConsoleRequests::QueryChaterDetaiInfo(const std::string& playerName)
{
    Network::StructMsg::MsgName::QueryChaterDetaiInfo(playerName);
}
void ConsoleRequests::QueryAssetsFreeze()
{
    Network::StructMsg::MsgAction2::QueryAssetsFreeze();
}
void ConsoleRequests::OpenNoticeInfo(const std::string& payload)
{
    if (auto* notices = NoticeStore())
        notices->JumpNoticeInfoDlg(payload);
}
void ConsoleRequests::AddNotice(const AppLogic::MainScene::SafetyNotice::SafetyNotice& notice)
{
    if (auto* notices = NoticeStore())
        notices->AddData(notice);
}
int ConsoleRequests::NewestNoticeId()
{
    int index = 0;
    auto* notices = NoticeStore();
    return notices != nullptr ? notices->GetNewNoticesID(index) : 0;
}
void ConsoleRequests::QueryNotices()
{
    AppLogic::MainScene::SafetyNotice::MsgNotifysInfoC2SHandler::SendQueryMsg();
}

// ---- Console lines ----

namespace ConsoleLines
{
std::optional<std::string> CommandWord(const std::string& line)
{
    if (line.empty())
        return std::nullopt;
    std::string word = SplitAtSpaces(line).front();
    if (word.empty())
        return std::nullopt; // a line starting with a space does nothing
    if (word[0] == '/')
        word.erase(0, 1);
    return word;
}

void Remember(std::vector<std::string>& history, std::deque<std::string>& output, const std::string& line)
{
    const auto repeated = std::find(history.begin(), history.end(), line);
    if (repeated != history.end())
        history.erase(repeated);
    while (history.size() >= WndConsole::kHistoryLimit)
        history.erase(history.begin());
    history.push_back(line);
    while (output.size() >= WndConsole::kOutputLimit)
        output.pop_front();
    output.push_back(line);
}

void RunCommand(const std::string& command, const std::string& line, const std::string& heroName, uint64_t userId,
                ConsoleRequests& requests)
{
    const uint32_t lowUserId = static_cast<uint32_t>(userId & 0xFFFFFFFFu);
    const auto sendLine = [&]
    {
        const int32_t channel = GameLogic::ChatLogic::GetSvrChannelByClientChannel(kConsoleChatChannel);
        requests.SendTalk(static_cast<uint16_t>(channel), heroName, std::string(), line);
    };
    const std::string word = Lowered(command);
    if (word == "uid")
        OrvaneEngine::Debug::Log("hero user id " + std::to_string(userId));
    else if (word == "talk")
    {
        sendLine();
        requests.ReopenBrood();
    }
    else if (word == "queryplayer")
    {
        requests.QueryChaterPlayerInfo(WndConsole::kTestCharacter);
        requests.QueryEquipment(lowUserId, WndConsole::kTestCharacter);
    }
    else if (word == "myfamily")
        requests.QueryMyFamilyInfo();
    else if (word == "talent")
        requests.SendQueryTalentAddAttr();
    else if (word == "familyname")
        requests.QueryFamilyInfoName(WndConsole::kTestCharacter, lowUserId);
    else if (word == "familyname0")
        requests.QueryFamilyInfoName(0, lowUserId);
    else if (word == "playerdetail")
        requests.QueryChaterDetaiInfo(kTestPlayerName);
    else if (word == "noticeinfo")
        requests.OpenNoticeInfo(std::string("{\"Text\":\"") + kTestTitle +
                                "\",\"SecureNotifyType\":\"1\",\"timeStamp\":\"" +
                                Base::TimeStamp::GetUtcNowTimeStamp() + "\",\"passport\":\"" + kTestPassport +
                                "\",\"param\":\"" + kTestParam + "\"}");
    else if (word == "nop")
        return;
    else if (word == "assetsfreeze")
        requests.QueryAssetsFreeze();
    else if (word == "querynotices")
        requests.QueryNotices();
    else if (word == "testnotices")
    {
        for (int type = 1; type <= 4; ++type)
        {
            AppLogic::MainScene::SafetyNotice::SafetyNotice notice;
            notice.NotifyType = type;
            notice.Passport = kTestPassport;
            notice.Param = kTestParam;
            notice.TimeStamp = Base::TimeStamp::GetUtcNowTimeStamp();
            requests.AddNotice(notice);
        }
    }
    else if (word == "newnotices")
    {
        for (const int repeats : {2, 4, 8})
        {
            AppLogic::MainScene::SafetyNotice::SafetyNotice notice;
            notice.id = requests.NewestNoticeId() + 1;
            notice.NewNotice = 1;
            notice.title = kTestTitle;
            std::string content;
            for (int i = 0; i < repeats; ++i)
                content += kTestContent;
            notice.content = content;
            notice.TimeStamp = Base::TimeStamp::GetUtcNowTimeStamp();
            requests.AddNotice(notice);
        }
    }
    else
        sendLine();
}

std::string WriteHistory(const std::vector<std::string>& history)
{
    auto root = std::make_shared<XMLParse::XMLTag>(kRootName);
    const size_t count = std::min(history.size(), WndConsole::kHistoryLimit);
    for (size_t i = 0; i < count; ++i)
    {
        const std::vector<std::string> words = SplitAtSpaces(history[i]);
        XMLParse::XMLTagPtr command = root->AddChild(kCommandName);
        // The writer escapes what the values hold, so a typed '<' or '&' reads back as typed.
        command->addAttribute(
            XMLParse::XMLAttribute(kCommandAttribute, std::string(kWordWrap) + words.front() + kWordWrap));
        for (size_t w = 1; w < words.size(); ++w)
            command->AddChild(kArgumentName, words[w]);
    }
    return root->ToString();
}

std::vector<std::string> ReadHistory(const std::string& text)
{
    std::vector<std::string> history;
    if (text.empty())
        return history;
    if (text.size() > WndConsole::kMaxHistoryFileBytes)
    {
        LogModule::Warn("console: the history file is larger than {0} bytes; the history starts empty",
                        static_cast<int>(WndConsole::kMaxHistoryFileBytes));
        return history;
    }
    const XMLParse::XMLTagPtr root = XMLParse::XML::parseXmlString(text);
    if (!root || Lowered(root->name) != Lowered(kRootName))
    {
        LogModule::Warn("console: the history file does not hold a history; the history starts empty");
        return history;
    }
    for (const XMLParse::XMLTagPtr& command : root->allInside(kCommandName))
    {
        if (history.size() >= WndConsole::kHistoryLimit)
            break;
        std::string line = Trimmed(command->attributeValue(kCommandAttribute).value_or(std::string()), '"');
        for (const XMLParse::XMLTagPtr& argument : command->allInside(kArgumentName))
            line += kArgumentSeparator + argument->content;
        // A hand-edited file may repeat a line; the history holds each line once, at its later
        // place, as typing it again would have left it.
        const auto repeated = std::find(history.begin(), history.end(), line);
        if (repeated != history.end())
            history.erase(repeated);
        history.push_back(line);
    }
    return history;
}
} // namespace ConsoleLines

// ---- Console ----

void WndConsole::SetRequestsForTests(ConsoleRequests* requests)
{
    s_Requests = requests;
}

const std::deque<std::string>& WndConsole::Output()
{
    return OutputLines();
}

void WndConsole::ClearOutputForTests()
{
    OutputLines().clear();
}

void WndConsole::Awake()
{
    if (!m_Output)
        m_Output = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text>(Parts().Get<OrvaneEngine::UI::Text>("Output"));
    if (!m_Input)
        m_Input =
            OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField>(Parts().Get<OrvaneEngine::UI::InputField>("Input"));
}

void WndConsole::SetParts(OrvaneEngine::UI::Text* output, OrvaneEngine::UI::InputField* input)
{
    m_Output = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text>(output);
    m_Input = OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField>(input);
}

void WndConsole::Start()
{
    OnInit();
    Flush(0);
}

void WndConsole::OnInit()
{
    LoadCommandFromXML();
    m_HistoryPosition = static_cast<int>(m_History.size());
}

void WndConsole::OnShow()
{
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    self.SetActive(!self.get_activeSelf());
}

void WndConsole::OnClose()
{
    Close();
}

void WndConsole::Update()
{
    if (OrvaneEngine::Input::GetKeyUp(kReturnKey))
        OnBtnSender();
}

std::string WndConsole::InputText() const
{
    auto* input = m_Input.GetWrapper();
    return input != nullptr ? input->get_text() : std::string();
}

void WndConsole::SetInputText(const std::string& text) const
{
    if (auto* input = m_Input.GetWrapper())
        input->set_text(text);
}

void WndConsole::OnBtnSender()
{
    const std::string line = InputText();
    const std::optional<std::string> word = ConsoleLines::CommandWord(line);
    if (!word)
        return;
    m_Line = line;
    PmSend(*word);
    ConsoleLines::Remember(m_History, OutputLines(), line);
    m_HistoryPosition = static_cast<int>(m_History.size());
    WriteCommandToXML();
    Flush(0);
    SetInputText(std::string());
}

void WndConsole::PmSend(const std::string& command)
{
    GameLogic::HeroData* hero = Hero();
    ConsoleLines::RunCommand(command, m_Line, hero != nullptr ? hero->HeroName : std::string(),
                             hero != nullptr ? hero->HeroUserId() : 0, Requests());
}

void WndConsole::OnBtnPre()
{
    if (m_HistoryPosition <= 0)
        return;
    --m_HistoryPosition;
    if (static_cast<size_t>(m_HistoryPosition) < m_History.size())
        SetInputText(m_History[static_cast<size_t>(m_HistoryPosition)]);
}

void WndConsole::OnBtnNext()
{
    if (m_HistoryPosition >= static_cast<int>(m_History.size()) - 1)
        return;
    ++m_HistoryPosition;
    SetInputText(m_History[static_cast<size_t>(m_HistoryPosition)]);
}

void WndConsole::OnBtnClean()
{
    OutputLines().clear();
    Flush(0);
}

void WndConsole::Flush(int)
{
    auto* output = m_Output.GetWrapper();
    if (output == nullptr)
        return;
    std::string text;
    const std::deque<std::string>& lines = OutputLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        text += *it + kOutputSeparator;
    output->set_text(text);
}

std::string WndConsole::GetPMCmdFilePath()
{
    return Base::PahtUtils::PersistentDataPath() + "/" + kHistoryFile;
}

void WndConsole::WriteCommandToXML() const
{
    if (!FileUtils::WriteStringToFile(GetPMCmdFilePath(), ConsoleLines::WriteHistory(m_History)))
        LogModule::Warn("console: the history file {0} could not be written", kHistoryFile);
}

void WndConsole::LoadCommandFromXML()
{
    m_History.clear();
    std::ifstream in(GetPMCmdFilePath(), std::ios::binary);
    if (!in)
        return;
    std::string text(kMaxHistoryFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    m_History = ConsoleLines::ReadHistory(text);
    for (const std::string& line : m_History)
        OrvaneEngine::Debug::Log("console history: " + line);
}

MonoClass* WndConsole::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "WndConsole")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<WndConsole>()
        .Method<&WndConsole::Awake>("Awake")
        .Method<&WndConsole::Start>("Start")
        .Method<&WndConsole::Update>("Update")
        .Method<&WndConsole::OnBtnSender>("OnBtnSender")
        .Method<&WndConsole::OnBtnPre>("OnBtnPre")
        .Method<&WndConsole::OnBtnNext>("OnBtnNext")
        .Method<&WndConsole::OnBtnClean>("OnBtnClean")
        .Method<&WndConsole::OnClose>("OnClose");
}

// ---- Server switch ----

namespace VqGUI::CommonDlg
{
void OkCancel_ChangeServer::Awake()
{
    FindParts();
}

void OkCancel_ChangeServer::FindParts()
{
    if (!m_Address)
        m_Address =
            OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField>(Parts().Get<OrvaneEngine::UI::InputField>("Address"));
    if (!m_Port)
        m_Port =
            OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField>(Parts().Get<OrvaneEngine::UI::InputField>("Port"));
    if (!m_Debug)
        m_Debug = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Toggle>(Parts().Get<OrvaneEngine::UI::Toggle>("Debug"));
}

void OkCancel_ChangeServer::SetParts(OrvaneEngine::UI::InputField* address, OrvaneEngine::UI::InputField* port,
                                     OrvaneEngine::UI::Toggle* debug)
{
    m_Address = OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField>(address);
    m_Port = OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField>(port);
    m_Debug = OrvaneEngine::ObjectRef<OrvaneEngine::UI::Toggle>(debug);
}

void OkCancel_ChangeServer::ShowMsg(const CommonDlgCallBack& callback, const std::string&, const std::string&,
                                    const std::string&)
{
    // The dialog waits inactive in its prefab: its parts are found before it first wakes.
    FindParts();
    if (!m_Address || !m_Port || !m_Debug)
        return;
    Activate();
    m_Callback = callback;
}

void OkCancel_ChangeServer::OnEnable()
{
    auto* address = m_Address.GetWrapper();
    auto* port = m_Port.GetWrapper();
    auto* debug = m_Debug.GetWrapper();
    if (AppLogic::GUIConnectServer* connect = AppLogic::GUIConnectServer::Instance())
    {
        if (address != nullptr)
            address->set_text(connect->TessalyServerIp());
        if (port != nullptr)
            port->set_text(std::to_string(connect->TessalyServerPort()));
    }
    if (debug != nullptr)
        if (AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists())
            debug->set_isOn(app->IsDebug());
    m_ShownDebug = debug != nullptr ? std::optional<bool>(debug->get_isOn()) : std::nullopt;
}

void OkCancel_ChangeServer::Update()
{
    // The switch is read each frame rather than heard as a listener: a listener holds the dialog
    // from its own part, a cycle nothing would ever free.
    OrvaneEngine::UI::Toggle* debug = m_Debug.GetWrapper();
    if (debug == nullptr)
        return;
    const bool on = debug->get_isOn();
    if (m_ShownDebug && *m_ShownDebug != on)
        ChangeLocalServerList();
    m_ShownDebug = on;
}

void OkCancel_ChangeServer::ChangeLocalServerList()
{
    auto* debug = m_Debug.GetWrapper();
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
    if (debug != nullptr && app != nullptr)
        app->SetIsDebug(debug->get_isOn());
}

bool OkCancel_ChangeServer::IPCheck(const std::string& address)
{
    static const RE2 pattern(
        R"((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])(\.(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])){3})");
    return RE2::FullMatch(address, pattern);
}

bool OkCancel_ChangeServer::IsNumeric(const std::string& port)
{
    static const RE2 pattern("[0-9]{1,5}");
    if (!RE2::FullMatch(port, pattern))
        return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

bool OkCancel_ChangeServer::SaveChangeToIniFile() const
{
    auto* address = m_Address.GetWrapper();
    auto* port = m_Port.GetWrapper();
    auto* debug = m_Debug.GetWrapper();
    const std::string addressText = address != nullptr ? address->get_text() : std::string();
    const std::string portText = port != nullptr ? port->get_text() : std::string();
    if (!IPCheck(addressText) || !IsNumeric(portText))
    {
        GuiCommonDlg::ShowTip("Enter a server address like 127.0.0.1 and a port from 1 to 65535", 2.0f);
        return false;
    }
    return WriteServerFile(addressText, portText, debug != nullptr && debug->get_isOn());
}

bool OkCancel_ChangeServer::WriteServerFile(const std::string& address, const std::string& port, bool debug)
{
    // The connect dialog reads the address from the first line and the port from the second.
    const std::string text = address + "\n" + port + "\n" + (debug ? "True" : "False") + "\n";
    const std::string path = Base::PahtUtils::PersistentDataPath() + "/" + AppLogic::kAppServerDebugFile;
    return FileUtils::WriteFileAtomically(path, text.data(), text.size());
}

void OkCancel_ChangeServer::OnBtnOkClick()
{
    if (SaveChangeToIniFile())
        Close();
    // On a copy: the answer may open this dialog again with a new callback.
    const CommonDlgCallBack answer = m_Callback;
    if (answer)
        answer(EnumCommonDlgResult::Ok);
}

void OkCancel_ChangeServer::OnBtnCancelClick()
{
    CloseAndAnswer(m_Callback, EnumCommonDlgResult::Cancel);
}

MonoClass* OkCancel_ChangeServer::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "VqGUI.CommonDlg", "GuiCommonDlg/OkCancel_ChangeServer")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<OkCancel_ChangeServer>()
        .Method<&OkCancel_ChangeServer::Awake>("Awake")
        .Method<&OkCancel_ChangeServer::OnEnable>("OnEnable")
        .Method<&OkCancel_ChangeServer::Update>("Update")
        .Method<&OkCancel_ChangeServer::ChangeLocalServerList>("ChangeLocalServerList")
        .Method<&OkCancel_ChangeServer::OnBtnOkClick>("OnBtnOkClick")
        .Method<&OkCancel_ChangeServer::OnBtnCancelClick>("OnBtnCancelClick");
}
} // namespace VqGUI::CommonDlg

// ---- Three fingers ----

void DetectFingers::Awake()
{
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

void DetectFingers::Update()
{
    AppLogic::AppManager* app = Singleton<AppLogic::AppManager>::InstanceIfExists();
    if (app == nullptr || !app->IsDebug() ||
        !OrvaneEngine::MonoBehaviourRef(this).get_gameObject().get_activeInHierarchy())
        return;
    const VqGUI::GUICtrl::PointerInput& pointer = VqGUI::GUICtrl::Pointer();
    if (pointer.TouchCount() < 3 || !pointer.Touch0Ended())
        return;
    GuiCommonDlg* holder = GuiCommonDlg::get_Instance();
    if (holder == nullptr)
        return;
    const OrvaneEngine::ObjectRef<> slot = holder->SlotComponent(GuiCommonDlg::Slot::ChangeServer);
    if (auto* dialog = dynamic_cast<VqGUI::CommonDlg::OkCancel_ChangeServer*>(slot.GetWrapper()))
        dialog->ShowMsg(nullptr);
}

MonoClass* DetectFingers::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "DetectFingers")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<DetectFingers>()
        .Method<&DetectFingers::Awake>("Awake")
        .Method<&DetectFingers::Start>("Start")
        .Method<&DetectFingers::Update>("Update");
}
