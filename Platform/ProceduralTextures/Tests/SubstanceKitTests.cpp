/*
 * Tests the package reader alone on good and damaged bytes, then the whole chain: a linker takes a
 * package, creates outputs from its graphs and links them into data, and a context turns that data
 * into a handle that computes textures. The Kit fixture holds the context and linker for one test
 * and passes what their callbacks report to vectors that the test owns. A test must lend those
 * vectors before it does anything that makes the matching callback fire. Handles are released by
 * the test itself, before the fixture goes away.
 */
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Platform/ProceduralTextures/Testing/SubstanceTestPackages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
using namespace SubstanceTestPackages;

TEST(SubstancePackageTest, AWrittenPackageReadsBack)
{
    // Two graphs of different kinds in one package show that the reader finds where the first ends
    // and the second begins. The 12 given to ImageGraph must come back in the b field of that
    // graph's output.
    const std::vector<uint8_t> bytes = Bytes({SolidGraph(), ImageGraph(12)});
    SubstanceKit::Package p;
    ASSERT_TRUE(SubstanceKit::ReadPackage(bytes.data(), bytes.size(), p));
    ASSERT_EQ(p.graphs.size(), 2u);
    EXPECT_EQ(p.graphs[0].prototypeName, "solid");
    EXPECT_EQ(p.graphs[0].inputs[2].identifier, "colour");
    EXPECT_EQ(p.graphs[1].outputs[0].b, 12u);
}

TEST(SubstancePackageTest, BrokenPackagesAreRefusedWithAReason)
{
    // Every case starts from a fresh copy of these valid bytes, so the single patched field is the
    // only possible cause of the refusal.
    const std::vector<uint8_t> good = Bytes({SolidGraph()});
    struct Case
    {
        // Byte position where the four bytes of value are written over the good package.
        size_t offset;
        uint32_t value;
        const char* reason;
    };
    // Offsets: magic 0, version 4, graph count 8, name length 12 (u16), name 14-18, input count 19.
    const Case cases[] = {
        {0, 0x12345678, "not a package"}, {4, 2, "unknown package version"},      {8, 0, "no graph"},
        {8, 65, "count past the data"},   {8, 0x7FFFFFFF, "count past the data"}, {19, 100000, "count past the data"},
        {23, 0, "input UID 0"},
    };
    // Counts are checked against the bytes that remain: 65 graphs is refused for the same reason
    // as 0x7FFFFFFF. The five-letter name ends at byte 18, so the input count starts at 19 and the
    // first input's UID at 23.
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        // memcpy is needed because offsets such as 19 and 23 are not aligned for a 32-bit store.
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        SubstanceKit::Package p;
        std::string error;
        EXPECT_FALSE(SubstanceKit::ReadPackage(bytes.data(), bytes.size(), p, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
    // Tries every proper prefix, from zero bytes to one byte short of the whole, so a package cut
    // at any point must be refused. No error string is passed here, as the reason depends on where
    // the cut falls.
    for (size_t cut = 0; cut < good.size(); ++cut)
    {
        SubstanceKit::Package p;
        EXPECT_FALSE(SubstanceKit::ReadPackage(good.data(), cut, p)) << cut;
    }
}

// Owns one context, one linker context and one linker for the length of a test. Declare it after
// the vectors it reports into, so that they outlive it.
struct Kit
{
    SubstanceContext_* context = nullptr;
    SubstanceLinkerContext_* linkerContext = nullptr;
    SubstanceLinkerHandle_* linker = nullptr;
    // The callbacks are captureless lambdas and cannot reach a Kit object, so they find their
    // vectors through these statics. Each points at a local of the running test and has to be set
    // again by the next test that needs it.
    static inline std::vector<std::string>* s_Events;
    static inline std::vector<std::pair<unsigned, unsigned>>* s_Collisions;

    Kit()
    {
        substanceKitJournalClear();
        // EXPECT is used here and in the value-returning helpers because ASSERT returns from the
        // function, which gtest allows only where the return type is void.
        EXPECT_EQ(substanceContextInitImpl(&context, nullptr, kSubstanceContextVersion, 0), 0u);
        // The unary plus turns the lambda into a plain function pointer, which can then be cast to
        // void*. The cast hides the signature from the compiler, so a wrong parameter list would
        // not be reported.
        substanceContextSetCallback(context, kSubstanceCallbackOutputCompleted,
                                    reinterpret_cast<void*>(+[](SubstanceHandle_*, unsigned index, size_t) {
                                        s_Events->push_back("completed " + std::to_string(index));
                                    }));
        EXPECT_EQ(substanceLinkerContextInit(&linkerContext, kSubstanceLinkerVersion, 27), 0u);
        substanceLinkerContextSetCallback(
            linkerContext, 4, reinterpret_cast<void*>(+[](SubstanceLinkerHandle_*, int, unsigned a, unsigned b) {
                // The pair holds the UID the package asked for, then the UID it was given instead.
                s_Collisions->emplace_back(a, b);
            }));
        EXPECT_EQ(substanceLinkerHandleInit(&linker, linkerContext), 0u);
    }
    ~Kit()
    {
        // Releases run in the reverse order of creation, since the linker was made from the linker
        // context.
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        substanceContextRelease(context);
    }
    // Creates a linker output and returns its new UID. Channels whose source is 0 are filled with
    // source, so Create(201) turns the default Identity(0) into a straight copy of output 201,
    // while a shuffle that already names its sources passes unchanged. The shuffle is taken by
    // value, so the caller's copy is not touched.
    unsigned Create(unsigned source, SubstanceLinkerShuffle_ shuffle = Identity(0), int mipCount = 1)
    {
        for (auto& c : shuffle.channels)
            if (c.outputUID == 0)
                c.outputUID = source;
        unsigned uid = 0;
        EXPECT_EQ(substanceLinkerHandleCreateOutput(linker, &uid, 0, mipCount, 2, &shuffle), 0u);
        return uid;
    }
    // Maps each of the four channels to the same channel of source; tests start from this and
    // change only the channels they care about.
    static SubstanceLinkerShuffle_ Identity(unsigned source)
    {
        SubstanceLinkerShuffle_ s;
        for (int i = 0; i < 4; ++i)
            s.channels[i] = {source, i, 0.0f, 1.0f};
        return s;
    }
    // Links what the linker holds at this point, so outputs, selections and constant inputs must
    // be set up first. The caller releases the returned handle.
    SubstanceHandle_* Link()
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(substanceLinkerHandleLink(linker, &data, &size), 0u);
        SubstanceHandle_* handle = nullptr;
        EXPECT_EQ(substanceHandleInit(&handle, context, data, size, nullptr), 0u);
        return handle;
    }
    // Copies the top level of one computed output at four bytes per pixel, 64 bytes for a 4 x 4
    // texture. The buffer handed out by the result belongs to the caller, so it is freed once
    // copied.
    std::vector<uint8_t> Fetch(SubstanceHandle_* h, unsigned uid)
    {
        SubstanceTexture_ t;
        EXPECT_EQ(substanceHandleGetOutputs(h, 2, uid, 1, &t), 0u);
        std::vector<uint8_t> px(static_cast<uint8_t*>(t.buffer),
                                static_cast<uint8_t*>(t.buffer) + t.level0Width * t.level0Height * 4);
        std::free(t.buffer);
        return px;
    }
};

TEST(SubstanceKitTest, ASecondPushOfAGraphRenamesEveryUIDThroughTheCallback)
{
    std::vector<std::pair<unsigned, unsigned>> collisions;
    Kit::s_Collisions = &collisions;
    Kit kit;
    const std::vector<uint8_t> package = Bytes({SolidGraph()});
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), package.size()), 0u);
    EXPECT_TRUE(collisions.empty());
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), package.size()), 0u);
    ASSERT_EQ(collisions.size(), 7u); // four inputs and three outputs
    // Collisions arrive with inputs before outputs: the first is input 101 and the seventh is
    // output 203.
    EXPECT_EQ(collisions[0].first, 101u);
    EXPECT_NE(collisions[0].second, 101u);
    EXPECT_EQ(collisions[6].first, 203u);
}

TEST(SubstanceKitTest, ComputedOutputsFollowTheirGeneratorsShuffleAndSelection)
{
    std::vector<std::string> events;
    Kit::s_Events = &events;
    Kit kit;
    const std::vector<uint8_t> package = Bytes({SolidGraph()});
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), package.size()), 0u);
    const unsigned solid = kit.Create(201);
    SubstanceLinkerShuffle_ swap = Kit::Identity(201);
    // The source is red, so exchanging channels 0 and 2 must give a blue pixel: byte 0 becomes 0
    // and byte 2 becomes 255.
    swap.channels[0].channel = 2; // red from blue
    swap.channels[2].channel = 0;
    const unsigned swapped = kit.Create(201, swap);
    const unsigned checker = kit.Create(203);
    substanceLinkerHandleSelectOutputs(kit.linker, 2, 0);
    // Selecting 201 keeps both outputs created from it, the plain and the swapped one, so after
    // 203 is selected too the checker sits at index 2.
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(kit.linker, 1, 201), 0u);
    ASSERT_EQ(substanceLinkerHandleSelectOutputs(kit.linker, 1, 203), 0u);
    EXPECT_EQ(substanceLinkerHandleSelectOutputs(kit.linker, 1, 999), unsigned(kSubstanceUnknownUID));
    SubstanceHandle_* h = kit.Link();
    ASSERT_NE(h, nullptr);
    SubstanceOutputDesc_ desc;
    ASSERT_EQ(substanceHandleGetOutputDesc(h, 2, &desc), 0u);
    EXPECT_EQ(desc.outputId, checker);
    EXPECT_EQ(desc.level0Width, 4u);
    const unsigned outputs[] = {solid, swapped, checker};
    ASSERT_EQ(substanceHandlePushOutputs(h, kSubstanceOutputCompute, outputs, 3, 0), 0u);
    ASSERT_EQ(substanceHandleStart(h, 0), 0u);
    // The events are compared right after the start call, so the computation must have finished by
    // the time that call returns.
    EXPECT_EQ(events, (std::vector<std::string>{"completed 0", "completed 1", "completed 2"}));
    EXPECT_EQ(kit.Fetch(h, solid)[0], 255);
    const std::vector<uint8_t> s = kit.Fetch(h, swapped);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(s[2], 255);
    // A 4 x 4 checker of 2 cells: white at (0,0), black at (2,0), white at (2,2).
    const std::vector<uint8_t> c = kit.Fetch(h, checker);
    EXPECT_EQ(c[0], 255);
    // A pixel's byte offset is (y * 4 + x) * 4, so (2,0) is at byte 8 and (2,2) at byte 40.
    EXPECT_EQ(c[2 * 4], 0);
    EXPECT_EQ(c[(2 * 4 + 2) * 4], 255);
    substanceHandleRelease(h);
}

// A stored level count says what to make at most: the result says what was made, since a
// reader sizes its copy by it.
TEST(SubstanceKitTest, AResultReportsTheLevelsItGeneratedNotTheLevelsAskedFor)
{
    // The events are not checked here, but the completion callback still writes to this vector
    // when the handle starts.
    std::vector<std::string> events;
    Kit::s_Events = &events;
    Kit kit;
    const std::vector<uint8_t> package = Bytes({SolidGraph()});
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), package.size()), 0u);
    // A request of 0 means the full chain, and 200 is cut down to it: 4, 2 and 1 pixels wide make
    // 3 levels.
    const struct
    {
        int asked;
        int made; // of a 4 x 4 output, whose full chain is 3 levels
    } cases[] = {{200, 3}, {0, 3}, {2, 2}, {1, 1}};
    std::vector<unsigned> uids;
    for (const auto& c : cases)
        uids.push_back(kit.Create(201, Kit::Identity(201), c.asked));
    // Nothing is selected in this test, and all the created outputs are still expected in the
    // handle.
    SubstanceHandle_* h = kit.Link();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(substanceHandlePushOutputs(h, kSubstanceOutputCompute, uids.data(), uids.size(), 0), 0u);
    ASSERT_EQ(substanceHandleStart(h, 0), 0u);
    for (size_t i = 0; i < uids.size(); ++i)
    {
        SubstanceTexture_ t;
        ASSERT_EQ(substanceHandleGetOutputs(h, 2, uids[i], 1, &t), 0u);
        EXPECT_EQ(t.level0Width, 4u);
        EXPECT_EQ(static_cast<int>(t.mipmapCount), cases[i].made) << cases[i].asked;
        std::free(t.buffer);
    }
    substanceHandleRelease(h);
}

TEST(SubstanceKitTest, ConstantInputsLeaveTheHandleAndFixTheSize)
{
    Kit kit;
    const std::vector<uint8_t> package = Bytes({SolidGraph()});
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), package.size()), 0u);
    const unsigned solid = kit.Create(201);
    // The size is given as powers of two: 3 and 1 stand for 8 x 2 pixels, which the output
    // description reports below.
    const int32_t size[4] = {3, 1, 0, 0};
    ASSERT_EQ(substanceLinkerConstifyInput(kit.linker, 101, size), 0u);
    SubstanceHandle_* h = kit.Link();
    SubstanceInputDesc_ in;
    // With input 101 made constant, the remaining inputs move down: index 0 is now 102, and index
    // 3, valid for four inputs, is out of range.
    ASSERT_EQ(substanceHandleGetInputDesc(h, 0, &in), 0u);
    EXPECT_EQ(in.inputId, 102u);
    EXPECT_EQ(substanceHandleGetInputDesc(h, 3, &in), unsigned(kSubstanceIndexOutOfRange));
    SubstanceOutputDesc_ desc;
    ASSERT_EQ(substanceHandleGetOutputDesc(h, 0, &desc), 0u);
    EXPECT_EQ(desc.outputId, solid);
    EXPECT_EQ(desc.level0Width, 8u);
    EXPECT_EQ(desc.level0Height, 2u);
    // Pushing a value of the wrong kit type is refused.
    const float v[4] = {1, 1, 1, 1};
    EXPECT_EQ(substanceHandlePushSetInput(h, 0, 0, 3, v, 0), unsigned(kSubstanceTypeMismatch));
    substanceHandleRelease(h);
}

TEST(SubstanceKitTest, BrokenLinkedDataAndBadVersionsAreRefused)
{
    Kit kit;
    SubstanceHandle_* h = nullptr;
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(substanceHandleInit(&h, kit.context, junk, sizeof(junk), nullptr), unsigned(kSubstanceInvalidData));
    SubstanceContext_* c = nullptr;
    EXPECT_EQ(substanceContextInitImpl(&c, nullptr, 0x10003, 0), unsigned(kSubstanceBadVersion));
    // The fixture already has its context, so the forced failure falls on the next init call. That
    // call passes the right version, which rules out a version error as the cause.
    substanceKitFailNextContextInit();
    EXPECT_NE(substanceContextInitImpl(&c, nullptr, kSubstanceContextVersion, 0), 0u);
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, junk, sizeof(junk)), unsigned(kSubstanceInvalidData));
}
} // namespace
