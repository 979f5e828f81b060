#pragma once
// SampleSocialBoard: the game script of the social sample. Start makes the in-memory social
// platform the active one, signs its local user in, reports a score of 1000 to the sample
// leaderboard and loads that board; OnGUI draws the loaded scores by rank, each with its rank
// and value, and the local user's image beside them.
#include "Platform/ManagedRuntime/EngineAssembly.h"
#include "scripting-api/GUIStyle.h"

#include <string>
#include <vector>

namespace Samples
{
struct SampleSocialBoard : OrvaneEngine::MonoBehaviour
{
    void Start();
    void OnGUI();

    struct Row
    {
        int32_t rank;
        std::string text;
    };
    std::vector<Row> m_Rows;
    ScriptRef<OrvaneEngine::GUIStyle> m_Style;
};

// The class "Samples.SampleSocialBoard" in the given assembly image, with Start and OnGUI.
MonoClass* RegisterSampleSocialBoard(MonoImage* image);
} // namespace Samples
