// The two windows of the version check: the update window shows the notes of an application or
// resource update with buttons to update, ignore the version or close; the download window shows
// a package download that runs on a worker thread and opens the install link when it is done.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "Platform/ManagedRuntime/EnumeratorRoutine.h"
#include "game/AppLogic/GUIBaseWindow.h"
#include "game/VqGUI/CommonDlg/CommonDialogs.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace OrvaneEngine::UI
{
class Slider;
class Button;
} // namespace OrvaneEngine::UI

namespace VqGUI::CommonDlg
{
class AutoUpdateWnd : public CommonDlgBehaviour
{
public:
    // The notes are plain text: a long page is cut here (UTF-16 units, the text's own measure).
    static constexpr size_t kNotesLimit = 16000;
    static constexpr const char* kNotesPart = "Notes";
    static constexpr const char* kPackageExtension = ".pkg";

    ~AutoUpdateWnd() override;
    static AutoUpdateWnd* get_Instance();
    void Awake();
    void ShowMsg(const std::string& notesUrl, int kind);
    System::Collections::EnumeratorRoutine GetDocument(std::string url);
    // Downloaded notes into the text: rich text off, cut at the limit; a text that is no valid
    // UTF-8 shows nothing.
    void SetNotes(const std::string& notes);
    std::string NotesText() const;
    int Kind() const { return m_Kind; }
    void Close();
    void BtnUpdate();
    void ShowMessage();
    void OnDown(EnumCommonDlgResult result);
    void BtnIgnore();
    void BtnClose();
    static std::string GetFilePath();
    // The notes as the window shows them (also for the fuzz target).
    static std::string NotesShown(const std::string& notes);

    static MonoClass* Register(MonoImage* image);

private:
    void OfferResourcesOrClose();
    OrvaneEngine::UI::Text* m_Notes = nullptr;
    int m_Kind = 0;
};

class AutoUpdateProcessWnd : public GUIBaseWindow
{
public:
    static constexpr const char* kProgressPart = "Progress";
    static constexpr const char* kPercentPart = "Percent";
    static constexpr const char* kStopPart = "BtnStop";
    static constexpr const char* kPercentSuffix = "%";
    static constexpr const char* kTimeoutMessage = "The download timed out.";

    // The worker is joined here: a download outliving its window would write into freed counts.
    ~AutoUpdateProcessWnd() override;
    void Awake();
    void Start();
    void StartDownPackage(const std::string& path);
    void DownAsset(std::string path);
    void showPercentage(int64_t downloaded, int64_t total);
    void onStop();
    void OnUpdate() override;
    int64_t TotalBytes() const { return m_Total.load(); }
    int64_t DownloadedBytes() const { return m_Downloaded.load(); }
    // Waits for the worker (tests; the destructor does the same).
    void JoinWorker();

    static MonoClass* Register(MonoImage* image);

private:
    void Deactivate();
    OrvaneEngine::UI::Slider* m_Progress = nullptr;
    OrvaneEngine::UI::Text* m_Percent = nullptr;
    OrvaneEngine::UI::Button* m_Stop = nullptr;
    std::string m_PackagePath;
    std::atomic<int64_t> m_Total{0};
    std::atomic<int64_t> m_Downloaded{0};
    std::thread m_Worker;
};
} // namespace VqGUI::CommonDlg
