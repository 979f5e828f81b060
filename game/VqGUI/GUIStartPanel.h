// The panel of the start-up update: the resource manager's steps and result become a bar that
// fills at most 0.03 a frame and never runs back (but for the end of the package copy), and a
// status text; the loading object hides once the update succeeded and the bar is full.
#pragma once

#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/ObjectRef.h"

#include <array>
#include <cstdint>
#include <string>

struct MonoImage;
struct MonoClass;

namespace OrvaneEngine::UI
{
class Slider;
class Text;
} // namespace OrvaneEngine::UI

namespace VqGUI
{
// The panel's texts, as the component sets them.
struct StartPanelTexts
{
    std::string copying = "Preparing the game files";
    std::string checking = "Checking the version";
    std::string fetching = "Fetching the file list";
    std::string comparing = "Comparing the files";
    std::string downloadLog = "Downloading the updated files";
    std::string loaded = "Loading";
    std::string failurePrefix = "The update failed: ";
    std::string outdated = "A newer version of the application is needed.";
    // {0} and {1}: the kibibytes done and in all.
    std::string downloading = "Downloading {0} KB / {1} KB";
    // Results 2 to 13.
    std::array<std::string, 12> failures = {"no version information",
                                            "unreadable version information",
                                            "no manifest",
                                            "no file list",
                                            "the package manifest failed",
                                            "a package file failed",
                                            "the manifest download failed",
                                            "the file list download failed",
                                            "a file failed",
                                            "",
                                            "",
                                            "the file lists do not match"};
};

// One frame of the panel: what it reads and what it decides.
class StartPanelProgress
{
public:
    static constexpr float kProgressStep = 0.03f;

    explicit StartPanelProgress(const StartPanelTexts* texts) : m_Texts(texts) {}
    // step and result as the resource manager numbers them; done and total its two counters.
    void Update(int step, int result, int64_t done, int64_t total);

    float Bar() const { return m_Bar; }
    void SetBar(float bar) { m_Bar = bar; }
    float TargetProgress() const { return m_Target; }
    void SetNextProgress(float target) { m_Target = target; }
    bool UpdateSucceeded() const { return m_Succeeded; }
    int LastStep() const { return m_LastStep; }
    const std::string& Text() const { return m_Text; }
    // Whether the text changed since the last call.
    bool TakeTextChanged()
    {
        const bool changed = m_TextChanged;
        m_TextChanged = false;
        return changed;
    }
    bool Loaded() const { return m_Loaded; }

private:
    void EnterStep(int step, int result);
    void SetText(const std::string& text);

    const StartPanelTexts* m_Texts;
    float m_Target = 0.0f;
    float m_Bar = 0.0f;
    bool m_Succeeded = false;
    bool m_Loaded = false;
    int m_LastStep = 0;
    std::string m_Text;
    bool m_TextChanged = false;
};

class GUIStartPanel : public OrvaneEngine::MonoBehaviour
{
public:
    void Awake();
    void Update();
    // The loading object shows exactly while not loaded.
    void SetLoaded(bool loaded);
    void SetNextProgress(float progress) { m_Progress.SetNextProgress(progress); }
    void SetProgressText(const std::string& text);

    const StartPanelProgress& Progress() const { return m_Progress; }
    StartPanelTexts texts;

    static MonoClass* Register(MonoImage* image);

private:
    void ApplyBar();

    StartPanelProgress m_Progress{&texts};
};
} // namespace VqGUI
