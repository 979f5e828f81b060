#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Each test starts with an empty table and leaves one behind, as the start-up would. What waits
// for a start-up (the module-level names, when no start-up ran yet in this process) is taken in by
// one first, so that the table the test gets is empty however the tests are ordered.
class FastPropertyNameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Prismel::CommonPropertyNames::StaticInitialize();
        Prismel::CommonPropertyNames::StaticCleanup();
        Prismel::CommonPropertyNames::StaticInitialize();
    }
};
} // namespace

TEST_F(FastPropertyNameTest, NamesAreNumberedInTheOrderTheyAreFirstInterned)
{
    Prismel::FastPropertyName color("_Color");
    Prismel::FastPropertyName mainTex("_MainTex");
    Prismel::FastPropertyName colorAgain("_Color");
    EXPECT_EQ(color.index, 0);
    EXPECT_EQ(mainTex.index, 1);
    EXPECT_EQ(colorAgain, color);
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Cutoff"), 2); // the list grew only once per text
    EXPECT_STREQ(mainTex.GetName(), "_MainTex");

    Prismel::FastPropertyName unset;
    EXPECT_FALSE(unset.IsValid());
    EXPECT_STREQ(unset.GetName(), "<noninit>");
    Prismel::FastPropertyName beyond;
    beyond.index = 99;
    EXPECT_STREQ(beyond.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, NamesInitialisedBeforeTheTableWaitForIt)
{
    Prismel::CommonPropertyNames::StaticCleanup();
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Early"), -1);
    // Static storage, as module-level names have; initialised by each run of the test, since a
    // constructor of a local static would run in the first only.
    static Prismel::FastPropertyName s_First, s_Second;
    s_First.Init("_Glossiness");
    s_Second.Init("_BumpMap");
    EXPECT_EQ(s_First.index, -1);
    EXPECT_EQ(s_Second.index, -1);

    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(s_First.index, 0); // in queue order
    EXPECT_EQ(s_Second.index, 1);
    EXPECT_STREQ(s_Second.GetName(), "_BumpMap");

    // The queue is not replayed by a later start-up.
    Prismel::CommonPropertyNames::StaticCleanup();
    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Another"), 0);
}

// Code that looks a name up on each use makes it on the stack; while the table is down only names
// elsewhere (static storage, the heap) wait for it, and the start-up must not write where a name
// on the stack was.
TEST_F(FastPropertyNameTest, NamesOffTheStackWaitForTheTableAndNamesOnItDoNot)
{
    Prismel::CommonPropertyNames::StaticCleanup();
    static Prismel::FastPropertyName s_Kept, s_Later; // initialised by each run, as above
    s_Kept.Init("_Kept");
    {
        Prismel::FastPropertyName onTheStack("_LookedUpOnEachUse");
        EXPECT_EQ(onTheStack.index, -1);
    }
    // Storage that outlives the name shows a write the sanitizer would not.
    alignas(Prismel::FastPropertyName) unsigned char storage[sizeof(Prismel::FastPropertyName)];
    new (storage) Prismel::FastPropertyName("_InStorage");
    const int sentinel = 0x5A5A5A5A;
    std::memcpy(storage, &sentinel, sizeof(sentinel));
    auto onTheHeap = std::make_unique<Prismel::FastPropertyName>("_OnTheHeap");
    s_Later.Init("_Later");

    Prismel::CommonPropertyNames::StaticInitialize();
    int after = 0;
    std::memcpy(&after, storage, sizeof(after));
    EXPECT_EQ(after, sentinel);
    // The names off the stack were interned in their order, with nothing between them.
    EXPECT_EQ(s_Kept.index, 0);
    EXPECT_EQ(onTheHeap->index, 1);
    EXPECT_EQ(s_Later.index, 2);
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_LookedUpOnEachUse"), 3);
}

// Each thread's own stack counts, whichever thread asked first: a name on a second thread's
// stack does not wait for the table either, and one that thread makes on the heap does.
TEST_F(FastPropertyNameTest, ANameOnAnotherThreadsStackDoesNotWaitEither)
{
    Prismel::CommonPropertyNames::StaticCleanup();
    {
        Prismel::FastPropertyName onThisStack("_OnTheFirstStack");
        EXPECT_EQ(onThisStack.index, -1);
    }
    std::unique_ptr<Prismel::FastPropertyName> madeThere;
    std::thread(
        [&]
        {
            Prismel::FastPropertyName onThatStack("_OnTheSecondStack");
            madeThere = std::make_unique<Prismel::FastPropertyName>("_MadeThereOnTheHeap");
        })
        .join();
    // The thread and its stack are gone: the start-up must not write there.
    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(madeThere->index, 0) << "only the name on the heap waited";
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_OnTheSecondStack"), 1);
}

// A name kept for the life of the process follows the table through a clean-up and start-up,
// which number the names afresh, and reads -1 while the table is down.
TEST_F(FastPropertyNameTest, AKeptNameIsNumberedByTheTableOfTheMoment)
{
    const Prismel::KeptPropertyName kept("_Kept");
    const Prismel::KeptPropertyName builtin("orvane_LightPosition2");
    EXPECT_EQ(kept.Get().index, 0);
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Other"), 1);
    EXPECT_EQ(kept.Get().index, 0);

    Prismel::CommonPropertyNames::StaticCleanup();
    EXPECT_EQ(kept.Get().index, -1);
    EXPECT_EQ(builtin.Get().index, -1);

    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_First"), 0);
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Second"), 1);
    EXPECT_EQ(kept.Get().index, 2);
    EXPECT_STREQ(kept.Get().GetName(), "_Kept");
    EXPECT_EQ(static_cast<uint32_t>(builtin.Get().index), Prismel::kBuiltinVectorBits | 10u);
}

TEST_F(FastPropertyNameTest, BuiltinParametersCarryTheirKindAndNumber)
{
    struct Case
    {
        const char* text;
        uint32_t index;
        const char* name; // what GetName gives back: the primary text
    } cases[] = {
        {"glstate_light2_position", 0x40000000u | 10, "orvane_LightPosition2"},
        {"orvane_BillboardCameraParams", 0x40000000u | 117, "orvane_BillboardCameraParams"},
        {"orvane_World2Shadow0", 0x80000005u, "_World2Shadow"},
        {"_World2Shadow", 0x80000005u, "_World2Shadow"},
        {"orvane_World2Shadow3", 0x80000008u, "_World2Shadow3"},
        {"orvane_CameraInvProjection", 0x80000000u | 16, "orvane_CameraInvProjection"},
        {"white", 0xC0000000u, "white"},
        {"_PlanarReflectionTex2", 0xC0000000u | 23, "_PlanarReflectionTex2"},
    };
    for (const Case& c : cases)
    {
        Prismel::FastPropertyName name(c.text);
        EXPECT_EQ(static_cast<uint32_t>(name.index), c.index) << c.text;
        EXPECT_TRUE(name.IsBuiltin()) << c.text;
        EXPECT_STREQ(name.GetName(), c.name) << c.text;
    }
    // Per-instance matrices are ordinary names; only program set-up treats them specially.
    Prismel::FastPropertyName mvp("glstate_matrix_mvp");
    EXPECT_EQ(mvp.index, 0);
    EXPECT_FALSE(mvp.IsBuiltin());
    EXPECT_STREQ(mvp.GetName(), "glstate_matrix_mvp");
    // Built-in names never take an ordinary index.
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_Next"), 1);

    Prismel::FastPropertyName pastTheTable;
    pastTheTable.index = static_cast<int>(0x40000000u | 118);
    EXPECT_STREQ(pastTheTable.GetName(), "<noninit>");
}

TEST_F(FastPropertyNameTest, HashesFindInternedNamesOnly)
{
    EXPECT_EQ(Prismel::GenerateFastPropertyName28BitHash("_MainTex"), 0x0D6A83C9u);
    EXPECT_EQ(Prismel::GenerateFastPropertyName28BitHash(""), 0u);

    Prismel::FastPropertyName color("_Color");
    Prismel::FastPropertyName white("white");
    Prismel::FastPropertyName found;
    found.InitBy28BitHash(Prismel::GenerateFastPropertyName28BitHash("_Color"));
    EXPECT_EQ(found, color);
    found.InitBy28BitHash(Prismel::GenerateFastPropertyName28BitHash("white"));
    EXPECT_EQ(found, white);
    found.InitBy28BitHash(Prismel::GenerateFastPropertyName28BitHash("_MainTex")); // never interned
    EXPECT_EQ(found.index, -1);
    EXPECT_EQ(Prismel::GetFastPropertyIndexByName("_MainTex"), 1); // and the lookup interned nothing

    Prismel::CommonPropertyNames::StaticCleanup();
    found.index = 7;
    found.InitBy28BitHash(Prismel::GenerateFastPropertyName28BitHash("_Color"));
    EXPECT_EQ(found.index, -1);
}

TEST_F(FastPropertyNameTest, TheStaticQueueRefusesNamesPastItsEnd)
{
    enum
    {
        kQueue = Prismel::CommonPropertyNames::kMaxStaticInitializedNames
    };
    // Static, as module-level names are: the table fills them in after this test's scope.
    static std::vector<std::string> s_Texts;
    static Prismel::FastPropertyName s_Names[kQueue + 1];
    s_Texts.clear();
    for (int i = 0; i <= kQueue; ++i)
        s_Texts.push_back("_Queued" + std::to_string(i));

    Prismel::CommonPropertyNames::StaticCleanup();
    CapturedLog log;
    for (int i = 0; i < kQueue; ++i)
        s_Names[i].Init(s_Texts[i].c_str());
    EXPECT_EQ(log.Text(), "");
    s_Names[kQueue].Init(s_Texts[kQueue].c_str());
    EXPECT_TRUE(log.Contains("'_Queued500' is ignored")) << log.Text();

    Prismel::CommonPropertyNames::StaticInitialize();
    EXPECT_EQ(s_Names[0].index, 0);
    EXPECT_EQ(s_Names[kQueue - 1].index, kQueue - 1);
    EXPECT_EQ(s_Names[kQueue].index, -1);
}

TEST_F(FastPropertyNameTest, TheEngineQueuesFewerModuleNamesThanTheQueueHolds)
{
    const int queued = Prismel::CommonPropertyNames::GetStaticConstructionQueuedCount();
    std::printf("module-level property names queued at static construction: %d\n", queued);
    EXPECT_GE(queued, 0);
    EXPECT_LE(queued, static_cast<int>(Prismel::CommonPropertyNames::kMaxStaticInitializedNames));
}
