// Shader records as the content build writes them and the engine loads them: compiled text,
// program blob and the baked dependencies through which fallbacks, use-passes and named
// dependencies resolve.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"
#include "tools/content-builder/ContentBuilder.h"
#include "tools/content-builder/ShaderRecords.h"
#include "tools/shader-compiler/ShaderCompiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace shadercontenttests
{
using ShaderTesting::SolidColorProgram;

// Runs the whole path of a shader record: sources are written to a temporary folder, built into
// one pack file, and loaded from there through the persistent manager.
class ShaderContentTest : public ShaderTesting::ShaderTest
{
protected:
    void SetUp() override
    {
        ShaderTest::SetUp();
        InitPathNamePersistentManager();
        InitializeAsyncReadManager();
    }
    void TearDown() override
    {
        // Shaders made by the base fixture go first, then the two managers in the reverse of the
        // order in which SetUp created them.
        ShaderTest::TearDown();
        CleanupAsyncReadManager();
        CleanupPersistentManager();
    }

    // Builds the pack file from the source; the shader files lie in the folder.
    bool Build(const std::string& source, std::string& error)
    {
        ContentShaderTable shaders;
        // Collect comes first because the content build takes the shader table as input. The pack
        // is written only after both steps succeed, so a failed build leaves no file to load.
        if (!shaders.Collect(source, folder.Path(), error))
            return false;
        ContentFile file;
        if (!BuildContentFile(source, file, error, &shaders))
            return false;
        // The string is built from a range of bytes, which keeps zero bytes; building it from a
        // character pointer would stop at the first one.
        folder.Write("pack.assets", std::string(file.bytes.begin(), file.bytes.end()));
        return true;
    }
    std::string PackPath() const { return folder.Path("pack.assets"); }
    Shader* Load(int64_t localID)
    {
        // The path and the ID inside the file give an instance ID, and turning the PPtr into a
        // plain pointer is what brings the object in from the pack.
        return PPtr<Shader>::FromInstanceID(GetPersistentManager().GetInstanceIDFromPathAndFileID(PackPath(), localID));
    }

    // Members are destroyed in reverse order, so the folder goes before the file system, and both
    // are still there during TearDown.
    ScopedFileSystem fileSystem;
    TemporaryFolder folder;
};

TEST_F(ShaderContentTest, AFallbackAndAUsePassResolveThroughTheBakedDependenciesAfterALoad)
{
    // The pass is named because UsePass addresses it as shader name plus pass name, here
    // "T/Base/SHARED".
    folder.Write("Base.shader",
                 "Shader \"T/Base\" { SubShader { Pass { Name \"SHARED\"\n" + SolidColorProgram(0, 0, 1, 1) + "} } }");
    folder.Write("User.shader", "Shader \"T/User\" { SubShader { UsePass \"T/Base/SHARED\" } SubShader { Pass {\n" +
                                    SolidColorProgram(1, 1, 0, 1) + "} } Fallback \"T/Base\" }");
    std::string error;
    ASSERT_TRUE(Build("{\"file\": \"" + PackPath() +
                          "\", \"objects\": [{\"id\": 1, \"class\": \"Shader\", \"shader\": \"Base.shader\"},"
                          "{\"id\": 2, \"class\": \"Shader\", \"shader\": \"User.shader\"}]}",
                      error))
        << error;

    // Nothing is in the name registry: only the stored dependency list can find T/Base.
    CapturedLog log;
    // Only the user shader is asked for. The base shader has to come in through it.
    Shader* user = Load(2);
    ASSERT_NE(user, nullptr) << log.Text();
    EXPECT_STREQ(user->GetName(), "T/User");
    EXPECT_TRUE(user->GetShaderIsBaked());
    // The source names T/Base twice, in UsePass and in Fallback, but the baked list holds it once.
    ASSERT_EQ(user->GetDependencies().size(), 1u);
    Shader* base = user->GetDependencies()[0];
    ASSERT_NE(base, nullptr);
    EXPECT_STREQ(base->GetName(), "T/Base");
    ASSERT_TRUE(user->IsSupported()) << log.Text();
    Prismel::IntShader& runtime = *user->GetPrismelShader();
    // Its own two sub-shaders and the fallback's one.
    ASSERT_EQ(runtime.GetSubShaderCount(), 3);
    Prismel::Pass* shared = base->GetPrismelShader()->GetPass(0);
    // The pointers are compared, not the contents: UsePass and the fallback both share the base
    // shader's own Pass object instead of copying it.
    EXPECT_EQ(runtime.GetSubShader(0).GetPass(0), shared);
    EXPECT_EQ(runtime.GetSubShader(2).GetPass(0), shared);
    EXPECT_FALSE(log.Contains("not found")) << log.Text();
    // The programs came from the stored blob: none is reported missing.
    EXPECT_FALSE(log.Contains("Failed to find expected binary shader data")) << log.Text();
}

TEST_F(ShaderContentTest, ANamedDependencyResolvesThroughTheBakedDependenciesAfterALoad)
{
    folder.Write("Billboard.shader",
                 "Shader \"T/Billboard\" { SubShader { Pass {\n" + SolidColorProgram(0, 1, 0, 1) + "} } }");
    folder.Write("Tree.shader", "Shader \"T/Tree\" { SubShader { Pass {\n" + SolidColorProgram(1, 0, 0, 1) +
                                    "} } Dependency \"BillboardShader\" = \"T/Billboard\" }");
    std::string error;
    // The dependency after the shader in the file: nothing of it is loaded when the tree parses.
    ASSERT_TRUE(Build("{\"file\": \"" + PackPath() +
                          "\", \"objects\": [{\"id\": 1, \"class\": \"Shader\", \"shader\": \"Tree.shader\"},"
                          "{\"id\": 2, \"class\": \"Shader\", \"shader\": \"Billboard.shader\"}]}",
                      error))
        << error;

    CapturedLog log;
    Shader* tree = Load(1);
    ASSERT_NE(tree, nullptr) << log.Text();
    ASSERT_TRUE(tree->IsSupported()) << log.Text();
    // The lookup key is the label on the left of the Dependency line, not the name of the shader
    // it leads to. A label that was not declared gives null.
    Shader* billboard = tree->GetDependency("BillboardShader");
    ASSERT_NE(billboard, nullptr) << log.Text();
    EXPECT_STREQ(billboard->GetName(), "T/Billboard");
    EXPECT_EQ(tree->GetDependency("Other"), nullptr);
    EXPECT_FALSE(log.Contains("not found")) << log.Text();
}

TEST_F(ShaderContentTest, ANamedDependencyNoShaderOfTheBuildHasFailsTheBuild)
{
    // T/Gone is the name of no shader in this build, and the builder has to notice that itself,
    // since a load would have nothing to resolve.
    folder.Write("Tree.shader", "Shader \"T/Tree\" { SubShader { Pass {\n" + SolidColorProgram(1, 0, 0, 1) +
                                    "} } Dependency \"BillboardShader\" = \"T/Gone\" }");
    std::string error;
    EXPECT_FALSE(Build("{\"file\": \"" + PackPath() +
                           "\", \"objects\": [{\"id\": 1, \"class\": \"Shader\", \"shader\": \"Tree.shader\"}]}",
                       error));
    EXPECT_NE(error.find("depends on 'T/Gone'"), std::string::npos) << error;
}

// A Fallback is held to the same rule as a named dependency, and the error has the same wording
// with the missing name in it.
TEST_F(ShaderContentTest, ADependencyNoShaderOfTheBuildHasFailsTheBuild)
{
    folder.Write("User.shader", "Shader \"T/User\" { SubShader { Pass {\n" + SolidColorProgram(1, 1, 0, 1) +
                                    "} } Fallback \"T/Gone\" }");
    std::string error;
    EXPECT_FALSE(Build("{\"file\": \"" + PackPath() +
                           "\", \"objects\": [{\"id\": 2, \"class\": \"Shader\", \"shader\": \"User.shader\"}]}",
                       error));
    EXPECT_NE(error.find("depends on 'T/Gone'"), std::string::npos) << error;
}

TEST_F(ShaderContentTest, ARefusedProgramBlobDrawsWithTheErrorShaderAndSaysSoOnce)
{
    // Installed before any record is loaded, because each refused record is expected to end up
    // with this shader's runtime object.
    Shader& error = InstallErrorShader();
    shadercompiler::CompiledShader compiled;
    std::string reason;
    // One real compile supplies text and blob that belong together, so the cases below differ only
    // in the blob or in its stated size.
    ASSERT_TRUE(shadercompiler::CompileShaderText(
        "UI-Default.shader", ShaderTesting::ReadBuiltinShaderSource("UI-Default.shader"), compiled, reason));
    std::vector<uint8_t> corrupt = compiled.compressedBlob;
    // The compressed data now ends early while the stated size stays that of the full blob.
    corrupt.resize(corrupt.size() / 2);
    const uint32_t size = static_cast<uint32_t>(compiled.blob.size());
    // Each case pairs a blob with the decompressed size the record claims for it. The size has to
    // match exactly: the intact blob with size + 1 is refused just as a shortened blob is, and so
    // is a claim one above kMaxDecompressedSize.
    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
        uint32_t decompressedSize;
        bool supported;
    } cases[] = {
        {"intact", compiled.compressedBlob, size, true},
        {"cut in half", corrupt, size, false},
        {"stated one byte too large", compiled.compressedBlob, size + 1, false},
        {"stated above the cap", compiled.compressedBlob, Shader::kMaxDecompressedSize + 1, false},
    };
    for (const Case& c : cases)
    {
        CapturedLog log;
        // This shader only carries the compiled text into a record. What is checked is a second
        // object that reads the record back.
        Shader& writer = MakeRawShader("");
        writer.SetScriptDontDirty(compiled.text);
        const std::vector<uint8_t> bytes = ShaderTesting::RecordWithBlob(writer, c.blob, c.decompressedSize);
        auto* shader = static_cast<Shader*>(Object::Produce(Shader::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        // Drops whatever was logged while the record was prepared, so that the counts below cover
        // the load alone.
        log.Clear();
        ShaderTesting::ReadStreamed(*shader, bytes);
        // The steps of a load in their order: read the fields, then the threaded awake, then the
        // final awake. Support is checked only after the last one.
        shader->AwakeFromLoadThreaded();
        shader->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(shader->IsSupported(), c.supported) << c.what << log.Text();
        // The name comes from the text, which is whole in every case, so it survives a refused
        // blob.
        EXPECT_STREQ(shader->GetName(), "UI/Default") << c.what;
        if (c.supported)
        {
            EXPECT_EQ(log.Text(), "") << c.what;
            continue;
        }
        EXPECT_EQ(shader->GetPrismelShader(), error.GetPrismelShader()) << c.what;
        EXPECT_EQ(log.Count("its programs are dropped."), 1u) << c.what << log.Text();
        // One line reports the loss of the programs. A further message about missing program data
        // would repeat the same fault.
        EXPECT_FALSE(log.Contains("Failed to find expected binary shader data")) << c.what;
    }
}

TEST_F(ShaderContentTest, AShaderFileOutsideTheShaderFolderIsRefused)
{
    std::string error;
    ContentShaderTable shaders;
    // No User.shader is written anywhere in this test, so the error has to be about the form of
    // the name, which holds a path step, and not about a file that cannot be found.
    EXPECT_FALSE(shaders.Collect("{\"file\": \"x\", \"objects\": [{\"id\": 2, \"class\": \"Shader\", \"shader\": "
                                 "\"../User.shader\"}]}",
                                 folder.Path(), error));
    EXPECT_NE(error.find("plain shader file name"), std::string::npos) << error;
}
} // namespace shadercontenttests
