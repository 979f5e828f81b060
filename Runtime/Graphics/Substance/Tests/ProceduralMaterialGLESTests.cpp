/*
 * Checks on a real OpenGL ES 3 context that a generated texture reaches the screen with its texels
 * in the right places. A material is written to bytes, deleted, read back into a new object,
 * awakened and generated; its texture is then drawn over the target and single pixels are
 * compared. Without a context the test is skipped.
 */
#include "Runtime/BaseClasses/ObjectTransferImpl.h"
#include "Runtime/GfxDevice/opengles/Tests/RealGfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"
#include "Runtime/Graphics/Substance/Tests/SubstanceTestFixture.h"
#include "Runtime/Serialize/MemoryCacheReader.h"

namespace SubstanceTesting
{
namespace
{
using namespace SubstanceTestPackages;

class ProceduralGLESTest : public SubstanceTest
{
protected:
    void SetUp() override
    {
        SubstanceTest::SetUp();
        // A skip in SetUp leaves out the test body, but GoogleTest still calls TearDown.
        if (!gles.Start(kGfxLevelES3))
            GTEST_SKIP() << "no OpenGL ES 3 context";
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the context is still there while the base fixture tears down.
        SubstanceTest::TearDown();
        gles.Stop();
    }
    RealGfxDeviceGLES gles;
};

// A 4 x 4 checker of 2 x 2 cells, generated for a material read back from its stored bytes,
// drawn over the whole target by a quad that samples it.
TEST_F(ProceduralGLESTest, ACheckerOutputOfALoadedMaterialIsSampledCellByCell)
{
    SubstanceKit::PackageGraph graph = SolidGraph("checker");
    // With the third output as the only one left, Output(material, 0) below has to be the checker.
    graph.outputs = {graph.outputs[2]};
    ProceduralMaterial* source = MakeMaterial(MakeArchive(Bytes({graph})), graph, "stored");
    dynamic_array<uint8_t> bytes;
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        CachedWriter& cache = writer.Init(0, BuildTargetSelection::NoTarget());
        cache.InitWrite(cacher);
        source->VirtualRedirectTransfer(writer);
        cache.CompleteWriting();
    }
    // The source is gone before the copy is made, so what is drawn depends on the stored bytes and
    // not on the first object.
    delete_object_internal(source);
    auto* material = static_cast<ProceduralMaterial*>(
        Object::Produce(ProceduralMaterial::kClassID, 0, kMemMaterial, kCreateObjectDefault));
    {
        MemoryCacheReader cacher(bytes);
        StreamedBinaryRead<false> reader(0);
        CachedReader& cache = reader.GetCachedReader();
        cache.InitRead(cacher, 0, bytes.size());
        material->VirtualRedirectTransfer(reader);
        cache.End();
    }
    material->AwakeFromLoad(kDidLoadFromDisk);
    Finish();
    ProceduralTexture* texture = Output(material, 0);
    ASSERT_NE(texture, nullptr);
    ASSERT_EQ(texture->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    ASSERT_EQ(texture->GetDataWidth(), 4);

    RealGfxDeviceGLES::Program& program =
        gles.Build("#version 300 es\nuniform highp sampler2D _MainTex;\n"
                   "#ifdef VERTEX\nin vec4 _glesVertex;\nout highp vec2 uv;\n"
                   "void main() { uv = _glesVertex.xy * 0.5 + 0.5; gl_Position = vec4(_glesVertex.xy, 0.0, 1.0); }\n"
                   "#endif\n#ifdef FRAGMENT\nin highp vec2 uv;\nout highp vec4 color;\n"
                   "void main() { color = texture(_MainTex, uv); }\n#endif\n");
    ASSERT_TRUE(program.program->IsSupported());
    const float none[4] = {0, 0, 0, 0};
    const std::vector<unsigned char> values = RealGfxDeviceGLES::Values(program, "_Unused", none);
    gles.DisableDepthAndCulling();
    gles.device->SetShaders(program.program.get(), &program.params, values.data());
    ApiGLES& api = gles.device->GetApi();
    GLESTexture* record = gles::QueryOrCreateTexture(texture->GetTextureID(), kTexDim2D);
    ASSERT_NE(record, nullptr);
    api.glActiveTexture(GL_TEXTURE0);
    api.glBindTexture(GL_TEXTURE_2D, record->texture);
    // Nearest filtering without mip levels returns unblended texels of level 0, so the exact
    // colour comparisons below hold even close to cell edges.
    api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    api.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gles.DrawCorners(program, {-1, -1, 0, 1, -1, 0, -1, 1, 0, 1, 1, 0});
    const std::vector<RealGfxDeviceGLES::Pixel> pixels = gles.Read();
    ASSERT_EQ(pixels.size(), size_t(64 * 64));
    // Row y starts at y * 64; the size check above keeps these lookups in range.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 64 + x]; };
    // Without an alpha source the alpha channel is the output's own grey (its red channel).
    const RealGfxDeviceGLES::Pixel white{255, 255, 255, 255}, black{0, 0, 0, 0};
    // Each texel covers 16 pixels: x = 16 samples at 16.5 / 64 * 4 = 1.03, texel 1 in the first
    // cell, and x = 48 at 3.03, texel 3 in the second. Flipping one axis would swap white and
    // black, so these points also catch an upside-down upload.
    EXPECT_EQ(at(16, 16), white);
    EXPECT_EQ(at(48, 16), black);
    EXPECT_EQ(at(16, 48), black);
    EXPECT_EQ(at(48, 48), white);
    EXPECT_EQ(at(1, 62), black);
    EXPECT_EQ(at(62, 62), white);
}
} // namespace
} // namespace SubstanceTesting
