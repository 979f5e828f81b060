/*
 * Runs the two windows of an update: one shows the notes and takes the answer to the offer, the
 * other follows the package download. Notes arrive through a coroutine, and turning down an
 * application offer can change the same window into the resource offer. The download runs on a
 * worker thread that hands the window nothing but byte counts, which OnUpdate reads each frame to
 * move the bar and start the install. PackageManager holds the state both share: addresses, the
 * forced flag and the download status. The worker has to be joined before a new download starts
 * and before its window is destroyed.
 */
#include "game/VqGUI/CommonDlg/UpdateWindows.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "Runtime/Utilities/UTF8.h"
#include "game/AppLogic/AppMainScene.h"
#include "game/Global/LogModule.h"
#include "game/Global/PackageManager.h"
#include "game/Global/PlatFormFunc.h"
#include "game/Global/ResManager.h"
#include "game/VqGUI/CommonDlg/ZQ.h"
#include "scripting-api/Application.h"
#include "scripting-api/Delegate.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/UI/Button.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"
#include "scripting-api/WWW.h"

#include <chrono>
#include <cmath>

namespace VqGUI::CommonDlg
{
namespace
{
// Reachability values that BtnUpdate acts on; with any other value the window just closes.
constexpr int kCarrierNetwork = 1;
constexpr int kLocalNetwork = 2;
constexpr int kCarrierQuestionText = 30165;
constexpr int kCarrierTitleText = 10077;
constexpr int kCarrierOkText = 30166;
constexpr int kCarrierCancelText = 30167;
constexpr int kForcedUpdateText = 30168;

// Set by Awake and cleared by the destructor. It is a plain pointer and does not keep the window
// alive.
AutoUpdateWnd* s_AutoUpdateWnd = nullptr;

std::string NotesTimestamp()
{
    // A steady clock count is no calendar time. All that matters is that it grows between
    // requests, so each notes address differs from the one before.
    return std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Whether the text is well-formed UTF-8 from end to end.
bool IsWellFormedNotes(const std::string& text)
{
    const char* cursor = text.data();
    const char* end = cursor + text.size();
    while (cursor < end)
    {
        // A stray byte comes back with length 1, the same as an ASCII character, so the two are
        // told apart by the top bit: in "ok \xFF" the last byte has length 1 but is at least 0x80,
        // and the text is rejected.
        const size_t length = UTF8SequenceLength(cursor, end);
        if (length == 1 && static_cast<unsigned char>(*cursor) >= 0x80)
            return false;
        cursor += length;
    }
    return true;
}

// The longest head of the text that fits the limit in UTF-16 units, never splitting a character.
std::string CutNotesToUnits(const std::string& text, size_t limit)
{
    const char* begin = text.data();
    const char* cursor = begin;
    const char* end = begin + text.size();
    size_t units = 0;
    while (cursor < end)
    {
        const size_t length = UTF8SequenceLength(cursor, end);
        // Characters of four UTF-8 bytes lie above U+FFFF and take a surrogate pair in UTF-16;
        // shorter ones take a single unit. With a limit of 16000 and 15999 units used, a four-byte
        // character needs 2 and ends the cut.
        const size_t needed = length == 4 ? 2 : 1;
        if (units + needed > limit)
            break;
        units += needed;
        cursor += length;
    }
    return std::string(begin, cursor);
}
} // namespace

// ---- The update window ------------------------------------------------------------------

AutoUpdateWnd::~AutoUpdateWnd()
{
    // A newer window may have put itself here in its own Awake; clearing without the comparison
    // would lose that one.
    if (s_AutoUpdateWnd == this)
        s_AutoUpdateWnd = nullptr;
}

// Creates nothing: null before the first Awake and after the current window is destroyed.
AutoUpdateWnd* AutoUpdateWnd::get_Instance()
{
    return s_AutoUpdateWnd;
}

void AutoUpdateWnd::Awake()
{
    s_AutoUpdateWnd = this;
    m_Notes = Parts().Get<OrvaneEngine::UI::Text>(kNotesPart);
    // Notes come from a server, so tags in them show as characters instead of changing the
    // display.
    if (m_Notes != nullptr)
        m_Notes->set_supportRichText(false);
    OrvaneEngine::ObjectRefBase::DontDestroyOnLoad(OrvaneEngine::MonoBehaviourRef(this).get_gameObject());
}

void AutoUpdateWnd::ShowMsg(const std::string& notesUrl, int kind)
{
    // Emptied first, so the notes of the previous offer do not stand under the new kind while the
    // download runs, or remain there if it fails.
    SetText(m_Notes, std::string());
    Activate();
    // 0 is the application offer, 1 the resource offer. The forced check and the step from one
    // offer to the next both depend on it.
    m_Kind = kind;
    OrvaneEngine::MonoBehaviourRef(this).StartCoroutine(GetDocument(notesUrl));
}

// The address is taken by value because the coroutine goes on after ShowMsg has returned; a
// reference could point to a string that is gone by then.
System::Collections::EnumeratorRoutine AutoUpdateWnd::GetDocument(std::string url)
{
    ScriptRef<OrvaneEngine::WWW> download =
        Scripting::New<OrvaneEngine::WWW>(url + ResManager::kQuerySeparator + NotesTimestamp());
    co_yield download;
    // No error value and an empty one both count as success. On a failure the text stays empty, as
    // ShowMsg left it.
    const std::optional<std::string> error = download->get_error();
    if (error && !error->empty())
        LogModule::LogDebug("AutoUpdateWnd: the notes cannot be read: {0}", *error);
    else
        SetNotes(download->get_text());
    download->Dispose();
}

std::string AutoUpdateWnd::NotesShown(const std::string& notes)
{
    // The whole text is checked before it is cut, so a bad byte beyond the limit also hides
    // everything, and the cut can rely on complete sequences.
    if (!IsWellFormedNotes(notes))
    {
        LogModule::LogDebug("AutoUpdateWnd: the notes are no UTF-8 text; none shown");
        return std::string();
    }
    return CutNotesToUnits(notes, kNotesLimit);
}

void AutoUpdateWnd::SetNotes(const std::string& notes)
{
    SetText(m_Notes, NotesShown(notes));
}

std::string AutoUpdateWnd::NotesText() const
{
    return m_Notes != nullptr ? m_Notes->get_text() : std::string();
}

void AutoUpdateWnd::Close()
{
    CommonDlgBehaviour::Close();
    // The settings screen shows the version state again.
    if (GUIBaseWindow* settings = AppLogic::AppMainScene::GetAppCommonDlg(AppLogic::EnumSubDlgAppCommon::Settings))
        settings->Flush();
}

void AutoUpdateWnd::BtnUpdate()
{
    // The window closes whatever the network state; without a network nothing else happens.
    Close();
    const int reachability = GuiNotNetwork::Reachability();
    if (reachability == kCarrierNetwork)
        ShowMessage();
    else if (reachability == kLocalNetwork)
        OnDown(EnumCommonDlgResult::Ok);
}

void AutoUpdateWnd::ShowMessage()
{
    // The answer arrives later and calls back into this object, so the window must still exist
    // then. Closing it is not meant to destroy it.
    GuiCommonDlg::ShowOkCancel(
        ZQ::GET_STR(kCarrierQuestionText), [this](EnumCommonDlgResult result) { OnDown(result); },
        ZQ::GET_STR(kCarrierTitleText), ZQ::GET_STR(kCarrierOkText), ZQ::GET_STR(kCarrierCancelText));
}

void AutoUpdateWnd::OnDown(EnumCommonDlgResult result)
{
    // Any answer but Ok ends the matter here, with nothing installed and the application still
    // running.
    if (result != EnumCommonDlgResult::Ok)
        return;
    const PackageManager* packages = PackageManager::InstanceIfExists();
    PlatFormFunc::installApk(packages != nullptr ? packages->PackageUrl() : std::string());
    GUIBaseWindow::QuitApplication();
}

void AutoUpdateWnd::OfferResourcesOrClose()
{
    const PackageManager* packages = PackageManager::InstanceIfExists();
    // Only kind 0 can lead on to another offer. ShowMsg then sets kind 1, so the next ignore or
    // close takes the other branch, and the chain ends after two steps.
    if (m_Kind == 0 && packages != nullptr && packages->ShowUpdateRes())
        ShowMsg(packages->ResNotesUrl(), 1);
    else
        Close();
}

void AutoUpdateWnd::BtnIgnore()
{
    const PackageManager* packages = PackageManager::InstanceIfExists();
    if (packages != nullptr && packages->ForcedAppUpdate() && m_Kind == 0)
    {
        ZQ::ADD_MSG(kForcedUpdateText);
        return;
    }
    // Must come before OfferResourcesOrClose, which may change m_Kind to 1. In the other order,
    // ignoring the application would be recorded as ignoring the resources. A forced update has
    // returned above and records nothing.
    if (packages != nullptr)
        packages->IgnoreVersion(m_Kind);
    OfferResourcesOrClose();
}

// Takes the same path as BtnIgnore but records no ignored version.
void AutoUpdateWnd::BtnClose()
{
    const PackageManager* packages = PackageManager::InstanceIfExists();
    if (packages != nullptr && packages->ForcedAppUpdate() && m_Kind == 0)
    {
        ZQ::ADD_MSG(kForcedUpdateText);
        return;
    }
    OfferResourcesOrClose();
}

std::string AutoUpdateWnd::GetFilePath()
{
    const PackageManager* packages = PackageManager::InstanceIfExists();
    // Identifier and version are joined without a separator: "com.sample" and "1.2.0" give
    // "com.sample1.2.0" plus the extension. Without a package manager the version part is empty.
    return OrvaneEngine::Application::get_temporaryCachePath() + "/" +
           OrvaneEngine::Application::get_bundleIdentifier() +
           (packages != nullptr ? packages->RemoteAppVersion() : std::string()) + kPackageExtension;
}

// ---- The download window ----------------------------------------------------------------

AutoUpdateProcessWnd::~AutoUpdateProcessWnd()
{
    // Destroying a std::thread that is still joinable ends the process, and the worker's progress
    // callback writes into this object, so the destructor waits for it.
    JoinWorker();
}

void AutoUpdateProcessWnd::JoinWorker()
{
    // False before the first download and after an earlier join, so repeated calls do nothing.
    if (m_Worker.joinable())
        m_Worker.join();
}

void AutoUpdateProcessWnd::Awake()
{
    const OrvaneEngine::GameObjectRef self = OrvaneEngine::MonoBehaviourRef(this).get_gameObject();
    // A missing part gives an empty reference and leaves its member null, which is why the other
    // methods check these pointers before use.
    auto find = [&self](const char* name)
    {
        const OrvaneEngine::TransformRef found = OrvaneEngine::TransformRef(self.get_transform()).Find(name);
        return found ? found.get_gameObject() : OrvaneEngine::GameObjectRef();
    };
    if (const OrvaneEngine::GameObjectRef part = find(kProgressPart))
        m_Progress = part.GetComponent<OrvaneEngine::UI::Slider>().GetWrapper();
    if (const OrvaneEngine::GameObjectRef part = find(kPercentPart))
        m_Percent = part.GetComponent<OrvaneEngine::UI::Text>().GetWrapper();
    if (const OrvaneEngine::GameObjectRef part = find(kStopPart))
        m_Stop = part.GetComponent<OrvaneEngine::UI::Button>().GetWrapper();
}

void AutoUpdateProcessWnd::Start()
{
    if (m_Stop != nullptr)
        m_Stop->get_onClick()->AddListener(::OrvaneAction<>::Bind<&AutoUpdateProcessWnd::onStop>(this));
}

void AutoUpdateProcessWnd::StartDownPackage(const std::string& path)
{
    PackageManager* packages = PackageManager::get_Instance();
    packages->InitDown();
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(true);
    m_PackagePath = path;
    if (m_Percent != nullptr)
        m_Percent->set_text(std::string());
    if (m_Progress != nullptr)
        m_Progress->set_value(0.0f);
    // One download at a time: a second start waits for the first worker.
    JoinWorker();
    // Reset between the join and the new thread. Earlier, the old worker could still write over
    // the zeros; without the reset, counts left equal by a finished download would make the next
    // frame install at once.
    m_Downloaded = 0;
    m_Total = 0;
    // The path is copied into the thread, which outlives this call; OnUpdate uses the copy in
    // m_PackagePath.
    m_Worker = std::thread([this, path] { DownAsset(path); });
}

// Runs on the worker thread, so it touches no interface parts and reports through showPercentage
// alone.
void AutoUpdateProcessWnd::DownAsset(std::string path)
{
    if (PackageManager* packages = PackageManager::InstanceIfExists())
        packages->DownPackage(path, [this](int64_t downloaded, int64_t total) { showPercentage(downloaded, total); });
}

void AutoUpdateProcessWnd::showPercentage(int64_t downloaded, int64_t total)
{
    // The total is stored first and OnUpdate loads it last, so a frame that sees a new downloaded
    // count also sees the total that came with it, or a later one.
    m_Total = total;
    m_Downloaded = downloaded;
}

void AutoUpdateProcessWnd::Deactivate()
{
    OrvaneEngine::MonoBehaviourRef(this).get_gameObject().SetActive(false);
}

void AutoUpdateProcessWnd::onStop()
{
    PackageManager* packages = PackageManager::InstanceIfExists();
    // Stopping a forced update quits the application instead of returning to it.
    if (packages != nullptr && packages->ForcedAppUpdate())
    {
        GUIBaseWindow::QuitApplication();
        return;
    }
    // The worker is told to stop but is not waited for here; the next start or the destructor
    // joins it.
    if (packages != nullptr)
        packages->onStop();
    Deactivate();
}

void AutoUpdateProcessWnd::OnUpdate()
{
    GUIBaseWindow::OnUpdate();
    const int64_t downloaded = m_Downloaded.load();
    const int64_t total = m_Total.load();
    // A count above 0 and no larger than the total means the total is above 0 too, so the division
    // below cannot be by zero. Before the first report both are 0 and the bar stays put.
    if (downloaded > 0 && downloaded <= total && m_Progress != nullptr)
    {
        const float fraction = static_cast<float>(downloaded) / static_cast<float>(total);
        if (fraction != m_Progress->get_value())
            m_Progress->set_value(fraction);
        // The counts, not the fraction: above 16 MB a float reads 1 while bytes are missing.
        if (downloaded == total)
        {
            // Hidden before the package is handed over, so that later frames do not find the
            // counts still equal and install again.
            Deactivate();
            PlatFormFunc::installApk(m_PackagePath);
            return;
        }
    }
    const PackageManager* packages = PackageManager::InstanceIfExists();
    const int32_t status = packages != nullptr ? packages->get_Status() : 0;
    if (status != 0)
    {
        // Only the time-out tells the player and closes the window. Other non-zero statuses are
        // logged, and the percent text stays as it was.
        if (status == PackageManager::kStatusTimeout)
        {
            ZQ::ADD_MSG(kTimeoutMessage);
            Deactivate();
        }
        LogModule::LogDebug("AutoUpdateProcessWnd: the download stopped with status {0}", status);
        return;
    }
    // Rounded down, so 0.567 shows as 56, and 100 appears only once the bar's value itself reads
    // 1.
    if (m_Percent != nullptr && m_Progress != nullptr)
        m_Percent->set_text(std::to_string(static_cast<int>(std::floor(m_Progress->get_value() * 100.0f))) +
                            kPercentSuffix);
}

// ---- Registration -----------------------------------------------------------------------

MonoClass* AutoUpdateWnd::Register(MonoImage* image)
{
    // The parent is looked up by name, so CommonDlgBehaviour has to be registered in this image
    // first.
    MonoClass* base = mono_class_from_name(image, "VqGUI.CommonDlg", "CommonDlgBehaviour");
    return ManagedClassBuilder(image, "VqGUI.CommonDlg", "AutoUpdateWnd")
        .Parent(base)
        .CppType<AutoUpdateWnd>()
        .Method<&AutoUpdateWnd::Awake>("Awake")
        .Method<&AutoUpdateWnd::BtnUpdate>("BtnUpdate")
        .Method<&AutoUpdateWnd::BtnIgnore>("BtnIgnore")
        .Method<&AutoUpdateWnd::BtnClose>("BtnClose");
}

MonoClass* AutoUpdateProcessWnd::Register(MonoImage* image)
{
    // This window derives from GUIBaseWindow directly, not from the common dialog base, and so
    // brings its own Deactivate.
    return ManagedClassBuilder(image, "VqGUI.CommonDlg", "AutoUpdateProcessWnd")
        .Parent(GUIBaseWindow::ClassIn(image))
        .CppType<AutoUpdateProcessWnd>()
        .Method<&AutoUpdateProcessWnd::Awake>("Awake")
        .Method<&AutoUpdateProcessWnd::Start>("Start")
        .Method<&AutoUpdateProcessWnd::onStop>("onStop");
}
} // namespace VqGUI::CommonDlg
