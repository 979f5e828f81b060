/*
 * Exercises the script-side MaterialPropertyBlock: values keyed by property id or name, the
 * defaults of absent ones, textures destroyed while a block holds them, and use after Dispose. The
 * fixture installs a recording graphics device and rebuilds the property name table before each
 * test, because the ids come from that table. Misuse is checked by the text of the script
 * exception it raises.
 */
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/Testing/RecordingGfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "scripting-api/MaterialPropertyBlock.h"
#include "scripting-api/Shader.h"
#include "scripting-api/Tests/ScriptingApiFixture.h"
#include "scripting-api/Texture2D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace materialpropertyblocktests
{
using OrvaneEngine::MaterialPropertyBlock;
using OrvaneEngine::Shader;
using OrvaneEngine::Vector4;
using ScriptingApiTesting::ScriptExceptionRaisedBy;

class MaterialPropertyBlockTest : public ScriptingApiTesting::ScriptingApiTest
{
protected:
    void SetUp() override
    {
        ScriptingApiTest::SetUp();
        SetGfxDevice(&device);
        // The name table, so that names intern (without it every name reads -1).
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }
    void TearDown() override
    {
        // The device is a member of the fixture, so it is detached here, before it is destroyed
        // with the fixture.
        SetGfxDevice(nullptr);
        ScriptingApiTest::TearDown();
    }
    RecordingGfxDevice device;
};

TEST_F(MaterialPropertyBlockTest, PropertyIDsAreStableAndANullNameIsMinusOne)
{
    EXPECT_EQ(Shader::PropertyToID(nullptr), -1);
    const int tint = Shader::PropertyToID("_BlockTint");
    EXPECT_GE(tint, 0);
    // The same characters in another buffer must give the same id, so names are matched by content
    // and not by pointer.
    EXPECT_EQ(Shader::PropertyToID(std::string("_BlockTint")), tint);
    EXPECT_NE(Shader::PropertyToID("_BlockShade"), tint);
}

TEST_F(MaterialPropertyBlockTest, AnEmptyBlockAnswersItsDefaultsAndValuesReadBackByKind)
{
    ScriptRef<MaterialPropertyBlock> block = Scripting::New<MaterialPropertyBlock>();
    const int id = Shader::PropertyToID("_BlockValue");
    EXPECT_TRUE(block->get_isEmpty());
    EXPECT_EQ(block->GetFloat(id), 0.0f);
    EXPECT_EQ(block->GetVector(id), Vector4(0, 0, 0, 0));
    const OrvaneEngine::Matrix4x4 identity = OrvaneEngine::Matrix4x4::get_identity();
    const OrvaneEngine::Matrix4x4 empty = block->GetMatrix(id);
    // An absent matrix reads as identity, where absent floats and vectors read as zero. The
    // comparison is by bytes, so even a -0 in place of 0 would fail.
    EXPECT_EQ(std::memcmp(&empty, &identity, sizeof(identity)), 0);
    EXPECT_EQ(block->GetTexture(id), nullptr);

    block->AddFloat(id, 2.5f);
    EXPECT_FALSE(block->get_isEmpty());
    EXPECT_EQ(block->GetFloat(id), 2.5f);
    EXPECT_EQ(block->GetFloat("_BlockValue"), 2.5f);
    // Kinds are apart: a float of the name is no vector of it.
    EXPECT_EQ(block->GetVector(id), Vector4(0, 0, 0, 0));
    block->SetColor("_BlockColor", OrvaneEngine::Color(0.25f, 0.5f, 0.75f, 1.0f));
    // Colours share the storage of vectors: r, g, b, a come back unchanged as x, y, z, w.
    EXPECT_EQ(block->GetVector("_BlockColor"), Vector4(0.25f, 0.5f, 0.75f, 1.0f));
    OrvaneEngine::Matrix4x4 m = identity;
    m.m03 = 7.0f;
    block->SetMatrix(id, m);
    EXPECT_EQ(block->GetMatrix(id).m03, 7.0f);
    block->Clear();
    EXPECT_TRUE(block->get_isEmpty());
    EXPECT_EQ(block->GetFloat(id), 0.0f);
}

TEST_F(MaterialPropertyBlockTest, TexturesAreHeldByIDAndANullOneIsRefused)
{
    ScriptRef<MaterialPropertyBlock> block = Scripting::New<MaterialPropertyBlock>();
    const int id = Shader::PropertyToID("_BlockTex");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { block->SetTexture(id, nullptr); }), "ArgumentException: texture is null");
    ScriptRef<OrvaneEngine::Texture2D> texture = Scripting::New<OrvaneEngine::Texture2D>(2, 2);
    block->SetTexture(id, texture.Get());
    EXPECT_EQ(block->GetTexture(id), texture.Get());
    // Destroys only the engine texture. The script wrapper is still held, so the block has to
    // notice that the object behind it is gone.
    DestroySingleObject(&texture->NativeRef());
    EXPECT_EQ(block->GetTexture(id), nullptr) << "the texture is gone";
    // The pointer passed is not null this time, but a wrapper without its engine texture is
    // refused with the same message as a null one.
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { block->SetTexture(id, texture.Get()); }),
              "ArgumentException: texture is null");
}

TEST_F(MaterialPropertyBlockTest, ADisposedBlockRaisesGetRef)
{
    ScriptRef<MaterialPropertyBlock> block = Scripting::New<MaterialPropertyBlock>();
    block->Dispose();
    // A second Dispose must do nothing; only later use of the block raises.
    block->Dispose();
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { block->get_isEmpty(); }), "NullReferenceException: GetRef");
    EXPECT_EQ(ScriptExceptionRaisedBy([&] { block->SetFloat(1, 1.0f); }), "NullReferenceException: GetRef");
}
} // namespace materialpropertyblocktests
