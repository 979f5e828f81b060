// The tools testers use on a device: the command console (test requests to the game and
// application servers, or plain chat lines, with a short typed history kept in a file), the
// application-server switch and the three-finger gesture that opens it in debug mode.
#pragma once

#include "game/VqGUI/CommonDlg/CommonDialogs.h"
#include "game/VqGUI/CommonDlg/CommonDlgTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct MonoImage;
struct MonoClass;

namespace AppLogic::MainScene::SafetyNotice
{
struct SafetyNotice;
}

namespace OrvaneEngine::UI
{
class InputField;
class Text;
class Toggle;
} // namespace OrvaneEngine::UI

// What the console's commands ask of the servers and stores. The game's own sends them;
// tests and fuzzing put a recorder in its place.
class ConsoleRequests
{
public:
    virtual ~ConsoleRequests() = default;
    virtual void SendTalk(uint16_t channel, const std::string& sender, const std::string& receiver,
                          const std::string& text);
    virtual void ReopenBrood();
    virtual void QueryChaterPlayerInfo(uint32_t playerId);
    virtual void QueryEquipment(uint32_t userId, uint32_t playerId);
    virtual void QueryMyFamilyInfo();
    virtual void SendQueryTalentAddAttr();
    virtual void QueryFamilyInfoName(uint32_t target, uint32_t data);
    virtual void QueryChaterDetaiInfo(const std::string& playerName);
    virtual void QueryAssetsFreeze();
    virtual void QueryNotices();
    // The application manager's notice store.
    virtual void OpenNoticeInfo(const std::string& payload);
    virtual void AddNotice(const AppLogic::MainScene::SafetyNotice::SafetyNotice& notice);
    // The id of the newest general notice held, 0 when none.
    virtual int NewestNoticeId();
};

// What the console does with lines, apart from its window.
namespace ConsoleLines
{
// The command word of a typed line (one leading slash dropped); none for an empty line or one
// that starts with a space, which do nothing.
std::optional<std::string> CommandWord(const std::string& line);
// The line joins the history (once, newest last, at most five) and the output (at most 50).
void Remember(std::vector<std::string>& history, std::deque<std::string>& output, const std::string& line);
// Runs the command word; the commands that chat send the whole line.
void RunCommand(const std::string& command, const std::string& line, const std::string& heroName, uint64_t userId,
                ConsoleRequests& requests);
// The history file's text, and the history read from one (empty, with a warning, for a text
// that is too large or holds no history).
std::string WriteHistory(const std::vector<std::string>& history);
std::vector<std::string> ReadHistory(const std::string& text);
} // namespace ConsoleLines

class WndConsole : public VqGUI::CommonDlg::CommonDlgBehaviour
{
public:
    static constexpr size_t kHistoryLimit = 5;
    static constexpr size_t kOutputLimit = 50;
    static constexpr const char* kHistoryFile = "pmcmd.xml";
    // A history file larger than this is not read.
    static constexpr size_t kMaxHistoryFileBytes = 64 * 1024;
    // The character whose requests commands 3, 6 and 7 ask about.
    static constexpr uint32_t kTestCharacter = 16430441;

    void Awake();
    void Start();
    void Update();
    void OnInit();
    void OnShow();
    void OnClose();
    void OnBtnSender();
    void OnBtnPre();
    void OnBtnNext();
    void OnBtnClean();
    void Flush(int unused = 0);
    void PmSend(const std::string& command);
    void LoadCommandFromXML();
    void WriteCommandToXML() const;
    static std::string GetPMCmdFilePath();

    void SetParts(OrvaneEngine::UI::Text* output, OrvaneEngine::UI::InputField* input);
    const std::vector<std::string>& History() const { return m_History; }
    int HistoryPosition() const { return m_HistoryPosition; }
    // Shared by every console for the life of the process, oldest first.
    static const std::deque<std::string>& Output();
    static void ClearOutputForTests();
    // Null puts the game's sends back.
    static void SetRequestsForTests(ConsoleRequests* requests);

    static MonoClass* Register(MonoImage* image);

private:
    std::string InputText() const;
    void SetInputText(const std::string& text) const;

    // Handles, not counted references: a part that calls back into the window would otherwise
    // keep both alive for good.
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Text> m_Output;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> m_Input;
    std::vector<std::string> m_History;
    int m_HistoryPosition = 0;
    // The line being submitted: the commands that chat send all of it.
    std::string m_Line;
};

namespace VqGUI::CommonDlg
{
// The application-server switch: the address, the port and the debug switch, saved to the
// debug file the connect dialog reads.
class OkCancel_ChangeServer : public CommonDlgBehaviour
{
public:
    void Awake();
    void OnEnable();
    void Update();
    void ShowMsg(const CommonDlgCallBack& callback, const std::string& = {}, const std::string& = {},
                 const std::string& = {});
    void ChangeLocalServerList();
    void OnBtnOkClick();
    void OnBtnCancelClick();
    bool SaveChangeToIniFile() const;
    // The file's three lines: the address, the port and the debug switch (checked already).
    static bool WriteServerFile(const std::string& address, const std::string& port, bool debug);
    static bool IPCheck(const std::string& address);
    static bool IsNumeric(const std::string& port);

    void SetParts(OrvaneEngine::UI::InputField* address, OrvaneEngine::UI::InputField* port,
                  OrvaneEngine::UI::Toggle* debug);

    static MonoClass* Register(MonoImage* image);

private:
    void FindParts();

    // Handles: the switch calls back into the dialog, which must not keep it alive for good.
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> m_Address;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::InputField> m_Port;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::Toggle> m_Debug;
    // The switch's state when last seen, so a change applies the debug mode once.
    std::optional<bool> m_ShownDebug;
    CommonDlgCallBack m_Callback;
};
} // namespace VqGUI::CommonDlg

// Opens the server switch when three fingers are down and the first lifts, in debug mode only.
class DetectFingers : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void Start() {}
    void Update();

    static MonoClass* Register(MonoImage* image);
};
