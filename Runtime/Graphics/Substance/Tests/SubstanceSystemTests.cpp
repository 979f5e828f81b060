/*
 * Runs procedural materials through the whole system: a material queues a request when it awakes
 * or is rebuilt, updates on the main thread pass the work to a worker, and a later update uploads
 * the results. Finish() drives this until nothing is left, while tests that need a state in
 * between step through Update and WaitForWorkerIdle themselves. What the kit was asked to do is
 * read from its journal, which keeps growing until it is cleared, so most tests clear it between
 * the first generation and the step under test. Flags, inputs and textures that should affect the
 * first link are set before AwakeFromLoad.
 */
#include "Runtime/Graphics/Substance/Tests/SubstanceTestFixture.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

namespace SubstanceTesting
{
namespace SubstanceSystemTests
{
namespace
{
using namespace SubstanceTestPackages;
using SubstanceTestPackages::Bytes;
using SubstanceThreadedTest = SubstanceTest;

// The solid graph's checker output only.
SubstanceKit::PackageGraph CheckerGraph(const char* name = "checker")
{
    // The list copies the third output before the assignment replaces the old ones, so reading
    // from the container being assigned is fine. With a single output, one generation shows up as
    // one "computed" entry.
    SubstanceKit::PackageGraph g = SolidGraph(name);
    g.outputs = {g.outputs[2]};
    return g;
}

TEST_F(SubstanceThreadedTest, ALoadedMaterialLinksPushesEverythingOnceAndUploadsItsOutputs)
{
    const SubstanceKit::PackageGraph graph = SolidGraph();
    SubstanceArchive* archive = MakeArchive(Bytes({graph}));
    ProceduralMaterial* material = MakeMaterial(archive, graph, "mat");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The request counts from the moment of the call, before any update has run.
    EXPECT_TRUE(material->IsProcessing());
    Finish();
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_FALSE(material->IsFlagSet(ProceduralMaterial::kFlagBroken));
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    // The value pass pushes every input and asks for every output; hints follow; then one
    // computation and a flush.
    const std::vector<std::string> calls =
        Only(substanceKitJournal(), {"pushInput", "pushOutputs", "hintInput", "hintOutputs", "start", "flush"});
    // Other calls may come first in the journal, so the check starts at the first push of input 0.
    const auto begin = std::find(calls.begin(), calls.end(), "pushInput 0 type 8");
    // If that push is missing, begin equals end and the distance is 0. The test then stops here,
    // before the range of eight is read.
    ASSERT_GE(calls.end() - begin, 8) << ::testing::PrintToString(calls);
    const std::vector<std::string> tail(begin, begin + 8);
    EXPECT_EQ(tail[0], "pushInput 0 type 8");
    EXPECT_EQ(tail[3], "pushInput 3 type 3");
    // rfind with position 0 is a prefix test, used because the rest of the entry is not fixed
    // here.
    EXPECT_EQ(tail[4].rfind("pushOutputs ", 0), 0u);
    EXPECT_EQ(tail[5].rfind("hintOutputs ", 0), 0u);
    EXPECT_EQ(tail[6], "start");
    EXPECT_EQ(tail[7], "flush");
    // The three outputs must all arrive, each with the size that the inputs ask for.
    for (size_t i = 0; i < 3; ++i)
    {
        ProceduralTexture* texture = Output(material, i);
        EXPECT_EQ(texture->GetUploadState(), ProceduralTextureData::kUploadGenerated) << i;
        EXPECT_EQ(texture->GetDataWidth(), 4) << i;
        EXPECT_EQ(texture->GetDataFormat(), kTexFormatRGBA32) << i;
    }
    EXPECT_EQ(System().GetPendingUploads(), 0);
    EXPECT_FALSE(System().IsProcessing());
}

TEST_F(SubstanceThreadedTest, ARebuildWithNothingChangedOnlyFlushesAndTheCounterReturnsToZero)
{
    const SubstanceKit::PackageGraph graph = SolidGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "mat");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    // Taken after the first generation, to show that the rebuild uploads nothing new.
    const int uploads = Output(material, 0)->GetUploadCountForTests();
    substanceKitJournalClear();
    material->RebuildTextures();
    // A second request while the first waits in the queue is dropped.
    material->RebuildTextures();
    // One and not two, so the counter follows queued requests and not calls. If the dropped call
    // were counted, it would never come back to zero.
    EXPECT_EQ(material->GetPendingRebuilds(), 1);
    Finish();
    EXPECT_EQ(material->GetPendingRebuilds(), 0);
    const std::vector<std::string> journal = substanceKitJournal();
    EXPECT_EQ(Count(journal, "pushInput"), 0u);
    EXPECT_EQ(Count(journal, "pushOutputs"), 0u);
    EXPECT_EQ(Count(journal, "computed"), 0u);
    // The request still travels the whole way to the kit, only without inputs or outputs to send.
    EXPECT_EQ(Count(journal, "flush"), 1u);
    EXPECT_EQ(Output(material, 0)->GetUploadCountForTests(), uploads);
}

TEST_F(SubstanceThreadedTest, AChangedInputPushesItselfAsValueAndHintAndRegeneratesWhatItAlters)
{
    const SubstanceKit::PackageGraph graph = SolidGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "mat");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    substanceKitJournalClear();
    material->SetSubstanceColor("colour", ColorRGBAf(0, 1, 0, 1));
    // Setting a value only marks the input. The mark is what makes the next rebuild push it, and
    // it is gone once the work is done.
    EXPECT_TRUE(material->FindSubstanceInput("colour")->IsFlagSet(kInputModified));
    material->RebuildTextures();
    Finish();
    const std::vector<std::string> calls =
        Only(substanceKitJournal(), {"pushInput", "hintInput", "pushOutputs", "start", "flush"});
    // Stops the test before the fixed indices below could run past the end.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[1], "pushInput 2 type 3");
    // The same input goes out twice, first as the value to compute with and later as a hint.
    EXPECT_EQ(calls[3], "hintInput 2 type 3");
    EXPECT_FALSE(material->FindSubstanceInput("colour")->IsFlagSet(kInputModified));
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 3u);
}

TEST_F(SubstanceThreadedTest, TwoGraphsOfOnePackageArePushedOnceAndTwoInstancesOfAGraphTwiceWithRenamedUIDs)
{
    const SubstanceKit::PackageGraph a = SolidGraph("a"), b = SolidGraph("b", 1000);
    SubstanceArchive* archive = MakeArchive(Bytes({a, b}));
    ProceduralMaterial* first = MakeMaterial(archive, a, "first");
    ProceduralMaterial* second = MakeMaterial(archive, b, "second");
    first->AwakeFromLoad(kDefaultAwakeFromLoad);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    // Two different graphs of one package fit into a single link, so one push serves both and they
    // get the same handle.
    EXPECT_EQ(Count(substanceKitJournal(), "linkerPush"), 1u);
    EXPECT_EQ(first->GetSubstanceHandle(), second->GetSubstanceHandle());
    EXPECT_EQ(Output(second, 0)->GetUploadState(), ProceduralTextureData::kUploadGenerated);

    substanceKitJournalClear();
    // Now two materials use the very same graph, so their identifiers would collide within one
    // link. The package is pushed a second time, with new identifiers for the second material.
    const SubstanceKit::PackageGraph same = SolidGraph("same");
    SubstanceArchive* shared = MakeArchive(Bytes({same}));
    ProceduralMaterial* one = MakeMaterial(shared, same, "one");
    ProceduralMaterial* two = MakeMaterial(shared, same, "two");
    one->AwakeFromLoad(kDefaultAwakeFromLoad);
    two->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    EXPECT_EQ(Count(substanceKitJournal(), "linkerPush"), 2u);
    const ProceduralTextureData& kept = one->GetData().outputs[0];
    const ProceduralTextureData& renamed = two->GetData().outputs[0];
    // The first material to awake keeps the identifiers of the package. For the second, packageUID
    // still names the original while linkerSourceUID differs from it.
    EXPECT_EQ(kept.linkerSourceUID, kept.packageUID);
    EXPECT_NE(renamed.linkerSourceUID, renamed.packageUID);
    // Inputs are renamed in the same way, so a value set on one material cannot end up in the
    // other.
    EXPECT_NE(two->GetInputs()[2].linkedIdentifier, two->GetInputs()[2].internalIdentifier);
    // Results come back under the renamed identifiers, and both materials must still receive their
    // own.
    EXPECT_EQ(Output(two, 2)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    EXPECT_EQ(Output(one, 2)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
}

TEST_F(SubstanceThreadedTest, ACloneSharesItsTexturesUntilItsFirstRebuildAndLoneClonesReuseLinkedData)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    ProceduralMaterial* source = MakeMaterial(MakeArchive(Bytes({graph})), graph, "source");
    source->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    ProceduralMaterial* clone = source->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsFlagSet(ProceduralMaterial::kFlagClone));
    // Until it is rebuilt, the clone points at the very same texture objects as its source.
    EXPECT_EQ(clone->GetTextures()[0], source->GetTextures()[0]);
    substanceKitJournalClear();
    clone->RebuildTextures();
    // The clone gets its own textures inside RebuildTextures, before any result exists. Otherwise
    // its results would overwrite what the source shows.
    EXPECT_NE(clone->GetTextures()[0], source->GetTextures()[0]);
    Finish();
    EXPECT_FALSE(clone->IsProcessing());
    EXPECT_EQ(Output(clone, 0)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    EXPECT_EQ(Count(substanceKitJournal(), "link outputs"), 1u);
    // A second lone clone finds the linked data its package stored for the first.
    ProceduralMaterial* again = source->Clone();
    substanceKitJournalClear();
    again->RebuildTextures();
    Finish();
    // No link this time, and the output is still generated from the stored data.
    EXPECT_EQ(Count(substanceKitJournal(), "link outputs"), 0u);
    EXPECT_EQ(Output(again, 0)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
}

TEST_F(SubstanceThreadedTest, ReloadAllUnloadsGeneratedOutputsAndGeneratesThemAgain)
{
    const SubstanceKit::PackageGraph graph = SolidGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "reload");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    substanceKitJournalClear();
    // Drops the deletions of the first generation, so the 3 below are the generated outputs being
    // unloaded.
    device.deletedTextures.clear();
    // No Finish() follows: the checks right after it expect the new textures, so this call has to
    // return with the work done.
    ProceduralMaterial::ReloadAll(true, true);
    EXPECT_EQ(device.deletedTextures.size(), 3u);
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 3u);
    EXPECT_TRUE(material->GetFlags() & ProceduralMaterial::kFlagReloaded);
    EXPECT_EQ(Output(material, 1)->GetUploadState(), ProceduralTextureData::kUploadGenerated);
    EXPECT_EQ(Output(material, 1)->GetDataWidth(), 4);
}

TEST_F(SubstanceThreadedTest, ConstantSizeAndSeedAreFixedAtLinkTimeAndAChangeLinksAgain)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "const");
    // The flag and the size have to be in place before the material awakes, because they go into
    // the link.
    material->EnableFlag(ProceduralMaterial::kFlagConstSizeAndSeed);
    // The size is given as powers of two: 3 and 1 mean 2^3 = 8 by 2^1 = 2.
    material->GetInputs()[0].value.scalar[0] = 3; // 8 x 2
    material->GetInputs()[0].value.scalar[1] = 1;
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    EXPECT_FALSE(material->IsFlagSet(ProceduralMaterial::kFlagBroken));
    const std::vector<std::string> journal = substanceKitJournal();
    EXPECT_EQ(Count(journal, "constify 101"), 1u);
    EXPECT_EQ(Count(journal, "constify 102"), 1u);
    // A constant input no longer exists in the handle, so pushing it would address an input that
    // is not there.
    EXPECT_EQ(Count(journal, "pushInput 0 type 8"), 0u); // not in the linked handle
    EXPECT_EQ(Output(material, 0)->GetDataWidth(), 8);
    EXPECT_EQ(Output(material, 0)->GetDataHeight(), 2);

    substanceKitJournalClear();
    // A fixed size cannot be changed by a push. The setter therefore clears the flag, and the
    // rebuild links once more with size and seed as ordinary inputs. The new value 1 gives 2^1 =
    // 2.
    material->SetSubstanceVector("$outputsize", Vector4f(1, 1, 0, 0));
    EXPECT_FALSE(material->IsFlagSet(ProceduralMaterial::kFlagConstSizeAndSeed));
    material->RebuildTextures();
    Finish();
    EXPECT_EQ(Count(substanceKitJournal(), "constify"), 0u);
    EXPECT_EQ(Count(substanceKitJournal(), "link outputs"), 1u);
    EXPECT_EQ(Output(material, 0)->GetDataWidth(), 2);
    EXPECT_EQ(material->GetPendingRebuilds(), 0);
}

TEST_F(SubstanceThreadedTest, ABakedMaterialIsNeitherLinkedNorBrokenAndKeepsItsBakedPixels)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    // There is no package at all. With the 3 passed here that is accepted, while the same material
    // without it ends up broken in the next test.
    ProceduralMaterial* material = MakeMaterial(nullptr, graph, "baked", 3);
    ProceduralTexture* texture = Output(material, 0);
    texture->GetWritableBakedParameters() = {2, 2, 1, kTexFormatRGBA32};
    // 2 x 2 pixels of 4 bytes are 16 bytes.
    texture->GetWritableBakedData().assign(16, 0x7F);
    texture->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(texture->GetUploadState(), ProceduralTextureData::kUploadBaked);
    // The baked bytes are released once they are uploaded, so the second awake has nothing left to
    // upload from and must keep the texture as it is.
    EXPECT_TRUE(texture->GetBakedData().empty());
    const int uploads = texture->GetUploadCountForTests();
    texture->AwakeFromLoad(kDefaultAwakeFromLoad); // baked already: no second upload
    EXPECT_EQ(texture->GetUploadCountForTests(), uploads);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    EXPECT_FALSE(material->IsFlagSet(ProceduralMaterial::kFlagBroken));
    EXPECT_EQ(material->GetSubstanceHandle(), nullptr);
    EXPECT_EQ(Count(substanceKitJournal(), "linkerPush"), 0u);
    EXPECT_FALSE(material->IsProcessing());
}

TEST_F(SubstanceThreadedTest, MissingPackageOrOutputsMakeTheMaterialBrokenAndNeverProcessed)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    ProceduralMaterial* noPackage = MakeMaterial(nullptr, graph, "nopackage");
    noPackage->AwakeFromLoad(kDefaultAwakeFromLoad);
    ProceduralMaterial* noOutputs = MakeMaterial(MakeArchive(Bytes({graph})), graph, "nooutputs");
    // The package is fine here, only the textures to write into are gone.
    noOutputs->GetTextures().clear();
    noOutputs->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    EXPECT_TRUE(noPackage->IsFlagSet(ProceduralMaterial::kFlagBroken));
    EXPECT_TRUE(noOutputs->IsFlagSet(ProceduralMaterial::kFlagBroken));
    EXPECT_FALSE(noPackage->IsProcessing());
    // Both faults are found before anything is handed to the kit.
    EXPECT_EQ(Count(substanceKitJournal(), "linkerPush"), 0u);
}

TEST_F(SubstanceThreadedTest, ABrokenPackageIsRefusedByTheKitAndBreaksTheMaterial)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    std::vector<uint8_t> bytes = Bytes({graph});
    // Cut short by three bytes. The material itself looks complete, so the fault only shows when
    // the kit is given the package.
    bytes.resize(bytes.size() - 3);
    ProceduralMaterial* material = MakeMaterial(MakeArchive(bytes), graph, "broken");
    // Has to exist before the load, as it can only hold what is logged during its lifetime.
    CapturedLog log;
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    EXPECT_TRUE(material->IsFlagSet(ProceduralMaterial::kFlagBroken));
    EXPECT_TRUE(log.Contains("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)")) << log.Text();
    EXPECT_FALSE(material->IsProcessing());
}

// Pairs the pixel format a graph asks for with the sample the kit should read for one red pixel.
struct ImageCase
{
    uint32_t format;
    unsigned sample;
};

// SubstanceTest has no parameter of its own. The second base supplies GetParam, which TEST_P
// needs.
class SubstanceImageThreadedTest : public SubstanceTest, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P(SubstanceImageThreadedTest, ARedPixelReachesTheKitInTheRequestedFormat)
{
    const SubstanceKit::PackageGraph graph = ImageGraph(GetParam().format);
    auto* red = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    red->InitTexture(1, 1, kTexFormatRGBA32);
    const uint8_t pixel[4] = {255, 0, 0, 255};
    ASSERT_TRUE(red->SetPixelData(pixel, 4));
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "image");
    // Set before the load, so that the first generation already reads this texture.
    material->GetInputs()[1].value.texture = red;
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    const auto samples = substanceKitLastImageSamples();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].first, 1u);
    EXPECT_EQ(samples[0].second, GetParam().sample);
    EXPECT_EQ(System().GetImageInputMaterialCount(material->GetSubstanceHandle()), 1u);
}

// From the pixel 255, 0, 0 the samples 255 and 65535 are full scale in 8 and 16 bits. 85 is (255 +
// 0 + 0) / 3, and 21760 is 85 x 256.
INSTANTIATE_TEST_SUITE_P(Formats, SubstanceImageThreadedTest,
                         ::testing::Values(ImageCase{12, 85}, ImageCase{28, 21760}, ImageCase{0, 255},
                                           ImageCase{16, 65535}));

TEST_F(SubstanceThreadedTest, AtMostFortyMaterialsAreUploadedInOneUpdate)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    SubstanceArchive* archive = MakeArchive(Bytes({graph}));
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 45; ++i)
    {
        materials.push_back(MakeMaterial(archive, graph, ("m" + std::to_string(i)).c_str()));
        materials.back()->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // Counts the materials whose results have been uploaded, since a material stays in processing
    // until then.
    auto done = [&] {
        return std::count_if(materials.begin(), materials.end(),
                             [](ProceduralMaterial* m) { return !m->IsProcessing(); });
    };
    // One frame at a time, the worker finishing each batch before the next frame.
    for (int frame = 0; frame < 100 && done() == 0; ++frame)
    {
        System().Update(false);
        // With the worker idle, all its results are waiting when the next update starts. Without
        // this, an update might find fewer than 40 and the count would depend on timing.
        ASSERT_TRUE(WaitForWorkerIdle());
    }
    EXPECT_EQ(done(), 40);
    // 45 - 40 = 5 stay queued, and the next update takes them.
    EXPECT_EQ(System().GetUploadEntriesForTests(), 5u);
    System().Update(false);
    EXPECT_EQ(done(), 45);
}

TEST_F(SubstanceThreadedTest, AMaterialDestroyedBeforeItsUploadDropsItsResults)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "gone");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Stops as soon as the result waits for the main thread. One more update would upload it and
    // the case would be lost.
    for (int frame = 0;
         frame < 100 && System().CountMainThreadMessagesForTests(SubstanceSystem::kMsgTextureResult) == 0; ++frame)
    {
        System().Update(false);
        ASSERT_TRUE(WaitForWorkerIdle());
    }
    ASSERT_EQ(System().CountMainThreadMessagesForTests(SubstanceSystem::kMsgTextureResult), 1u);
    // The queued message now refers to a material that no longer exists.
    delete_object_internal(material);
    material = nullptr;
    ASSERT_EQ(material, nullptr);
    Finish();
    // A dropped result must still be taken off the pending count, or the system would report work
    // forever.
    EXPECT_EQ(System().GetPendingUploads(), 0);
    EXPECT_FALSE(System().IsProcessing());
}

TEST_F(SubstanceThreadedTest, StopProcessingDropsQueuedWorkAndLaterRequestsRunAgain)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "stop");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    substanceKitJournalClear();
    // The new seed gives the rebuild something to compute. Without a change it would only flush,
    // and the zero below would prove nothing.
    material->SetSubstanceFloat("$randomseed", 1);
    material->RebuildTextures();
    // Called before any update, so the request is still in the queue when it is dropped.
    ProceduralMaterial::StopProcessing(true);
    EXPECT_FALSE(material->IsProcessing());
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 0u);
    // The seed is not set again: the change outlives the dropped request, and this rebuild
    // computes it.
    material->RebuildTextures();
    Finish();
    EXPECT_EQ(Count(substanceKitJournal(), "computed"), 1u);
}

TEST_F(SubstanceThreadedTest, ShutdownDuringATextureExtractionReturns)
{
    const SubstanceKit::PackageGraph graph = ImageGraph(0);
    auto* red = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    red->InitTexture(1, 1, kTexFormatRGBA32);
    const uint8_t pixel[4] = {255, 0, 0, 255};
    ASSERT_TRUE(red->SetPixelData(pixel, 4));
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "image");
    material->GetInputs()[1].value.texture = red;
    // The worker needs the main thread to supply the pixels of the image input. With answers
    // switched off it stays waiting, which holds the system in the state to be tested.
    System().SetAnswerExtractionsForTests(false);
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    bool waiting = false;
    for (int frame = 0; frame < 100 && !waiting; ++frame)
    {
        System().Update(false);
        // The worker either finishes its batch or stops in the extraction.
        ASSERT_TRUE(WaitForWorkerIdle([&] { return System().IsExtractionPendingForTests(); }));
        waiting = System().IsExtractionPendingForTests();
    }
    // Without this check the test could pass by shutting down an idle system.
    ASSERT_TRUE(waiting);
    // Shutdown has to release the waiting worker itself, since no answer will come. A failure
    // shows as a hang and not as a failed check.
    SubstanceSystem::Shutdown();
    EXPECT_EQ(GetSubstanceSystemPtr(), nullptr);
}

TEST_F(SubstanceThreadedTest, UsageTwoOnOneProcessorUsesProcessorZeroAndBudgetsFollowTheCacheSize)
{
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    ProceduralMaterial* material = MakeMaterial(MakeArchive(Bytes({graph})), graph, "budget");
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    Finish();
    // The tests may run on a machine with many processors, so the count is forced to 1 for the
    // case where usage 2 has no second one to use.
    SubstanceSystem::SetProcessorCountForTests(1);
    ProceduralMaterial::SetProceduralProcessorUsage(2);
    material->SetCacheSize(kProceduralCacheMedium);
    substanceKitJournalClear();
    // A changed input makes the rebuild compute, which is where the processing budget matters.
    material->SetSubstanceFloat("$randomseed", 3);
    material->RebuildTextures();
    Finish();
    // Undone before the ASSERT below, which leaves the test at once when it fails and would skip
    // this line.
    SubstanceSystem::SetProcessorCountForTests(0);
    const std::vector<std::string> budget = Only(substanceKitJournal(), {"switchHard"});
    ASSERT_FALSE(budget.empty());
    // The processing level is one step above the cache size: 256 MiB, on processor 0 only.
    EXPECT_EQ(budget.back(), "switchHard budget 268435456 processors 1");
    EXPECT_EQ(GetProceduralMemoryBudget(7), 1u);
}

// Starts the system with a kit whose context cannot be created, and keeps the log of the whole
// run.
class SubstanceNoContextThreadedTest : public SubstanceTest
{
protected:
    // The failure has to be requested and the log opened before the base class starts the system,
    // because that is when the context is created and the error is written.
    void SetUp() override
    {
        substanceKitFailNextContextInit();
        log = std::make_unique<CapturedLog>();
        SubstanceTest::SetUp();
    }
    // The log closes last, so it also covers the shutdown of a system without a context.
    void TearDown() override
    {
        SubstanceTest::TearDown();
        log.reset();
    }
    std::unique_ptr<CapturedLog> log;
};

TEST_F(SubstanceNoContextThreadedTest, AFailedKitContextLeavesTheSystemUpAndBreaksEveryMaterialWithOneError)
{
    // The system object exists all the same, so materials can ask it for work and get a clear
    // answer.
    EXPECT_TRUE(System().IsContextBroken());
    const SubstanceKit::PackageGraph graph = CheckerGraph();
    SubstanceArchive* archive = MakeArchive(Bytes({graph}));
    ProceduralMaterial* a = MakeMaterial(archive, graph, "a");
    ProceduralMaterial* b = MakeMaterial(archive, graph, "b");
    a->AwakeFromLoad(kDefaultAwakeFromLoad);
    b->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Must come to an end although nothing can be computed, so broken materials may not stay in
    // the queue.
    Finish();
    EXPECT_TRUE(a->IsFlagSet(ProceduralMaterial::kFlagBroken));
    EXPECT_TRUE(b->IsFlagSet(ProceduralMaterial::kFlagBroken));
    EXPECT_FALSE(a->IsProcessing());
    // The error belongs to the context and not to the materials: two of them fail, and it is
    // logged once.
    EXPECT_EQ(log->Count("Failed to initialize the Substance engine context"), 1u);
}
} // namespace
} // namespace SubstanceSystemTests
} // namespace SubstanceTesting
