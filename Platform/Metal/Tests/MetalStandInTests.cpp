/*
 * Checks the CPU objects behind the Metal layer by building small resources, driving them through
 * a device or queue and comparing exact bytes, names or counts. Rendering tests follow one path:
 * make a texture, seed its storage, encode into a command buffer, commit, wait, then read the
 * bytes back. The wait matters because the queue carries out the work on its own thread. Each test
 * makes its own device, queue or bundle, so hooks set in one do not reach another.
 */
#include "Platform/Metal/MetalBundle.h"
#include "Platform/Metal/MetalCommandQueue.h"
#include "Platform/Metal/MetalObjects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

namespace
{
// The type follows the sample count because the device refuses a count other than 1 on a texture
// that is not multisampled. The result may be null.
std::shared_ptr<mtl::Texture> MakeTexture(mtl::Device& device, mtl::PixelFormat format, int w, int h, int samples = 1,
                                          int levels = 1)
{
    mtl::TextureDescriptor d;
    d.pixelFormat = format;
    d.width = w;
    d.height = h;
    d.sampleCount = samples;
    d.mipmapLevelCount = levels;
    d.textureType = samples > 1 ? mtl::TextureType::Type2DMultisample : mtl::TextureType::Type2D;
    return device.NewTexture(d);
}

// Encodes no draws, so what changes in the attachments comes from the load and store actions
// alone. It returns after the buffer completes, so the caller may read texture storage straight
// away.
void RunPass(mtl::CommandQueue& queue, const mtl::RenderPassDescriptor& pass)
{
    std::shared_ptr<mtl::CommandBuffer> buffer = queue.NewCommandBuffer();
    buffer->NewRenderCommandEncoder(pass)->EndEncoding();
    buffer->Commit();
    buffer->WaitUntilCompleted();
}
} // namespace

TEST(MetalStandIn, LibraryFunctionsAreTheDeclaredVertexAndFragmentNames)
{
    struct Case
    {
        const char* source;
        std::vector<std::string> names;
    };
    // The keyword must stand as a whole word outside comments and be followed by a "(". So
    // "vertex_data" declares nothing, "vertex Out;" has no parenthesis to end a name, and in the
    // third case only the text after the comment is scanned. Names come back in source order,
    // vertex and fragment mixed.
    const Case cases[] = {
        {"vertex VOut vprog(AppData in [[stage_in]]) { return o; }\n"
         "fragment half4 fshader(VOut i [[stage_in]]) { return h; }",
         {"vprog", "fshader"}},
        {"// vertex commented(\nfragment float4 xlatMtlMain(V v) {}", {"xlatMtlMain"}},
        {"/* fragment a( */ struct vertex_data { float x; };", {}},
        {"vertex", {}},
        {"vertex Out;", {}},
    };
    mtl::Device device;
    for (const Case& c : cases)
    {
        std::optional<mtl::Error> error;
        std::shared_ptr<mtl::Library> library = device.NewLibraryWithSource(c.source, error);
        ASSERT_TRUE(library);
        EXPECT_FALSE(error);
        EXPECT_EQ(library->FunctionNames(), c.names) << c.source;
    }
    std::optional<mtl::Error> error;
    // The keyword decides the type of each function, and a lookup of an undeclared name gives null
    // rather than an error.
    auto library = device.NewLibraryWithSource("vertex V v(A a) {}\nfragment F f(V v) {}", error);
    EXPECT_EQ(library->NewFunctionWithName("v")->Type(), mtl::FunctionType::Vertex);
    EXPECT_EQ(library->NewFunctionWithName("f")->Type(), mtl::FunctionType::Fragment);
    EXPECT_EQ(library->NewFunctionWithName("g"), nullptr);
}

TEST(MetalStandIn, CompileHooksFailOrWarn)
{
    mtl::Device device;
    const std::string source = "fragment F f(V v) {}";
    std::optional<mtl::Error> error;
    // With false the hook turns a valid source into a failure: null library, and both error
    // strings passed through unchanged.
    device.SetCompileError({"bad token", "line 1"}, false);
    EXPECT_EQ(device.NewLibraryWithSource(source, error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->localizedDescription, "bad token");
    EXPECT_EQ(error->localizedFailureReason, "line 1");
    // Setting the hook again replaces the earlier error. With true the source is still scanned, so
    // the library arrives with its functions next to the warning.
    device.SetCompileError({"unused variable", ""}, true);
    std::shared_ptr<mtl::Library> warned = device.NewLibraryWithSource(source, error);
    ASSERT_TRUE(warned);
    EXPECT_TRUE(error);
    EXPECT_NE(warned->NewFunctionWithName("f"), nullptr);
}

TEST(MetalStandIn, TextureRegionsOutsideAreRefused)
{
    mtl::Device device;
    // Level 0 is 4x2 texels and level 1 is half that, 2x1.
    auto texture = MakeTexture(device, mtl::PixelFormat::RGBA8Unorm, 4, 2, 1, 2);
    ASSERT_TRUE(texture);
    // Eight bytes make two RGBA8 texels, enough for the widest region in the table; the whole of
    // level 0 would need 4 * 2 * 4 = 32.
    const uint8_t pixels[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case
    {
        mtl::Region region;
        int level;
        bool ok;
    };
    // A region may touch the edge but not cross it: x 2 plus width 2 ends at 4 and fits, x 3 plus
    // width 2 ends at 5 and does not. Level 2 is one past the last, and depth 2 is too deep for a
    // 2D texture.
    const Case cases[] = {
        {{{2, 1, 0}, {2, 1, 1}}, 0, true},   {{{3, 1, 0}, {2, 1, 1}}, 0, false}, {{{0, 2, 0}, {1, 1, 1}}, 0, false},
        {{{-1, 0, 0}, {1, 1, 1}}, 0, false}, {{{0, 0, 0}, {2, 1, 1}}, 1, true},  {{{0, 0, 0}, {1, 1, 1}}, 2, false},
        {{{0, 0, 0}, {1, 1, 2}}, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(texture->ReplaceRegion(c.region, c.level, pixels, 0, sizeof(pixels)), c.ok)
            << c.region.origin.x << "," << c.region.origin.y << " level " << c.level;
    // The first case wrote these texels to level 0, and the other accepted case went to level 1,
    // so they must read back unchanged. A row pitch of 0 means packed rows.
    uint8_t out[8] = {};
    ASSERT_TRUE(texture->GetBytes(out, 0, {{2, 1, 0}, {2, 1, 1}}, 0));
    EXPECT_EQ(std::memcmp(out, pixels, 8), 0);
    EXPECT_FALSE(texture->GetBytes(out, 0, {{4, 0, 0}, {1, 1, 1}}, 0));
    // Short data is refused, not over-read.
    EXPECT_FALSE(texture->ReplaceRegion({{0, 0, 0}, {4, 2, 1}}, 0, pixels, 0, sizeof(pixels)));
}

TEST(MetalStandIn, BundleHoldsTheDescriptorClasses)
{
    mtl::Bundle bundle;
    // The count is exact, so a class added to or dropped from a fresh bundle has to be changed
    // here too.
    EXPECT_EQ(bundle.ClassCount(), 14u);
    auto sampler = mtl::NewObject<mtl::SamplerDescriptor>(bundle.ClassNamed("MTLSamplerDescriptor"));
    EXPECT_TRUE(sampler);
    // The wrong type for the class, and a removed class, make nothing.
    EXPECT_FALSE(mtl::NewObject<mtl::TextureDescriptor>(bundle.ClassNamed("MTLSamplerDescriptor")));
    // After removal the lookup gives null, and NewObject accepts that null class and makes
    // nothing.
    bundle.RemoveClass("MTLSamplerDescriptor");
    EXPECT_EQ(bundle.ClassNamed("MTLSamplerDescriptor"), nullptr);
    EXPECT_FALSE(mtl::NewObject<mtl::SamplerDescriptor>(bundle.ClassNamed("MTLSamplerDescriptor")));
}

TEST(MetalStandIn, LoadAndStoreActionsFillTheAttachments)
{
    mtl::Device device;
    mtl::CommandQueue queue;
    struct Case
    {
        mtl::LoadAction load;
        mtl::StoreAction store;
        uint8_t expected[4];
    };
    // The clear value 0.5 becomes 128, since 0.5 * 255 = 127.5 rounds up. DontCare on either side
    // leaves 0xCD in every byte, so neither the old contents nor the clear colour survives by
    // luck.
    const Case cases[] = {
        {mtl::LoadAction::Clear, mtl::StoreAction::Store, {255, 128, 0, 255}},
        {mtl::LoadAction::DontCare, mtl::StoreAction::Store, {0xCD, 0xCD, 0xCD, 0xCD}},
        {mtl::LoadAction::Load, mtl::StoreAction::Store, {9, 9, 9, 9}},
        {mtl::LoadAction::Clear, mtl::StoreAction::DontCare, {0xCD, 0xCD, 0xCD, 0xCD}},
    };
    for (const Case& c : cases)
    {
        auto texture = MakeTexture(device, mtl::PixelFormat::RGBA8Unorm, 2, 2);
        // The 9s differ from the clear colour and from 0xCD, so a Load that kept the old bytes can
        // be told from the other outcomes.
        std::fill(texture->Storage(0, 0).begin(), texture->Storage(0, 0).end(), 9);
        mtl::RenderPassDescriptor pass;
        pass.colorAttachments[0].texture = texture;
        pass.colorAttachments[0].loadAction = c.load;
        pass.colorAttachments[0].storeAction = c.store;
        pass.colorAttachments[0].clearColor = {1.0, 0.5, 0.0, 1.0};
        RunPass(queue, pass);
        uint8_t pixel[4];
        // Reads the last texel of the 2x2 level, which a fill that stopped early would miss.
        ASSERT_TRUE(texture->GetBytes(pixel, 0, {{1, 1, 0}, {1, 1, 1}}, 0));
        EXPECT_EQ(std::memcmp(pixel, c.expected, 4), 0) << int(c.load) << " " << int(c.store);
    }
}

TEST(MetalStandIn, ResolveTakesSampleZeroAndBlitsCopyAndMipmap)
{
    mtl::Device device;
    mtl::CommandQueue queue;
    // Two texels of four one-byte samples take eight bytes of storage, samples of a texel side by
    // side.
    auto multi = MakeTexture(device, mtl::PixelFormat::R8Unorm, 2, 1, 4);
    auto single = MakeTexture(device, mtl::PixelFormat::R8Unorm, 2, 1);
    ASSERT_TRUE(multi && single);
    // Texel 0 samples 10..13, texel 1 samples 20..23.
    multi->Storage(0, 0) = {10, 11, 12, 13, 20, 21, 22, 23};
    mtl::RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = multi;
    pass.colorAttachments[0].loadAction = mtl::LoadAction::Load;
    pass.colorAttachments[0].storeAction = mtl::StoreAction::MultisampleResolve;
    pass.colorAttachments[0].resolveTexture = single;
    RunPass(queue, pass);
    // Taking sample 0 gives 10 and 20; averaging the samples would give about 11 and 21 instead.
    EXPECT_EQ(single->Storage(0, 0), (std::vector<uint8_t>{10, 20}));

    auto mipped = MakeTexture(device, mtl::PixelFormat::R8Unorm, 2, 2, 1, 2);
    // The 2x2 level reduces to one texel, the mean (0 + 100 + 200 + 100) / 4 = 100.
    mipped->Storage(0, 0) = {0, 100, 200, 100};
    auto target = MakeTexture(device, mtl::PixelFormat::R8Unorm, 3, 1);
    std::shared_ptr<mtl::CommandBuffer> buffer = queue.NewCommandBuffer();
    mtl::BlitCommandEncoder* blit = buffer->NewBlitCommandEncoder();
    blit->GenerateMipmaps(mipped);
    // Copies both resolved texels to x 1 of the three-texel target, so its first byte stays 0.
    // This relies on the pass above having completed and filled the source.
    blit->CopyFromTexture({single, 0, 0, {0, 0, 0}, {2, 1, 1}, target, 0, 0, {1, 0, 0}});
    blit->EndEncoding();
    buffer->Commit();
    buffer->WaitUntilCompleted();
    EXPECT_EQ(mipped->Storage(1, 0), (std::vector<uint8_t>{100}));
    EXPECT_EQ(target->Storage(0, 0), (std::vector<uint8_t>{0, 10, 20}));
}

TEST(MetalStandInConcurrent, CompletionsRunOnTheQueueThreadInOrderAndCanBeHeld)
{
    mtl::CommandQueue queue;
    // Atomic because the handlers write these on the queue thread while the test reads them here.
    std::atomic<int> last{0};
    std::atomic<bool> inOrder{true};
    auto commit = [&](int frame)
    {
        std::shared_ptr<mtl::CommandBuffer> buffer = queue.NewCommandBuffer();
        // The frame number is captured by value, as the lambda that holds it returns before the
        // handler need run. The atomics are captured by reference and must outlive every handler,
        // which the last WaitIdle sees to.
        buffer->AddCompletedHandler(
            [&, frame](mtl::CommandBuffer&)
            {
                // Each handler expects the number before its own, so a skipped or swapped
                // completion clears the flag for good.
                if (last.load() != frame - 1)
                    inOrder = false;
                last.store(frame);
            });
        buffer->Commit();
        return buffer;
    };
    commit(1);
    queue.WaitIdle();
    EXPECT_EQ(last.load(), 1);
    queue.HoldCompletions(true);
    std::shared_ptr<mtl::CommandBuffer> second = commit(2);
    commit(3);
    second->WaitUntilCompleted(); // the work is done even while its handler waits
    // WaitIdle returns although two handlers are held back, and the value stays at 1. Waiting
    // during a hold therefore does not block.
    queue.WaitIdle();
    EXPECT_EQ(last.load(), 1);
    queue.HoldCompletions(false);
    // Once the hold is lifted, WaitIdle also covers the released handlers: 2 and then 3 have run
    // when it returns.
    queue.WaitIdle();
    EXPECT_EQ(last.load(), 3);
    EXPECT_TRUE(inOrder.load());
    EXPECT_EQ(queue.Committed().size(), 3u);
}

TEST(MetalStandIn, StatesKeepTheirDescriptors)
{
    mtl::Device device;
    mtl::DepthStencilDescriptor d;
    d.depthCompareFunction = mtl::CompareFunction::Less;
    d.label = "DepthState_#0";
    auto state = device.NewDepthStencilState(d);
    // Changing the caller's descriptor afterwards must not reach the state, which holds a copy.
    d.depthCompareFunction = mtl::CompareFunction::Never;
    EXPECT_EQ(state->descriptor.depthCompareFunction, mtl::CompareFunction::Less);
    EXPECT_EQ(state->label, "DepthState_#0");

    std::optional<mtl::Error> error;
    mtl::RenderPipelineDescriptor p;
    // A default descriptor has no vertex function; a fragment function is not required, as the
    // next successful call shows.
    EXPECT_EQ(device.NewRenderPipelineState(p, error), nullptr) << "no vertex function";
    EXPECT_TRUE(error);
    p.vertexFunction = std::make_shared<mtl::Function>("v", mtl::FunctionType::Vertex);
    EXPECT_NE(device.NewRenderPipelineState(p, error), nullptr);
    device.SetPipelineError(mtl::Error{"refused", "hook"});
    EXPECT_EQ(device.NewRenderPipelineState(p, error), nullptr);
    EXPECT_EQ(error->localizedDescription, "refused");
    // Three pipelines were requested but only the one that succeeded is recorded.
    EXPECT_EQ(device.Pipelines().size(), 1u);

    // Without a set of counts the query counts as absent; installing one makes it answer by
    // membership.
    EXPECT_FALSE(device.RespondsToSupportsTextureSampleCount());
    device.SetSupportedSampleCounts(std::set<int>{1, 4});
    EXPECT_TRUE(device.SupportsTextureSampleCount(4));
    EXPECT_FALSE(device.SupportsTextureSampleCount(2));
}
