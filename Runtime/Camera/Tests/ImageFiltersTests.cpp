// A camera's image-filter chain on the recording device: filters run in component order, a
// forced final stage without filters copies once, a chain through HDR that turns to low range
// half way hands out and takes back its temporaries in order, and the last filter draws into
// the final target with the scene's depth.
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/GfxDevice/RenderSurfaceBase.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/Testing/ContentShaders.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Follows the filter chain by what each filter is handed, not by pixels: the filters here are
// stubs that append a FilterCall to s_Calls. Tests add filters to an ImageFilters, call Prepare to
// take the scene's target, then DoRender to run the chain, and afterwards compare the recorded
// sources, destinations and counts. Filters are plain functions, so the list is shared by the
// whole file; SetUp empties it, and a test that runs several chains has to empty it in between.
// The fixture switches on the render-texture caps the chain needs and puts the old ones back.
struct FilterCall
{
    int filter = 0;
    RenderTexture* source = nullptr;
    RenderTexture* destination = nullptr;
    // Keeps this value when the destination is null, so it means something only for a filter that
    // writes a texture.
    RenderTextureFormat destinationFormat = kRTFormatARGB32;
    // Temporaries handed out at the moment of the call, the filter's own source and destination
    // included when they are temporaries.
    size_t taken = 0;
    // Filled in by DrawingFilter alone; for the other stubs it stays false.
    bool sharesSourceDepth = false;
};

std::vector<FilterCall> s_Calls;

// Filter N records what it was handed.
template<int N>
void RecordFilter(Orvane::Component*, RenderTexture* source, RenderTexture* destination)
{
    // The format and the count are read during the call, because temporaries go back to the buffer
    // manager while the chain is still running. The two pointers are later just compared, not
    // followed.
    FilterCall call;
    call.filter = N;
    call.source = source;
    call.destination = destination;
    if (destination != nullptr)
        call.destinationFormat = destination->GetColorFormat();
    call.taken = GetRenderBufferManager().GetTakenCount();
    s_Calls.push_back(call);
}

// Draws as a blit does: makes its destination current, then looks at the depth it tests against.
void DrawingFilter(Orvane::Component* component, RenderTexture* source, RenderTexture* destination)
{
    RecordFilter<0>(component, source, destination);
    // The active depth surface is that of the current target, so the destination has to be made
    // current before the comparison. The call recorded one line earlier is the last in the list,
    // and the answer is added to it.
    ImageFilters::SetCurrentRenderTarget(destination, 0, -1);
    s_Calls.back().sharesSourceDepth =
        source != nullptr && GetGfxDevice().GetActiveRenderDepthSurface() == source->GetDepthSurface();
}

ImageFilters::ImageFilter Filter(ImageFilters::RenderFunc function, bool toLDR = false,
                                 Orvane::Component* component = nullptr)
{
    ImageFilters::ImageFilter filter;
    filter.component = component;
    filter.renderFunc = function;
    filter.transformsToLDR = toLDR;
    return filter;
}

// The camera tests' own classes do not include Material, which the blit test creates.
void RegisterImageFiltersTestClasses()
{
    RegisterCameraTestClasses();
    RegisterClass_Material();
}

class ImageFiltersTest : public CameraTest
{
protected:
    Registration ClassRegistration() const override { return &RegisterImageFiltersTestClasses; }
    void SetUp() override
    {
        CameraTest::SetUp();
        s_Calls.clear();
        GraphicsCaps& caps = GetGraphicsCaps();
        // A full copy taken before the first change, so TearDown can restore everything at once,
        // including what a test changes itself.
        m_SavedCaps = caps;
        caps.hasRenderToTexture = true;
        // The targets here are 768 high, which is not a power of two. One test sets this back to 0
        // to see the chain refuse.
        caps.npotRT = 1;
        caps.maxRenderTextureSize = 4096;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        RenderTextureMap::Initialize();
        RenderBufferManager::InitRenderBufferManager();
        m_Camera = &MakeCamera();
        GetRenderManager().SetCurrentCamera(m_Camera);
    }
    // Undoes SetUp roughly backwards. The active target is reset before textures are destroyed,
    // the current camera is cleared before the base fixture ends, and the buffers go before the
    // map of render textures.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        for (RenderTexture* texture : m_Targets)
            DestroySingleObject(texture);
        GetRenderManager().SetCurrentCamera(nullptr);
        GetRenderBufferManager().Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
        RenderTextureMap::Cleanup();
        GetGraphicsCaps() = m_SavedCaps;
        CameraTest::TearDown();
    }
    // The size and the depth format are set before AwakeFromLoad, so that it finds them in place.
    // The fixture keeps the texture and destroys it in TearDown; a test must not do so itself.
    RenderTexture* MakeTarget(int width, int height)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDepthFormat(kDepthFormat24);
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Targets.push_back(texture);
        return texture;
    }

    ImageFilters m_Filters;
    Camera* m_Camera = nullptr;
    std::vector<RenderTexture*> m_Targets;
    GraphicsCaps m_SavedCaps;
};
} // namespace

TEST_F(ImageFiltersTest, FiltersRunInComponentOrderWhateverTheOrderTheyAreAddedIn)
{
    Orvane::GameObject& go = CreateGameObject("filters", "Transform", "CameraMessageProbe", "Camera", nullptr);
    ASSERT_EQ(go.GetComponentCount(), 3);
    // Index 0 is the transform, so the probe at 1 comes before the camera at 2.
    Orvane::Component* first = go.GetComponentPtrAtIndex(1);
    Orvane::Component* second = go.GetComponentPtrAtIndex(2);
    auto on = [](Orvane::Component* component, ImageFilters::RenderFunc function)
    { return Filter(function, false, component); };
    const ImageFilters::RenderFunc a = &RecordFilter<1>, b = &RecordFilter<2>;
    // Added as second, first, second, none; sorted by position this becomes none (-1), first (1),
    // second (2), second (2). The two at position 2 keep the order in which they were added, which
    // is why b comes after a.
    m_Filters.AddImageFilter(on(second, a));
    m_Filters.AddImageFilter(on(first, a));
    m_Filters.AddImageFilter(on(second, b));  // the same position again: after the earlier one
    m_Filters.AddImageFilter(on(nullptr, a)); // no game object: position -1, in front
    ImageFilters::ImageFilter opaque = on(first, b);
    // This flag sends the filter to the other list, so it must not turn up among the final ones.
    opaque.afterOpaque = true;
    m_Filters.AddImageFilter(opaque);

    const std::vector<ImageFilters::ImageFilter> expected = {on(nullptr, a), on(first, a), on(second, a),
                                                             on(second, b)};
    EXPECT_EQ(m_Filters.GetFinalFilters(), expected);
    EXPECT_EQ(m_Filters.GetAfterOpaqueFilters(), std::vector<ImageFilters::ImageFilter>{opaque});

    // Removal takes every equal filter out of both lists.
    m_Filters.AddImageFilter(on(first, b));
    // The filter passed here lacks the afterOpaque flag, yet the flagged one disappears as well:
    // the flag does not count when filters are matched for removal.
    m_Filters.RemoveImageFilter(on(first, b));
    EXPECT_TRUE(m_Filters.GetAfterOpaqueFilters().empty());
    EXPECT_EQ(m_Filters.GetFinalFilters(), expected);
}

TEST_F(ImageFiltersTest, AForcedFinalStageWithoutFiltersCopiesOnceAndAnUnforcedOneDrawsNothing)
{
    // The same m_Filters serves both turns, forced first, so the second also shows that nothing of
    // the forced stage is kept: the final target is null again.
    for (const bool force : {true, false})
    {
        m_Filters.Prepare(force, false, 1);
        EXPECT_EQ(m_Filters.GetTargetBeforeOpaque() != nullptr, force) << force;
        RenderTexture* destination = MakeTarget(1024, 768);
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        CapturedLog log; // no copy shader is loaded here: each copy says so
        m_Filters.DoRender(destination, force, false, false, false);
        // The logged error stands in for the copy: one message means one blit was tried.
        EXPECT_EQ(log.Count("Unable to use Blit. Shader is not yet initialized!"), force ? 1u : 0u) << force;
        EXPECT_EQ(m_Filters.GetTargetFinal(), force ? destination : nullptr) << force;
        EXPECT_EQ(m_Filters.GetTargetBeforeOpaque(), nullptr) << force;
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u) << force;
    }
}

TEST_F(ImageFiltersTest, AChainThatTurnsToLowRangeTakesAndReturnsItsTemporariesInOrder)
{
    m_Filters.AddImageFilter(Filter(&RecordFilter<1>));
    // The filter in the middle is the one that turns to low range, so the chain has a high-range
    // step before it and a low-range one after it.
    m_Filters.AddImageFilter(Filter(&RecordFilter<2>, true));
    m_Filters.AddImageFilter(Filter(&RecordFilter<3>));
    m_Filters.Prepare(false, true, 1);
    RenderTexture* prepared = m_Filters.GetTargetBeforeOpaque();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(prepared->GetColorFormat(), GetGfxDevice().GetDefaultHDRRTFormat());
    EXPECT_EQ(prepared->GetDepthFormat(), kDepthFormat24);
    // The start of the count followed below: 2 after Prepare; 3 in the first filter, with its
    // destination; 3 in the second, as the scene's texture goes back and the low-range one comes
    // out; 2 in the third, once the second's source is back; 0 at the end.
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 2u);

    m_Filters.DoRender(nullptr, false, false, false, true);
    ASSERT_EQ(s_Calls.size(), 3u);
    EXPECT_EQ(s_Calls[0].filter, 1);
    EXPECT_EQ(s_Calls[1].filter, 2);
    EXPECT_EQ(s_Calls[2].filter, 3);
    const RenderTextureFormat hdr = GetGfxDevice().GetDefaultHDRRTFormat();
    const RenderTextureFormat ldr = GetGfxDevice().GetDefaultRTFormat();
    // The first reads the scene and writes a high-range temporary.
    EXPECT_EQ(s_Calls[0].source, prepared);
    ASSERT_NE(s_Calls[0].destination, nullptr);
    EXPECT_EQ(s_Calls[0].destinationFormat, hdr);
    EXPECT_EQ(s_Calls[0].taken, 3u);
    // The second reads it and writes a new low-range one in place of the scene's texture.
    EXPECT_EQ(s_Calls[1].source, s_Calls[0].destination);
    ASSERT_NE(s_Calls[1].destination, nullptr);
    EXPECT_EQ(s_Calls[1].destinationFormat, ldr);
    EXPECT_NE(s_Calls[1].destination, prepared);
    EXPECT_EQ(s_Calls[1].taken, 3u);
    // Its high-range source went back right after it; the last writes the screen.
    EXPECT_EQ(s_Calls[2].source, s_Calls[1].destination);
    EXPECT_EQ(s_Calls[2].destination, nullptr);
    EXPECT_EQ(s_Calls[2].taken, 2u);
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_EQ(m_Filters.GetTargetAfterOpaque(false, false), nullptr);
}

// A depth surface is shared just when the sizes match: the prepared target fits 1024 by 768, while
// the 512 by 384 destination keeps to a depth of its own.
TEST_F(ImageFiltersTest, TheLastFilterDrawsIntoAFinalTargetOfTheSourcesSizeWithTheScenesDepth)
{
    struct Case
    {
        int width, height;
        bool sharesDepth;
    };
    for (const Case c : {Case{1024, 768, true}, Case{512, 384, false}})
    {
        // DrawingFilter appends, so without this the second case would find two calls.
        s_Calls.clear();
        ImageFilters filters;
        filters.AddImageFilter(Filter(&DrawingFilter));
        filters.Prepare(false, false, 1);
        RenderTexture* destination = MakeTarget(c.width, c.height);
        filters.DoRender(destination, false, false, false, false);
        ASSERT_EQ(s_Calls.size(), 1u) << c.width;
        EXPECT_EQ(s_Calls[0].destination, destination);
        EXPECT_EQ(s_Calls[0].sharesSourceDepth, c.sharesDepth) << c.width;
        EXPECT_EQ(filters.GetTargetFinal(), destination);
    }
}

// Two calls to Prepare may log one message at most. None is accepted too, since a message given
// once may have come out before this capture began. The filter must not run even though DoRender
// is called.
TEST_F(ImageFiltersTest, WithoutRenderTextureSupportNothingIsPreparedAndTheErrorIsLoggedOnce)
{
    GetGraphicsCaps().npotRT = 0;
    m_Filters.AddImageFilter(Filter(&RecordFilter<1>));
    CapturedLog log;
    m_Filters.Prepare(false, false, 1);
    m_Filters.Prepare(false, false, 1);
    m_Filters.DoRender(nullptr, false, false, false, false);
    EXPECT_LE(log.Count("can't use image filters (npot-RT are not supported or RT are disabled completely)"), 1u);
    EXPECT_EQ(m_Filters.GetTargetBeforeOpaque(), nullptr);
    EXPECT_TRUE(s_Calls.empty());
}

TEST_F(ImageFiltersTest, ABlitWithAPassTheMaterialLacksDrawsNothingAndSaysWhich)
{
    ContentShadersForTests::InitializeRegistries();
    std::string error;
    Shader* shader = ContentShadersForTests::LoadContentShader("Internal-BlitCopy", &error);
    ASSERT_NE(shader, nullptr) << error;
    Orvane::Material* material = Orvane::Material::CreateMaterial(*shader, 61);
    // The expected message below spells out npasses=1, so the shader must have exactly one pass.
    ASSERT_EQ(material->GetPassCount(), 1);
    RenderTexture* destination = MakeTarget(64, 64);
    struct Case
    {
        int pass;
        bool refused;
    };
    // With one pass, 0 is the only real index and -1 is also accepted. 3 is past the end and -2
    // lies below the special value, so both are refused.
    for (const Case c : {Case{3, true}, Case{-2, true}, Case{0, false}, Case{-1, false}})
    {
        // A new capture for each case, so a message from an earlier one cannot be counted.
        CapturedLog log;
        ImageFilters::Blit(destination, destination, material, c.pass, true, -1, Vector2f(1.0f, 1.0f),
                           Vector2f(0.0f, 0.0f));
        const std::string expected = "Invalid pass number (" + std::to_string(c.pass) +
                                     ") for Graphics.Blit. Material=" + material->GetName() + ", npasses=1";
        EXPECT_EQ(log.Contains(expected), c.refused) << c.pass << ": " << log.Text();
    }
}
