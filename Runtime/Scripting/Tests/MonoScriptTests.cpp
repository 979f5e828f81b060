#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/ScriptingFixture.h"
#include "Runtime/Scripting/Tests/StoredDataWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptingTesting
{
namespace
{
using namespace ObjectTransferTesting;
using MonoScriptTest = ScriptingManagerTest;

// A script asset as data of version 1 stored it.
struct VersionOneScriptData
{
    std::string m_Name = "Old";
    int m_ExecutionOrder = 5;
    std::string m_ClassName = "Mover";
    std::string m_Namespace = "Game";
    std::string m_AssemblyIdentifier;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 16);
        transfer.Transfer(m_ClassName, "m_ClassName", 16);
        transfer.Transfer(m_Namespace, "m_Namespace", 16);
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier", 16);
    }
};

TEST_F(MonoScriptTest, RoundTripsItsFieldsWithoutTheText)
{
    auto* source = Produce<MonoScript>();
    source->SetName("Mover");
    source->InitializeAndRegisterScript("never stored", "Mover", "Game", "Assembly-CSharp.dll", true);
    source->SetExecutionOrder(-20);
    ExpectRoundTripsAllWays<MonoScript>(
        *source, [] { return Produce<MonoScript>(); },
        [](MonoScript& read)
        {
            EXPECT_STREQ(read.GetName(), "Mover");
            EXPECT_EQ(read.GetExecutionOrder(), -20);
            EXPECT_EQ(read.GetScriptClassName(), "Mover");
            EXPECT_EQ(read.GetScriptFullClassName(), "Game.Mover");
            EXPECT_EQ(read.GetAssemblyName(), "Assembly-CSharp.dll");
            EXPECT_TRUE(read.IsEditorScript());
            EXPECT_EQ(read.GetScript(), "");
        });
    TypeTree tree;
    GenerateObjectTree(*source, tree);
    EXPECT_STREQ(tree.Root().Type(), "MonoScript");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 4);
    EXPECT_TRUE(FindNode(tree.Root(), "m_Script").IsNull());
    EXPECT_STREQ(FindNode(tree.Root(), "m_PropertiesHash").Type(), "Hash128");
}

TEST_F(MonoScriptTest, VersionOneAssemblyIdentifiersAreConverted)
{
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {
        {"Orvane Engine Special", "OrvaneEngine.dll", "OrvaneEngine"},
        {"Orvane Editor Special", "OrvaneEditor.dll", "OrvaneEditor"},
        {"CSharp", "Assembly - CSharp.dll", "Game"},
    };
    for (const Case& c : cases)
    {
        VersionOneScriptData old;
        old.m_AssemblyIdentifier = c.identifier;
        TypeTree tree;
        const dynamic_array<uint8_t> bytes = WriteStoredData(old, "MonoScript", tree);

        auto* script = Produce<MonoScript>();
        SafeReadObject(*script, tree, bytes);
        EXPECT_EQ(script->GetAssemblyName(), c.assembly) << c.identifier;
        EXPECT_EQ(script->GetNameSpace(), c.nameSpace) << c.identifier;
        EXPECT_EQ(script->GetScriptClassName(), "Mover") << c.identifier;
        EXPECT_EQ(script->GetExecutionOrder(), 5) << c.identifier;
    }
}

TEST_F(MonoScriptTest, AssetsOfOneClassShareItsCacheAndAnUnknownClassGetsTheMissingOne)
{
    auto* first = Produce<MonoScript>();
    first->InitializeAndRegisterScript("", "InvokeProbe", "OrvaneEngine", "OrvaneEngine.dll", false);
    EXPECT_EQ(first->GetScriptType(), -1);
    EXPECT_EQ(first->GetClass(), nullptr);
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScript* second = CreateMonoScriptFromScriptingType(m_InvokeProbe);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetAssemblyName(), std::string(mono_image_get_name(m_TestImage)) + ".dll");
    EXPECT_EQ(first->GetClass(), m_InvokeProbe);
    EXPECT_EQ(first->GetScriptCache(), second->GetScriptCache());
    EXPECT_EQ(first->GetScriptType(), 0);
    MonoScriptCache* shared = first->GetScriptCache();
    EXPECT_EQ(shared->RefCount(), 3);
    second->MainThreadCleanup();
    EXPECT_EQ(second->GetScriptCache(), nullptr);
    EXPECT_EQ(first->GetScriptCache()->RefCount(), 2);

    // A class the loading thread could not find is looked up again on the main thread, even
    // in the mode that otherwise trusts the loading thread.
    auto* missing = Produce<MonoScript>();
    missing->InitializeAndRegisterScript("", "NotYet", "Game", "OrvaneEngine.dll", false);
    missing->AwakeFromLoadThreaded();
    EXPECT_EQ(missing->GetScriptType(), kScriptTypeNothingAssigned);
    MonoClass* late =
        ManagedClassBuilder(m_TestImage, "Game", "NotYet").Parent(ClassNamed("OrvaneEngine", "MonoBehaviour"));
    missing->AwakeFromLoad(AwakeFromLoadMode(3));
    EXPECT_EQ(missing->GetClass(), late);
    MonoScriptCache* resolved = missing->GetScriptCache();
    missing->AwakeFromLoad(AwakeFromLoadMode(3)); // resolved: kept as it is
    EXPECT_EQ(missing->GetScriptCache(), resolved);
}
} // namespace
} // namespace ScriptingTesting
