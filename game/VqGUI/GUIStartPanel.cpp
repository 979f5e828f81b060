/*
 * Turns the update's step, result and byte counters into a bar and a status text.
 * GUIStartPanel::Update reads them from ResManager each frame and passes them to
 * StartPanelProgress, which picks a target, moves the bar towards it and flags text changes. The
 * behaviour then copies text and bar to the UI parts, and hides the loading object on the frame
 * the progress first counts as loaded.
 */
#include "game/VqGUI/GUIStartPanel.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "game/AppLogic/ScreenParts.h"
#include "game/Global/LogModule.h"
#include "game/Global/ResManager.h"
#include "scripting-api/MonoBehaviourRef.h"
#include "scripting-api/OrvaneString.h"
#include "scripting-api/RectTransformRef.h"
#include "scripting-api/UI/Slider.h"
#include "scripting-api/UI/Text.h"

#include <algorithm>
#include <cmath>

namespace VqGUI
{
namespace
{
constexpr int kCopyStep = 1;
constexpr int kDownloadStep = 5;
constexpr int kFinishedStep = 7;
constexpr int kReady = 1;
constexpr int kOutdated = 14;

// Counters as fractions; a total of about nothing gives 0.
float Fraction(int64_t done, int64_t total)
{
    if (std::fabs(static_cast<double>(total)) < 0.5)
        return 0.0f;
    return static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}
} // namespace

void StartPanelProgress::SetText(const std::string& text)
{
    // The copy and download steps set their text each frame; this test keeps an unchanged text
    // from causing a new label layout.
    if (text == m_Text)
        return;
    m_Text = text;
    m_TextChanged = true;
}

// Runs once when the step changes, so result is read at that moment; a result that changes later
// within the same step is not noticed.
void StartPanelProgress::EnterStep(int step, int result)
{
    switch (step)
    {
    case 2:
        m_Target = 0.0f;
        SetText(m_Texts->checking);
        break;
    case 3:
        m_Target = 0.1f;
        SetText(m_Texts->fetching);
        break;
    case 4:
        m_Target = 0.2f;
        SetText(m_Texts->comparing);
        break;
    // Sets neither target nor text, because Update works both out from the counters on each frame
    // of this step.
    case kDownloadStep:
        LogModule::Info("GUIStartPanel: {0}", m_Texts->downloadLog);
        break;
    case 6:
        m_Target = 0.95f;
        SetText(m_Texts->loaded);
        break;
    case kFinishedStep:
        m_Target = 1.0f;
        // Success is assumed and taken back below for any result but kReady. The target stays 1
        // either way, so after a failure the bar still fills but Loaded stays false.
        m_Succeeded = true;
        if (result == kReady)
            break;
        m_Succeeded = false;
        if (result == kOutdated)
            SetText(m_Texts->outdated);
        else
            SetText(m_Texts->failurePrefix +
                    (result >= 2 && result <= 13 ? m_Texts->failures[static_cast<size_t>(result - 2)] : std::string()));
        break;
    default:
        break;
    }
    m_LastStep = step;
}

void StartPanelProgress::Update(int step, int result, int64_t done, int64_t total)
{
    if (step != m_LastStep)
        EnterStep(step, result);
    if (m_LastStep == kCopyStep)
    {
        m_Target = Fraction(done, total);
        SetText(m_Texts->copying);
        // Starts the bar over for the steps that follow. The advance below still runs, so a
        // finished copy leaves it at 0.03, where it waits until a later target is higher.
        if (m_Target >= 1.0f)
            m_Bar = 0.0f;
    }
    else if (m_LastStep == kDownloadStep)
    {
        // The download covers 0.2 to 0.7 of the bar: 500 of 1000 bytes gives 0.2 + 0.5 * 0.5 =
        // 0.45, and a zero total holds it at 0.2.
        m_Target = std::fabs(static_cast<double>(total)) < 0.5 ? 0.2f : 0.2f + 0.5f * Fraction(done, total);
        // Rounds down but shows at least 1, so 500 bytes read as 1 KB, and so does an unknown
        // total of 0.
        const int64_t doneKb = std::max<int64_t>(done / 1024, 1);
        const int64_t totalKb = std::max<int64_t>(total / 1024, 1);
        try
        {
            SetText(OrvaneEngine::OrvaneString::Format(m_Texts->downloading, doneKb, totalKb));
        }
        catch (...)
        {
            // The template can be changed on the component; one that fails to format is shown raw
            // instead of stopping the update.
            SetText(m_Texts->downloading);
        }
    }
    // A NaN target never moves the bar.
    const float d = m_Target - m_Bar;
    // From 0.5 towards 0.95 the bar gains 0.03; from 0.94 it gains the remaining 0.01, so it does
    // not overshoot.
    if (d > 0.0f)
        m_Bar += d < kProgressStep ? d : kProgressStep;
    if (m_Bar >= 1.0f && m_Succeeded)
        m_Loaded = true;
}

// ---- The behaviour ---------------------------------------------------------------------------

void GUIStartPanel::Awake()
{
    SetLoaded(false);
    m_Progress.SetBar(0.0f);
    ApplyBar();
}

void GUIStartPanel::SetLoaded(bool loaded)
{
    AppLogic::ScreenParts(this).Show("Loading", !loaded);
}

void GUIStartPanel::SetProgressText(const std::string& text)
{
    OrvaneEngine::UI::Text* label = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Text>("Status");
    if (label == nullptr)
        return;
    const ResManager* resources = ResManager::InstanceIfExists();
    // During the package copy the copying text wins over whatever the caller passed.
    const bool copying = resources != nullptr && resources->get_CurUpdateStep() == ResManager::UpdateStep::CopyPackage;
    label->set_text(copying ? texts.copying : text);
    const OrvaneEngine::RectTransformRef rect =
        OrvaneEngine::RectTransformRef::From(OrvaneEngine::MonoBehaviourRef(label).get_transform());
    if (!rect)
        return;
    OrvaneEngine::Vector2 size = rect.get_sizeDelta();
    // The width follows the new text, so it is measured after set_text; the height is kept.
    size.x = label->get_preferredWidth();
    rect.set_sizeDelta(size);
}

void GUIStartPanel::ApplyBar()
{
    if (OrvaneEngine::UI::Slider* bar = AppLogic::ScreenParts(this).Get<OrvaneEngine::UI::Slider>("Progress"))
        bar->set_value(m_Progress.Bar());
}

void GUIStartPanel::Update()
{
    const ResManager* resources = ResManager::InstanceIfExists();
    // Without a resource manager the panel stays as Awake left it: loading object shown, bar at 0.
    if (resources == nullptr)
        return;
    // Remembered before the update so that the loading object is hidden once, on the change, and
    // not again on later frames.
    const bool wasLoaded = m_Progress.Loaded();
    m_Progress.Update(static_cast<int>(resources->get_CurUpdateStep()),
                      static_cast<int>(resources->get_CurUpdateResult()), resources->DownloadedBytes(),
                      resources->TotalBytes());
    if (m_Progress.TakeTextChanged())
        SetProgressText(m_Progress.Text());
    ApplyBar();
    if (m_Progress.Loaded() && !wasLoaded)
        SetLoaded(true);
}

MonoClass* GUIStartPanel::Register(MonoImage* image)
{
    return ManagedClassBuilder(image, "", "GUIStartPanel")
        .Parent(mono_orvane_class_for_cpp_type(typeid(OrvaneEngine::MonoBehaviour)))
        .CppType<GUIStartPanel>()
        .Method<&GUIStartPanel::Awake>("Awake")
        .Method<&GUIStartPanel::Update>("Update");
}
} // namespace VqGUI
