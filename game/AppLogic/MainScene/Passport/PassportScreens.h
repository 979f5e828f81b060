// What the passport screens share: the common-table keys they read, the selection keyword the
// code dialog hands back to the screen that opened the binding, the code check of the two SMS
// code dialogs, the account-site answers all sign-in screens treat alike (the blank and the
// restart marker, the network-failure questions, the end of a check-code refresh), and the parts
// both sign-in dialogs work the same way (the field check, the password eye, the check-code
// picture).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/MonoObject.h"
#include "scripting-api/ObjectRef.h"

#include <cstdint>

namespace Network
{
class MessageHandlerMgr;
}
namespace Base::PassportOlvic
{
class PassPortOlvicLogin;
}
namespace OrvaneEngine
{
class Texture2D;
namespace UI
{
class RawImage;
}
} // namespace OrvaneEngine

namespace AppLogic::MainScene::Passport
{
// First entry of the opening data that names a passport to select (the second entry).
constexpr const char* kSelectKeyword = "SelectPassport";
// Common-table keys: the long press in whole seconds, the SMS code pattern of the bind and the
// unbind dialog, the forgotten-password page.
constexpr const char* kLongPressKey = "PassportLongPressTime";
constexpr const char* kCodePatternKey = "PassportCodePattern";
constexpr const char* kForgetPasswordKey = "ForgetPasswordUrl";

constexpr int kGuiEventCall = 5;
constexpr int kGuiEventCommand = 7;
constexpr int kTimeoutText = 10012;
constexpr float kWaitSeconds = 20.0f;
constexpr float kTimeoutTextSeconds = 1.0f;
// Texts the code dialogs share.
constexpr int kCodeSentText = 10066;
constexpr int kCheckWaitText = 10082;
constexpr int kCountdownText = 10085;
constexpr int kGetCodeText = 10086;
constexpr int kRequestWaitText = 10090;

// The bridge's handler table the screens register their answers with.
Network::MessageHandlerMgr& BridgeTable();

int CommonNumber(const char* key);
std::string CommonText(const char* key);
std::string Str(int id);
std::string Trimmed(const std::string& text);
bool ActiveInHierarchy(OrvaneEngine::MonoBehaviour* behaviour);
void SendGuiEvent(int ctrl, int type, const std::vector<std::string>& infos);
// Shows the waiting dialog with the given text, the usual time-out text and times.
void ShowWait(int textId);
// A refused answer (code, reason) in the text textId: the server's reason, else the code's own
// words from translate. An answer without both entries shows nothing.
void ShowRefusal(const std::vector<std::string>& answer, int textId, std::string (*translate)(const std::string& code));

// 10080 for an empty code, 10081 for one the configured pattern refuses, else 0.
unsigned CodeCheck(const std::string& code);

// ---- Account-site answers ----
// An empty message (after trimming) or the blank marker: nothing the player could read.
bool IsBlankSiteResult(const std::string& message);
bool IsSiteRestart(const std::string& message);

enum class SiteFailure
{
    Init,
    Login,
    CheckCode
};
// The question after a transport failure, by the device's reachability: without a network its
// confirm opens the system settings and asks the reachable question; with one its confirm runs
// retry. cancel (may be empty) runs on either question's cancel.
void ShowSiteFailure(SiteFailure failure, std::function<void()> retry, std::function<void()> cancel);

// The account-site client the sign-in dialogs share.
Base::PassportOlvic::PassPortOlvicLogin& AccountSite();

// What a sign-in dialog does once the site's check-code refresh has ended and its own wait is
// closed: a new picture shows; the restart marker, or nothing readable, opens a fresh session; a
// transport failure asks the dialog's failure question; any other answer is asked in the
// ok/cancel dialog with the site's text, whose confirm runs the dialog's next step.
struct CheckCodeRefreshSteps
{
    std::function<void()> showPicture;
    std::function<void()> freshSession;
    std::function<void()> failed;
    std::function<void()> next;
};
void EndCheckCodeRefresh(const CheckCodeRefreshSteps& steps);

// The account site's three background calls a sign-in dialog waits on: a started call is
// looked at once a frame, and its finish runs once, when its thread has ended.
class SiteCalls
{
public:
    enum Call
    {
        kInit,
        kLogin,
        kCheckCode,
        kCallCount
    };
    void Started(Call call) { m_Running[call] = true; }
    bool Waiting(Call call) const { return m_Running[call]; }
    // finished(call) for every started call whose thread has ended, in the order above.
    void Poll(const Base::PassportOlvic::PassPortOlvicLogin& site, const std::function<void(Call)>& finished);

private:
    bool m_Running[kCallCount] = {};
};

// A sign-in dialog's check of its "EdtPassword" and "EdtCheckCode" fields before Next: 10062 for
// no password, 10262 for no code while the code's picture shows, else 0.
unsigned PasswordAndCodeCheck(const OrvaneEngine::MonoBehaviour* dialog, bool codeShown);
// A sign-in dialog's "BtnNext" button usable or not.
void SetNextUsable(OrvaneEngine::MonoBehaviour* dialog, bool usable);

// The eye button of a sign-in dialog's "EdtPassword" field (the "BtnEye" image with its
// "EyeShownSprite" and "EyeHiddenSprite" pictures): a press switches the field between hidden
// and shown text and empties it for one frame, so that it redraws in its new mode; the dialog's
// next frame puts the text back. A dialog without those parts ignores the press.
class PasswordEye
{
public:
    void Press(OrvaneEngine::MonoBehaviour* dialog);
    // The dialog's frame: the text back in the field after a press.
    void Frame(OrvaneEngine::MonoBehaviour* dialog);
    // The dialog is left: a press's text is not put back.
    void Forget();

private:
    std::string m_Text;
    bool m_Pending = false;
};

// The check-code picture of a sign-in dialog, on its "CheckCodeImage" part. The texture is the
// dialog's own, made once at the part's size, and released with the dialog.
class CheckCodePicture
{
public:
    // Decodes the bytes into the picture. False (with a warning naming the dialog) when they do
    // not decode; a dialog without the part shows nothing and answers true.
    bool Show(OrvaneEngine::MonoBehaviour* dialog, const std::vector<uint8_t>& bytes, const char* dialogName);
    // The account site's latest picture (bytes, none when the site holds none) on a dialog whose
    // check-code panel showPanel shows or hides: without one the panel is hidden. With one the
    // panel shows, the "EdtCheckCode" field is emptied and codeEmptied runs, as an edit of the
    // field would; bytes that do not decode hide the panel again and answer false, for the
    // dialog to say so.
    bool ShowSiteCode(OrvaneEngine::MonoBehaviour* dialog, const std::optional<std::vector<uint8_t>>& bytes,
                      const char* dialogName, const std::function<void(bool)>& showPanel,
                      const std::function<void()>& codeEmptied);
    // Off the raw image, then the texture destroyed.
    void Release();

private:
    ScriptRef<OrvaneEngine::Texture2D> m_Texture;
    OrvaneEngine::ObjectRef<OrvaneEngine::UI::RawImage> m_Picture;
};
} // namespace AppLogic::MainScene::Passport
