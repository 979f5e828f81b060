/*
 * Checks when the Metal backend opens a render pass, which load and store actions it gets, and
 * what closing it adds to the command buffer. Setting targets opens nothing; a clear or
 * PrepareRenderTargetIfNeeded then opens the encoder, whose pass descriptor the tests read back.
 * FinishCurrentRenderTarget closes it, generates mipmaps where the surface asks for them and
 * returns to the back buffer. The final blit works apart from this path and opens and ends an
 * encoder of its own.
 */
#include "Runtime/GfxDevice/metal/BlitFramebufferMetal.h"
#include "Runtime/GfxDevice/metal/Tests/MetalDrawFixture.h"
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

class MetalPasses : public MetalDrawFixture
{
protected:
    void SetUp() override
    {
        MetalDrawFixture::SetUp();
        // The hook replaces real quad drawing, so a clear inside an open pass raises the counter
        // and draws nothing. The counter is static so that the lambda reaches it without a
        // capture, and it must restart at zero because the tests share it.
        s_QuadClears = 0;
        metal::g_ClearByDrawingQuad = [](uint32_t, const ColorRGBAf&, float, int) { ++s_QuadClears; };
    }
    RenderSurfaceBase* MakeColor(int samples, uint32_t flags = 0, TextureDimension dimension = kTexDim2D,
                                 RenderTextureFormat format = kRTFormatARGB32)
    {
        RenderSurfaceBase* s =
            device->CreateRenderColorSurface(device->CreateTextureID(), 4, 4, samples, 1, dimension, format, flags);
        surfaces.push_back(s);
        return s;
    }
    RenderSurfaceBase* MakeDepth(int samples, DepthBufferFormat format = kDepthFormat24)
    {
        RenderSurfaceBase* s = device->CreateRenderDepthSurface(TextureID(), 4, 4, samples, kTexDim2D, format, 0);
        surfaces.push_back(s);
        return s;
    }
    void TearDown() override
    {
        // The current target may still name these surfaces, so it is finished first. The loop
        // needs the device and therefore runs before the base TearDown.
        metal::FinishCurrentRenderTarget();
        for (RenderSurfaceBase*& s : surfaces)
            device->DestroyRenderSurface(s);
        MetalDrawFixture::TearDown();
    }
    static GfxRenderTargetSetup Setup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        // Fields not set here keep their defaults; a test that needs a store action or a cube face
        // sets it on the returned copy.
        GfxRenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        setup.depth = depth;
        return setup;
    }
    static inline int s_QuadClears = 0;
    std::vector<RenderSurfaceBase*> surfaces;
};

TEST_F(MetalPasses, AClearRightAfterATargetChangeBecomesTheLoadAction)
{
    RenderSurfaceBase* color = MakeColor(1);
    device->SetRenderTargets(Setup(color, MakeDepth(1)));
    EXPECT_EQ(Encoder(), nullptr) << "setting a target begins no pass";
    // No pass is open yet, so the three clear values go into the descriptor of the pass this call
    // opens, without a draw. 0.25 is exact in binary, so it can be compared for equality below.
    device->Clear(kGfxClearAll, ColorRGBAf(1, 0.5f, 0, 1), 0.25f, 3);
    ASSERT_NE(Encoder(), nullptr);
    const mtl::RenderPassDescriptor& pass = Encoder()->Pass();
    EXPECT_EQ(pass.colorAttachments[0].loadAction, mtl::LoadAction::Clear);
    EXPECT_EQ(pass.depthAttachment.loadAction, mtl::LoadAction::Clear);
    EXPECT_EQ(pass.depthAttachment.clearDepth, 0.25);
    EXPECT_EQ(pass.stencilAttachment.loadAction, mtl::LoadAction::Clear);
    EXPECT_EQ(pass.stencilAttachment.clearStencil, 3u);
    EXPECT_EQ(s_QuadClears, 0);
    EXPECT_EQ(Encoder()->Count("drawPrimitives") + Encoder()->Count("drawIndexedPrimitives"), 0);

    // Inside the open pass a clear is a drawn quad; the pass stays.
    mtl::RenderCommandEncoder* open = Encoder();
    device->Clear(kGfxClearColor, ColorRGBAf(0, 0, 1, 1), 1.0f, 0);
    EXPECT_EQ(s_QuadClears, 1);
    EXPECT_EQ(Encoder(), open);

    EndFrame();
    // 0.5 * 255 = 127.5 is stored as 128, and BGRA order puts blue first. The later blue clear
    // leaves no trace because the hook merely counted it.
    const std::vector<uint8_t>& bytes = static_cast<RenderSurfaceMetal*>(color)->texture->Storage(0, 0);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0, 128, 255, 255}))
        << "BGRA bytes of the clear colour";
}

TEST_F(MetalPasses, MultisampledColourAlwaysResolvesAndMultisampledDepthIsNeverStored)
{
    struct Case
    {
        int samples;
        uint8_t colorStore;
        mtl::StoreAction color;
        mtl::StoreAction depth;
    };
    // With 4 samples the store flag changes nothing: colour resolves and depth is dropped. With 1
    // sample flag 1 gives DontCare and flag 0 gives Store, while depth is stored either way.
    const Case cases[] = {
        {4, 1, mtl::StoreAction::MultisampleResolve, mtl::StoreAction::DontCare},
        {4, 0, mtl::StoreAction::MultisampleResolve, mtl::StoreAction::DontCare},
        {1, 1, mtl::StoreAction::DontCare, mtl::StoreAction::Store},
        {1, 0, mtl::StoreAction::Store, mtl::StoreAction::Store},
    };
    for (const Case& c : cases)
    {
        auto* color = static_cast<RenderSurfaceMetal*>(MakeColor(c.samples));
        ASSERT_TRUE(color->texture);
        // texture2 is the resolve target of a multisampled surface; with 1 sample both it and
        // resolveTexture are null.
        EXPECT_EQ(color->texture2 != nullptr, c.samples > 1);
        GfxRenderTargetSetup setup = Setup(color, MakeDepth(c.samples));
        setup.colorStoreAction[0] = c.colorStore;
        device->SetRenderTargets(setup);
        metal::PrepareRenderTargetIfNeeded();
        const mtl::RenderPassDescriptor& pass = Encoder()->Pass();
        EXPECT_EQ(pass.colorAttachments[0].storeAction, c.color) << c.samples << " " << int(c.colorStore);
        EXPECT_EQ(pass.colorAttachments[0].resolveTexture, color->texture2);
        EXPECT_EQ(pass.depthAttachment.storeAction, c.depth) << c.samples;
        EXPECT_EQ(pass.stencilAttachment.storeAction, c.depth) << c.samples;
    }
}

TEST_F(MetalPasses, CubeFacesAreClampedToSlices)
{
    struct Case
    {
        int face;
        int slice;
    };
    // A cube has slices 0 to 5, so 7 comes down to 5 and -1 goes up to 0, while faces in range
    // pass through.
    const Case cases[] = {{7, 5}, {-1, 0}, {3, 3}, {0, 0}};
    RenderSurfaceBase* cube = MakeColor(1, 0, kTexDimCUBE);
    ASSERT_EQ(static_cast<RenderSurfaceMetal*>(cube)->texture->SliceCount(), 6);
    for (const Case& c : cases)
    {
        GfxRenderTargetSetup setup = Setup(cube, nullptr);
        setup.cubeFace = c.face;
        device->SetRenderTargets(setup);
        metal::PrepareRenderTargetIfNeeded();
        EXPECT_EQ(Encoder()->Pass().colorAttachments[0].slice, c.slice) << c.face;
    }
}

TEST_F(MetalPasses, SurfacesAskingForMipmapsGetThemWhenThePassFinishes)
{
    struct Case
    {
        uint32_t flags;
        bool generated;
    };
    // 0x82 is 0x80 | 0x02. Mipmaps need both bits; either one alone adds no blit encoder.
    const Case cases[] = {{0x82, true}, {0x02, false}, {0x80, false}};
    for (const Case& c : cases)
    {
        RenderSurfaceBase* color = MakeColor(1, c.flags);
        device->SetRenderTargets(Setup(color, nullptr));
        device->Clear(kGfxClearColor, ColorRGBAf(1, 1, 1, 1), 1, 0);
        std::shared_ptr<mtl::CommandBuffer> buffer = metal::g_CurrentCommandBuffer;
        // Counted after the clear has opened the render encoder, so the one encoder that finishing
        // can add is the mipmap blit.
        const size_t encoders = buffer->Encoders().size();
        metal::FinishCurrentRenderTarget();
        EXPECT_EQ(metal::g_OrvaneFBO.color[0], device->GetBackBufferColorSurface()) << "back to the back buffer";
        ASSERT_EQ(buffer->Encoders().size(), encoders + (c.generated ? 1 : 0)) << std::hex << c.flags;
        if (!c.generated)
            continue;
        const auto* blit = dynamic_cast<const mtl::BlitCommandEncoder*>(buffer->Encoders().back().get());
        ASSERT_NE(blit, nullptr);
        EXPECT_EQ(blit->Mipmaps().at(0), static_cast<RenderSurfaceMetal*>(color)->texture);
        EXPECT_GT(blit->Mipmaps()[0]->MipmapLevelCount(), 1);
    }
}

TEST_F(MetalPasses, TheFinalBlitDrawsTheSourceIntoTheDestination)
{
    metal::BlitFramebufferDrawQuad quad;
    ASSERT_TRUE(metal::InitializeBlitFramebuffer(quad, stand, backColor.get()));
    EXPECT_EQ(quad.vertexFunction->Name(), "vprog");
    EXPECT_EQ(quad.fragmentFunction->Name(), "fshader");
    ASSERT_TRUE(quad.pipelineState);
    EXPECT_EQ(quad.pipelineState->label, "Final Blit");
    EXPECT_EQ(quad.pipelineState->descriptor.colorAttachments[0].pixelFormat, mtl::PixelFormat::BGRA8Unorm);
    EXPECT_FALSE(quad.pipelineState->descriptor.colorAttachments[0].blendingEnabled);
    EXPECT_EQ(quad.pipelineState->descriptor.vertexDescriptor->layouts[0].stride, 16);
    // A vertex is four floats, 16 bytes: position, then texture coordinate. The top left corner
    // (-1, 1) reads (0, 0) and the bottom left (-1, -1) reads (0, 1), so the second coordinate
    // grows downwards.
    const float* v = static_cast<const float*>(quad.vertexBuffer->Contents());
    EXPECT_EQ(std::vector<float>(v, v + 8), (std::vector<float>{-1, 1, 0, 0, -1, -1, 0, 1}));
    // The same destination format keeps the pipeline.
    const auto pipeline = quad.pipelineState;
    ASSERT_TRUE(metal::InitializeBlitFramebuffer(quad, stand, backColor.get()));
    EXPECT_EQ(quad.pipelineState, pipeline);

    RenderSurfaceBase* source = MakeColor(1);
    // Both blits below add an encoder, even the one whose source has no texture, so the new ones
    // sit at encoders and encoders + 1.
    const size_t encoders = metal::g_CurrentCommandBuffer->Encoders().size();
    metal::BlitFramebuffer(quad, stand, source->textureID);
    metal::BlitFramebuffer(quad, stand, TextureID(9999)); // no texture: nothing drawn
    const auto& all = metal::g_CurrentCommandBuffer->Encoders();
    ASSERT_EQ(all.size(), encoders + 2);
    const auto* drawn = static_cast<const mtl::RenderCommandEncoder*>(all[encoders].get());
    std::vector<std::string> names;
    for (const mtl::EncoderCall& call : drawn->Calls())
        names.push_back(call.name);
    // State and bindings come before the draw, and endEncoding shows that the blit closes its own
    // pass. The six indices checked next are the quad's two triangles.
    EXPECT_EQ(names, (std::vector<std::string>{"setRenderPipelineState", "setCullMode", "setVertexBuffer",
                                               "setFragmentTexture", "drawIndexedPrimitives", "endEncoding"}));
    EXPECT_EQ(drawn->Last("drawIndexedPrimitives")->values[1], 6);
    EXPECT_EQ(drawn->Pass().colorAttachments[0].loadAction, mtl::LoadAction::DontCare);
    EXPECT_EQ(drawn->Pass().colorAttachments[0].storeAction, mtl::StoreAction::Store);
    const auto* empty = static_cast<const mtl::RenderCommandEncoder*>(all[encoders + 1].get());
    EXPECT_EQ(empty->Count("drawIndexedPrimitives"), 0);

    stand.SetPipelineError(mtl::Error{"no", "reason"});
    // A fresh quad is needed: the first already holds a pipeline for this format and would not
    // create another, so the error would not appear.
    metal::BlitFramebufferDrawQuad failing;
    metal::InitializeBlitFramebuffer(failing, stand, backColor.get());
    EXPECT_FALSE(failing.pipelineState);
    EXPECT_EQ(ErrorsContaining("Metal: Error creating pipeline state: no\nreason"), 1);
}
