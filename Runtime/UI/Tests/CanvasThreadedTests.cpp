#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/UI/Tests/UITestFixture.h"

using namespace UITesting;
using UI::Canvas;

using CanvasThreadedTest = UITest;

// Generations of several canvases run on worker threads while the main thread changes
// renderers between frames; each change waits for its canvas's generation first.
TEST_F(CanvasThreadedTest, GenerationOverSeveralCanvasesWithSyncsBetweenFrames)
{
    CreateJobSystem(3);
    Orvane::Material* material = MakeMaterial();
    std::vector<Canvas*> canvases;
    std::vector<UI::CanvasRenderer*> renderers;
    for (int c = 0; c < 4; ++c)
    {
        Canvas& canvas = MakeCanvas("canvas");
        canvases.push_back(&canvas);
        for (int r = 0; r < 40; ++r)
        {
            const float x = static_cast<float>(r * 7 % 300);
            renderers.push_back(&MakeRenderer("r", &TransformOf(canvas), MakeQuadMesh(x, 0, x + 20, 20), material));
        }
    }
    UI::CanvasManager& manager = UI::GetCanvasManager();
    for (int frame = 0; frame < 12; ++frame)
    {
        manager.WillRenderCanvases(); // schedules; the jobs run while the main thread goes on
        for (size_t i = frame % 3; i < renderers.size(); i += 3)
            renderers[i]->SetColor(ColorRGBAf(1, 1, 1, frame % 2 == 0 ? 0.5f : 1.0f));
        if (frame % 4 == 3)
            manager.RenderOverlays(0);
        if (frame == 6)
        {
            // Destroying a renderer while its canvas generates waits for that generation.
            DestroyObjectHighLevel(&renderers.back()->GetGameObject());
            renderers.pop_back();
        }
    }
    for (Canvas* canvas : canvases)
        UI::WaitOnBatchGeneration(canvas->GetBatches());
    for (Canvas* canvas : canvases)
        EXPECT_FALSE(canvas->GetBatches().batches.empty());
    DestroyJobSystem();
}
