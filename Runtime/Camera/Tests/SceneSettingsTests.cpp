// The scene's occlusion data: kept byte for byte without an occlusion module, handed to the
// module when there is one, released after the renderer scene lets go of it, and left alone by
// stored data that lacks it.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/Tests/CameraTestFixture.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/OtherModuleInterfaces.h"
#include "Runtime/Interfaces/Testing/MockUmbra.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Loads a copy of the bytes as the "tome"; records each call, and whether the renderer scene
// still held the data when it was released.
class FakeUmbra : public testing::NiceMock<MockUmbra>
{
public:
    // The call is journalled before the empty check, so a request to load nothing would show up as
    // "load 0" instead of passing unnoticed.
    const Umbra::Tome* LoadUmbraTome(const uint8_t* data, size_t size) override
    {
        journal.push_back("load " + std::to_string(size));
        if (data == nullptr || size == 0)
            return nullptr;
        // Each copy sits in its own heap vector, so the address handed out as the tome stays valid
        // while the outer list grows. Nothing is erased on release, so a later load cannot reuse
        // an earlier tome's address.
        tomes.push_back(std::make_unique<std::vector<uint8_t>>(data, data + size));
        return reinterpret_cast<const Umbra::Tome*>(tomes.back()->data());
    }
    void CleanupUmbraTomeData(const Umbra::Tome* tome) override
    {
        // The renderer scene is asked at the moment of the release, because a check after the fact
        // could not tell which came first. A pointer still held turns the entry into "release
        // while held", which fails the tests' exact journal comparisons.
        const bool held = Orvane::GetRendererScene().GetUmbraTome() == tome;
        journal.push_back(std::string("release") + (held ? " while held" : ""));
    }
    size_t GetTomeSize(const Umbra::Tome* tome) override
    {
        // Counted so that a test can tell whether anything asked the module how many bytes the
        // block has.
        ++sizeQueries;
        for (const auto& bytes : tomes)
            if (reinterpret_cast<const Umbra::Tome*>(bytes->data()) == tome)
                return bytes->size();
        return 0;
    }
    int GetUmbraObjectCount(const Umbra::Tome*) override { return 0; }
    int GetObjectUserID(const Umbra::Tome*, int) override { return -1; }

    std::vector<std::string> journal;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> tomes;
    int sizeQueries = 0;
};

// Seven bytes, hence the "load 7" entries expected below. The zero inside the block means a copy
// that stopped at a zero byte would compare unequal.
const std::vector<uint8_t> kBlock = {0x55, 0x4d, 0x42, 0x01, 0x00, 0x7f, 0xfe};

class SceneSettingsTest : public CameraTest
{
protected:
    void TearDown() override
    {
        // The manager pointer goes first, so that the rebuild requested next, and carried out by
        // BeginCameraRender, finds no scene settings to take data from.
        SetManagerPtrInContext(ManagerContext::kSceneSettings, nullptr);
        Orvane::GetRendererScene().CleanupPVSAndRequestRebuild();
        Orvane::GetRendererScene().BeginCameraRender();
        SetIUmbra(nullptr);
        CameraTest::TearDown();
    }
    // The stored "m_PVSData" of a written object.
    static std::vector<uint8_t> StoredBlock(SceneSettings& settings)
    {
        // The block is the first thing in the written object: a 32-bit count, then that many
        // bytes. For kBlock the count is 7 and the data occupies offsets 4 to 10.
        const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(settings);
        const uint32_t count = bytes.size() >= 4 ? *reinterpret_cast<const uint32_t*>(bytes.data()) : 0;
        EXPECT_LE(4 + count, bytes.size());
        // EXPECT_LE does not stop the function, so the length is also clamped to the bytes that
        // follow the count. A count that is too large then gives a failed expectation rather than
        // a read past the end.
        return std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 4 + std::min<size_t>(count, bytes.size() - 4));
    }
};
} // namespace

TEST_F(SceneSettingsTest, WithoutAnOcclusionModuleTheBlockIsKeptAndWrittenBackByteForByte)
{
    SceneSettings* settings = ObjectTransferTesting::Produce<SceneSettings>();
    EXPECT_FALSE(settings->ShouldWriteForBuild());
    EXPECT_TRUE(StoredBlock(*settings).empty());

    // No module is set in this test, so the settings have to keep the raw bytes themselves: there
    // is a block worth writing, yet no tome.
    settings->SetOcclusionData(kBlock.data(), kBlock.size());
    EXPECT_TRUE(settings->ShouldWriteForBuild());
    EXPECT_EQ(settings->GetUmbraTome(), nullptr);
    // The factory supplies a fresh, empty object to read into, so the block found by the check can
    // only have come from the stored data.
    ObjectTransferTesting::ExpectRoundTripsAllWays<SceneSettings>(
        *settings, [] { return ObjectTransferTesting::Produce<SceneSettings>(); },
        [](SceneSettings& read)
        {
            EXPECT_TRUE(read.ShouldWriteForBuild());
            EXPECT_EQ(StoredBlock(read), kBlock);
        });

    // A null pointer with size 0 is the way to clear the block, and it returns the object to the
    // state it was produced in.
    settings->SetOcclusionData(nullptr, 0);
    EXPECT_FALSE(settings->ShouldWriteForBuild());
}

TEST_F(SceneSettingsTest, AModuleLoadsTheBlockReleasesTheOldDataOnReloadAndGivesItsBytesBack)
{
    FakeUmbra umbra;
    SetIUmbra(&umbra);
    // Produced after SetIUmbra, so the block set on it goes through the fake and yields a tome.
    SceneSettings* source = ObjectTransferTesting::Produce<SceneSettings>();
    source->SetOcclusionData(kBlock.data(), kBlock.size());
    ASSERT_NE(source->GetUmbraTome(), nullptr);
    EXPECT_EQ(StoredBlock(*source), kBlock);
    const dynamic_array<uint8_t> written = ObjectTransferTesting::WriteObject(*source);

    SceneSettings* read = ObjectTransferTesting::Produce<SceneSettings>();
    // Drops the source's own load, leaving only what the two reads cause.
    umbra.journal.clear();
    ObjectTransferTesting::ReadObject<false>(*read, written);
    // The first read has nothing to release and adds only "load 7". The second must release that
    // tome before it loads the new one, which gives the three entries in this order.
    ObjectTransferTesting::ReadObject<false>(*read, written);
    EXPECT_EQ(umbra.journal, (std::vector<std::string>{"load 7", "release", "load 7"}));
    EXPECT_EQ(StoredBlock(*read), kBlock);

    // An empty block clears the data without asking the module to load nothing.
    umbra.journal.clear();
    // A newly produced object writes a count of 0. Reading it must release the loaded tome, and a
    // "load 0" entry would fail the comparison.
    ObjectTransferTesting::ReadObject<false>(
        *read, ObjectTransferTesting::WriteObject(*ObjectTransferTesting::Produce<SceneSettings>()));
    EXPECT_EQ(umbra.journal, (std::vector<std::string>{"release"}));
    EXPECT_FALSE(read->ShouldWriteForBuild());
}

TEST_F(SceneSettingsTest, RemappingReferencesNeverCopiesTheBlockAndLeavesItAsItWas)
{
    struct SameIDs : GenerateIDFunctor
    {
        // Each ID maps to itself, so the pass visits the references without changing them.
        int GenerateInstanceID(int id, TransferMetaFlags) override { return id; }
    } functor;
    FakeUmbra umbra;
    SetIUmbra(&umbra);
    SceneSettings* settings = ObjectTransferTesting::Produce<SceneSettings>();
    settings->SetOcclusionData(kBlock.data(), kBlock.size());
    // Both modes are run, since a pass that writes back could also store the block anew, which
    // would show as a release or a load.
    for (bool writeBack : {false, true})
    {
        // Reset for each pass, so the load made by SetOcclusionData and the counts of the previous
        // pass do not leak in.
        umbra.journal.clear();
        umbra.sizeQueries = 0;
        RemapPPtrTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        settings->VirtualRedirectTransfer(remap);
        EXPECT_EQ(umbra.sizeQueries, 0) << "the module was asked for the block's bytes";
        EXPECT_TRUE(umbra.journal.empty()) << "loaded or released: " << umbra.journal.size();
    }
    // Compared after the loop, so that writing the object here cannot add to the counts checked
    // above.
    EXPECT_EQ(StoredBlock(*settings), kBlock);
}

TEST_F(SceneSettingsTest, UnloadingReleasesTheDataOnlyAfterTheRendererSceneLetsGoOfIt)
{
    struct Case
    {
        const char* name;
        bool inUse;
    };
    for (const Case c : {Case{"in use", true}, Case{"not in use", false}})
    {
        // Each case has its own fake, so the journal and the tomes start empty.
        FakeUmbra umbra;
        SetIUmbra(&umbra);
        SceneSettings* settings = ObjectTransferTesting::Produce<SceneSettings>();
        settings->SetOcclusionData(kBlock.data(), kBlock.size());
        if (c.inUse)
        {
            // The settings are made current before the load is finished, and the renderer scene
            // takes the tome over only in the rebuild that BeginCameraRender performs.
            SetManagerPtrInContext(ManagerContext::kSceneSettings, settings);
            settings->AwakeFromLoad(kDefaultAwakeFromLoad);
            Orvane::GetRendererScene().BeginCameraRender(); // the rebuild the load asked for
            ASSERT_EQ(Orvane::GetRendererScene().GetUmbraTome(), settings->GetUmbraTome()) << c.name;
        }
        else
        {
            // Setting the data alone must not hand it to the renderer scene. This also shows that
            // the first case left nothing behind there.
            EXPECT_EQ(Orvane::GetRendererScene().GetUmbraTome(), nullptr) << c.name;
        }
        umbra.journal.clear();
        DestroySingleObject(settings);
        // Exactly one plain "release" is accepted: a second release, or one made while the
        // renderer scene still had the pointer, would differ.
        EXPECT_EQ(umbra.journal, std::vector<std::string>{"release"}) << c.name;
        EXPECT_EQ(Orvane::GetRendererScene().GetUmbraTome(), nullptr) << c.name;
        // The fake dies at the end of this iteration, so the global pointer to it has to be
        // cleared first.
        SetIUmbra(nullptr);
    }
}

TEST_F(SceneSettingsTest, StoredDataWithoutTheBlockKeepsTheDataAlreadyLoaded)
{
    SceneSettings* settings = ObjectTransferTesting::Produce<SceneSettings>();
    settings->SetOcclusionData(kBlock.data(), kBlock.size());
    SceneSettings* other = ObjectTransferTesting::Produce<SceneSettings>();
    // The other object is empty, so these bytes hold a count of 0. If they were applied to the
    // settings, the seven bytes would be lost.
    const dynamic_array<uint8_t> bytes = ObjectTransferTesting::WriteObject(*other);
    TypeTree tree;
    ObjectTransferTesting::GenerateObjectTree(*other, tree);
    const TypeTreeIterator block = ObjectTransferTesting::FindNode(tree.Root(), "m_PVSData");
    ASSERT_FALSE(block.IsNull());
    // The reader matches fields by name. With the node renamed, the stored data has no
    // "m_PVSData", and the field must keep its present value.
    tree.AssignNameString(block, "m_RetiredData"); // as stored by a build without the field
    ObjectTransferTesting::SafeReadObject(*settings, tree, bytes);
    EXPECT_EQ(StoredBlock(*settings), kBlock);

    // The same data with the field does replace it.
    TypeTree current;
    // Same bytes, but with the name intact: the empty block is now applied. This proves that the
    // missing name, not the empty content, protected the data before.
    ObjectTransferTesting::GenerateObjectTree(*other, current);
    ObjectTransferTesting::SafeReadObject(*settings, current, bytes);
    EXPECT_FALSE(settings->ShouldWriteForBuild());
}
