/*
 * Runs a short social session and draws its result. Start chains sign-in, score report and score
 * loading through callbacks, and the last of them fills m_Rows, which OnGUI reads on each call.
 * Until that callback has run the list is empty and no rows are drawn, so the drawing code needs
 * no loading state.
 */
#include "scripting-api/SampleSocialBoard.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/MethodBinding.h"
#include "scripting-api/Debug.h"
#include "scripting-api/GUI.h"
#include "scripting-api/GUISkin.h"
#include "scripting-api/ObjectRef.h"
#include "scripting-api/Rect.h"
#include "scripting-api/SocialPlatforms/LocalPlatform.h"
#include "scripting-api/SocialPlatforms/Social.h"
#include "scripting-api/Texture2D.h"

#include <algorithm>

namespace Samples
{
namespace
{
constexpr float kRowTop = 120.0f;
// Labels are 80 high, which leaves a gap of 10 between rows; the third row starts at 120 + 2 * 90
// = 300.
constexpr float kRowHeight = 90.0f;
} // namespace

void SampleSocialBoard::Start()
{
    using OrvaneEngine::Social;
    namespace SocialPlatforms = OrvaneEngine::SocialPlatforms;
    // The platform must be active before the next statement, since the local user is asked of
    // whichever platform is active.
    Social::set_Active(Scripting::New<SocialPlatforms::Local>());
    Social::get_localUser()->Authenticate(
        [this](bool signedIn)
        {
            // What happened, never who signed in or what they scored.
            OrvaneEngine::Debug::Log(signedIn ? "SampleSocialBoard: signed in" : "SampleSocialBoard: sign-in failed");
            if (!signedIn)
                return;
            // The outcome of the report is ignored, so the scores are requested even if the report
            // fails.
            Social::ReportScore(1000, SocialPlatforms::Local::kSampleLeaderboardID, [](bool) {});
            Social::LoadScores(SocialPlatforms::Local::kSampleLeaderboardID,
                               [this](const std::vector<SocialPlatforms::SocialRef<SocialPlatforms::IScore>>& scores)
                               {
                                   // Cleared first, so a second delivery would replace the rows
                                   // instead of adding to them.
                                   m_Rows.clear();
                                   for (const auto& score : scores)
                                       m_Rows.push_back({score->get_rank(), "#" + std::to_string(score->get_rank()) +
                                                                                "  " + score->get_formattedValue()});
                                   // Scores may arrive in another order than their rank; the
                                   // stable sort keeps those of equal rank in the order delivered.
                                   std::stable_sort(m_Rows.begin(), m_Rows.end(),
                                                    [](const Row& a, const Row& b) { return a.rank < b.rank; });
                                   OrvaneEngine::Debug::Log("SampleSocialBoard: loaded " +
                                                            std::to_string(m_Rows.size()) + " scores");
                               });
        });
}

void SampleSocialBoard::OnGUI()
{
    using OrvaneEngine::GUI;
    using OrvaneEngine::Rect;
    if (m_Style == nullptr)
    {
        // A copy, so the larger font stays with this script and does not alter the skin's shared
        // label style. It is made once, at the first OnGUI, and reused after that.
        m_Style = OrvaneEngine::GUIStyle::Copy(GUI::get_skin()->FindStyle("label"));
        m_Style->set_fontSize(48);
    }
    for (size_t i = 0; i < m_Rows.size(); ++i)
        GUI::Label(Rect(40, kRowTop + kRowHeight * static_cast<float>(i), 460, 80), m_Rows[i].text, m_Style.Get());
    const auto user = OrvaneEngine::Social::get_localUser();
    // The image is drawn only once the user is signed in and has one. It starts at x 540, clear of
    // the rows, which end at 40 + 460 = 500.
    if (user && user->get_authenticated() && user->get_image() != nullptr)
        GUI::DrawTexture(Rect(540, kRowTop, 160, 160),
                         OrvaneEngine::ObjectRef<OrvaneEngine::Texture>(user->get_image()));
}

MonoClass* RegisterSampleSocialBoard(MonoImage* image)
{
    MonoClass* monoBehaviour =
        mono_class_from_name(mono_orvane_image_loaded("OrvaneEngine.dll"), "OrvaneEngine", "MonoBehaviour");
    return ManagedClassBuilder(image, "Samples", "SampleSocialBoard")
        .Parent(monoBehaviour)
        .CppType<SampleSocialBoard>()
        .Method<&SampleSocialBoard::Start>("Start")
        .Method<&SampleSocialBoard::OnGUI>("OnGUI");
}
} // namespace Samples
