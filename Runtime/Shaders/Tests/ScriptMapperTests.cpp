// The shader name registry and the lookup by name: old names, hidden duplicates, baked
// dependency lists, and the registry's stored form.
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/Tests/ShaderTestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace scriptmappertests
{
using ShaderTesting::SolidColorProgram;

// The tests share the registry that the base fixture offers as mapper and put entries into it
// through Register.
class ScriptMapperTest : public ShaderTesting::ShaderTest
{
protected:
    // The name goes into the shader's own text. The registry entry gets its name separately, from
    // the Register call, so two shaders can carry one name and a shader can exist without being
    // registered.
    Shader& Named(const std::string& name)
    {
        return MakeShader("Shader \"" + name + "\" { SubShader { Pass { Name \"P\"\n" + SolidColorProgram(0, 1, 0, 1) +
                          "} } }");
    }
};

TEST_F(ScriptMapperTest, OldNamesFindTheirCurrentShader)
{
    Shader& legacy = Named("Legacy Shaders/Diffuse");
    Register(legacy, "Legacy Shaders/Diffuse");
    // No shader is registered as "Diffuse" yet, so this hit has to come through the table of old
    // names, which leads to "Legacy Shaders/Diffuse".
    EXPECT_EQ(mapper->FindShader("Diffuse"), &legacy);
    Shader& plain = Named("Diffuse");
    Register(plain, "Diffuse");
    // An entry under the exact name wins over the old-name table, although the legacy shader is
    // still registered.
    EXPECT_EQ(mapper->FindShader("Diffuse"), &plain);
    EXPECT_EQ(mapper->FindShader("Nothing"), nullptr);
}

TEST(LegacyShaderNames, LeadingBlanksAreSignificant)
{
    ASSERT_NE(GetNonLegacyShaderName(" VertexLit"), nullptr);
    EXPECT_STREQ(GetNonLegacyShaderName(" VertexLit"), "Legacy Shaders/VertexLit");
    EXPECT_STREQ(GetNonLegacyShaderName("VertexLit"), "Legacy Shaders/VertexLit");
    EXPECT_STREQ(GetNonLegacyShaderName("RenderFX/Skybox"), "Skybox/6 Sided");
    EXPECT_STREQ(GetNonLegacyShaderName("Transparent/Cutout/Bumped Diffuse"),
                 "Legacy Shaders/Transparent/Cutout/Bumped Diffuse");
    // The match is on the exact text: one leading blank has an entry, two have none, and a change
    // of case misses too. A trimming or case-folding lookup would fail here.
    EXPECT_EQ(GetNonLegacyShaderName("  VertexLit"), nullptr);
    EXPECT_EQ(GetNonLegacyShaderName("vertexlit"), nullptr);
}

TEST_F(ScriptMapperTest, AHiddenSecondEntryDoesNotReplaceTheFirst)
{
    Shader& a = Named("Dup");
    Shader& b = Named("Dup");
    Register(a, "Dup");
    Register(b, "Dup");
    // Entries are stored in reference order, so the second is the one with the larger ID.
    Shader& first = a.GetInstanceID() < b.GetInstanceID() ? a : b;
    Shader& second = &first == &a ? b : a;
    // The flags are changed after both registrations and no entry is registered again, so the
    // lookup has to take account of the object's present flags. With them set the first entry
    // answers, and once they are 0 again the later entry wins.
    second.SetHideFlags(0x3D);
    EXPECT_EQ(mapper->FindShader("Dup"), &first);
    second.SetHideFlags(0);
    EXPECT_EQ(mapper->FindShader("Dup"), &second);
}

TEST_F(ScriptMapperTest, ABakedDependencyListIsTheOnlyPlaceLookedIn)
{
    Shader& registered = Named("Reg");
    Register(registered, "Reg");
    Shader& listed = Named("Listed");
    std::vector<PPtr<Shader>> dependencies{PPtr<Shader>(&listed), PPtr<Shader>()};
    // With true as the last argument the search stays inside the list, so "Reg" is missed although
    // the registry has it. The walk also has to step over the null reference at the end.
    EXPECT_EQ(FindPrismelShader("Reg", dependencies, true), nullptr);
    EXPECT_EQ(FindPrismelShader("Listed", dependencies, true), &listed);
    EXPECT_EQ(dependencies.size(), 2u);
}

TEST_F(ScriptMapperTest, ALookupThroughTheRegistryRecordsTheShaderOnce)
{
    Shader& registered = Named("Reg");
    Register(registered, "Reg");
    std::vector<PPtr<Shader>> dependencies;
    // With false the lookup goes on to the registry and appends what it finds. The second call
    // finds the shader already recorded and must not append it again.
    EXPECT_EQ(FindPrismelShader("Reg", dependencies, false), &registered);
    EXPECT_EQ(FindPrismelShader("Reg", dependencies, false), &registered);
    ASSERT_EQ(dependencies.size(), 1u);
    EXPECT_EQ(dependencies[0].GetInstanceID(), registered.GetInstanceID());
}

TEST_F(ScriptMapperTest, ADeadEntryIsSkipped)
{
    Shader& live = Named("Twice");
    Shader& dead = Named("Twice");
    Register(live, "Twice");
    Register(dead, "Twice");
    // Only the object is destroyed here; the test makes no call that takes its entry out of the
    // registry.
    delete_object_internal(&dead);
    EXPECT_EQ(mapper->FindShader("Twice"), &live);
}

// The registry written and read back: names index again after the read.
TEST_F(ScriptMapperTest, TheRegistryReadsBackWithItsNameIndex)
{
    Shader& a = Named("A");
    Register(a, "A");
    mapper->SetPreloadShaders(true);
    const std::vector<uint8_t> bytes = ShaderTesting::WriteStreamed(*mapper);
    auto* read =
        static_cast<ScriptMapper*>(Object::Produce(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ShaderTesting::ReadStreamed(*read, bytes);
    EXPECT_TRUE(read->GetPreloadShaders());
    // The second mapper never had a Register call, so its name index has to be rebuilt from the
    // bytes, and the stored reference has to lead back to the same live shader.
    EXPECT_EQ(read->FindShader("A"), &a);
}
} // namespace scriptmappertests
