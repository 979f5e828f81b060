/*
 * Checks the defaults, the stored form and the load-time behaviour of PlayerSettings. Most tests
 * write an object to bytes, generate its type tree, find a field's offset by walking the tree over
 * those bytes, patch the value and read the result back. Offsets depend on variable-length fields,
 * so they hold only for the bytes they were computed from. The manager slot, graphics device,
 * capability flag and cursor manager are global and are put back in TearDown.
 */
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/ObjectModelFixture.h"
#include "Runtime/BaseClasses/Tests/ObjectTransferTestHelpers.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/Cursor.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace ObjectModelTesting;
using namespace ObjectTransferTesting;

namespace
{
class PlayerSettingsSerializeTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        settings = MakeSettings();
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        // The cursor test installs a device that is local to its body and gone by now, so the
        // pointer is dropped before the cursors are cleaned up.
        SetGfxDevice(nullptr);
        GetGraphicsCaps().hasSRGBReadWrite = false;
        Cursors::CleanupCursors();
        ObjectModelTest::TearDown();
    }
    // Reset is what fills in the defaults. An object that is only produced has an empty bundle
    // identifier, which one test below relies on.
    static PlayerSettings* MakeSettings()
    {
        PlayerSettings* made = Produce<PlayerSettings>();
        made->Reset();
        return made;
    }
    // Copies the bytes out because the offset need not be aligned for an int. The caller makes
    // sure that four bytes are left at the offset.
    static int32_t IntAt(const dynamic_array<uint8_t>& bytes, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }
    // Where each top-level field starts in the stream, by walking the tree over the bytes.
    static std::map<std::string, size_t> StreamOffsets(const TypeTree& tree, const dynamic_array<uint8_t>& bytes)
    {
        std::map<std::string, size_t> offsets;
        // The walk swaps bytes in place as it goes, so it works on a copy and the caller's stream
        // stays as it was.
        dynamic_array<uint8_t> scratch = bytes;
        size_t position = 0;
        for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        {
            // Recorded before the walk moves on, since the call below returns where the next field
            // starts. The first field is a padded bool at 0, so the second one starts at 4.
            offsets[child.Name()] = position;
            position = serialize_test::SwapStreamByTree(child, scratch, position);
        }
        return offsets;
    }
    // The default stream with one 32-bit field replaced, read through its tree.
    void ReadWithField(PlayerSettings& target, const char* field, int value)
    {
        TypeTree tree;
        GenerateObjectTree(*settings, tree);
        dynamic_array<uint8_t> bytes = WriteObject(*settings);
        const auto offsets = StreamOffsets(tree, bytes);
        ASSERT_EQ(offsets.count(field), 1u) << field;
        std::memcpy(bytes.data() + offsets.at(field), &value, sizeof(value));
        SafeReadObject(target, tree, bytes);
    }

    PlayerSettings* settings = nullptr;
};
} // namespace

TEST_F(PlayerSettingsSerializeTest, AResetObjectHasTheDocumentedDefaults)
{
    EXPECT_EQ(settings->GetBundleIdentifier(), "com.Company.ProductName");
    EXPECT_EQ(settings->GetBundleVersion(), "1.0");
    EXPECT_EQ(settings->GetDefaultScreenOrientation(), PlayerSettings::kAutoRotation);
    EXPECT_EQ(settings->GetShowActivityIndicatorOnLoading(), -1);
    EXPECT_EQ(settings->GetAccelerometerFrequency(), 60);
    EXPECT_TRUE(settings->GetSubmitAnalytics());
    EXPECT_EQ(settings->GetRenderingPathRuntime(), PlayerSettings::kForward);
    EXPECT_TRUE(settings->GetAbsoluteURL().empty());
    for (int orientation = 0; orientation < 4; ++orientation)
        EXPECT_TRUE(settings->GetAutoRotationAllowed(orientation)) << orientation;
}

TEST_F(PlayerSettingsSerializeTest, TheStreamedFormPadsAfterTheFirstBoolAndKeepsTheFieldOrder)
{
    const dynamic_array<uint8_t> bytes = WriteObject(*settings);
    ASSERT_GE(bytes.size(), 12u);
    // The leading bool takes one byte, and three zero bytes of padding bring the next int to
    // offset 4.
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(IntAt(bytes, 4), 4); // "defaultScreenOrientation"
    EXPECT_EQ(IntAt(bytes, 8), 2); // "targetDevice"

    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    EXPECT_STREQ(tree.Root().Name(), "Base");
    EXPECT_STREQ(tree.Root().Type(), "PlayerSettings");
    EXPECT_EQ(tree.Root().GetNode().m_Version, 8);
    std::vector<std::string> names;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        names.push_back(child.Name());
    // The count and the names at 0, 7, 77 and the end pin the layout: a field added in the middle
    // changes the count and shifts the names behind it.
    ASSERT_EQ(names.size(), 89u);
    EXPECT_EQ(names.front(), "AndroidProfiler");
    EXPECT_EQ(names[7], "defaultCursor");
    EXPECT_EQ(names[77], "m_SupportedAspectRatios");
    EXPECT_EQ(names.back(), "cloudEnabled");

    struct Expected
    {
        const char* name;
        const char* type;
        // Only the alignment and vector bits are compared; the check masks out any other flag on
        // the node.
        uint32_t flags;
    };
    const Expected expected[] = {
        {"AndroidProfiler", "bool", kAlignBytesFlag},
        {"accelerometerFrequency", "int", kAlignBytesFlag},
        {"companyName", "string", 0},
        {"defaultCursor", "PPtr<Texture2D>", 0},
        {"cursorHotspot", "Vector2f", kTransferAsVectorMask},
        {"m_MTRendering", "bool", 0},
        {"xboxSpeechDB", "unsigned int", 0},
        {"m_SupportedAspectRatios", "AspectRatios", 0},
        {"Others", "bool", kAlignBytesFlag},
        {"preloadedAssets", "vector", 0},
        {"virtualRealitySupported", "bool", kAlignBytesFlag},
        {"cloudEnabled", "bool", 0},
    };
    for (const Expected& e : expected)
    {
        TypeTreeIterator node = FindNode(tree.Root(), e.name);
        ASSERT_FALSE(node.IsNull()) << e.name;
        EXPECT_STREQ(node.Type(), e.type) << e.name;
        EXPECT_EQ(node.GetNode().m_MetaFlag & (kAlignBytesFlag | kTransferAsVectorMask), e.flags) << e.name;
    }
}

// Ints are numbered from 100 upwards, so two fields read in the wrong order would show up as
// exchanged numbers. Only top-level ints and bools are changed; strings, references and nested
// values keep their defaults.
TEST_F(PlayerSettingsSerializeTest, EveryFieldSurvivesStreamedSwappedAndCheckedReads)
{
    // Non-default values through the stored form itself: every int gets its own number.
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    dynamic_array<uint8_t> bytes = WriteObject(*settings);
    const auto offsets = StreamOffsets(tree, bytes);
    int next = 100;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
    {
        const std::string type = child.Type();
        const size_t at = offsets.at(child.Name());
        if (type == "int" || type == "unsigned int")
        {
            const int value = next++;
            std::memcpy(bytes.data() + at, &value, sizeof(value));
        }
        else if (type == "bool")
            bytes[at] ^= 1;
    }
    PlayerSettings* source = MakeSettings();
    // The read has to use up exactly the whole stream, and writing the object again has to give
    // the same bytes, so a field that is skipped or altered on the way is noticed.
    ASSERT_EQ(ReadObject<false>(*source, bytes), bytes.size());
    const dynamic_array<uint8_t> expected = WriteObject(*source);
    ASSERT_EQ(expected.size(), bytes.size());
    EXPECT_TRUE(std::memcmp(expected.data(), bytes.data(), bytes.size()) == 0);

    // Each read starts from a fresh default object, so a field that was not read would keep its
    // default. Comparing the written bytes also covers fields that have no getter here.
    ExpectRoundTripsAllWays<PlayerSettings>(
        *source, [] { return MakeSettings(); },
        [&](PlayerSettings& read)
        {
            const dynamic_array<uint8_t> again = WriteObject(read);
            ASSERT_EQ(again.size(), expected.size());
            EXPECT_TRUE(std::memcmp(again.data(), expected.data(), expected.size()) == 0);
        });
}

TEST_F(PlayerSettingsSerializeTest, OldBundleIdentifierNameFillsBundleIdentifier)
{
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    const dynamic_array<uint8_t> bytes = WriteObject(*settings);
    TypeTreeIterator bundle = FindNode(tree.Root(), "bundleIdentifier");
    ASSERT_FALSE(bundle.IsNull());
    // Only the name in the tree changes; the bytes stay the same, which gives a stream that looks
    // as if it had been stored under the old name.
    tree.AssignNameString(bundle, "iPhoneBundleIdentifier");
    PlayerSettings* read = Produce<PlayerSettings>(); // not reset: the identifier starts empty
    SafeReadObject(*read, tree, bytes);
    EXPECT_EQ(read->GetBundleIdentifier(), "com.Company.ProductName");
    EXPECT_EQ(read->GetBundleVersion(), "1.0");
}

TEST_F(PlayerSettingsSerializeTest, OldHardwareStatisticsNameFillsSubmitAnalytics)
{
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    dynamic_array<uint8_t> bytes = WriteObject(*settings);
    TypeTreeIterator node = FindNode(tree.Root(), "submitAnalytics");
    ASSERT_FALSE(node.IsNull());
    // The stored value is 0 because the default is true; otherwise a field that was not read would
    // pass too. The offset is looked up before the rename, as the offsets are keyed by the names
    // in the tree.
    bytes[StreamOffsets(tree, bytes).at("submitAnalytics")] = 0;
    tree.AssignNameString(node, "enableHWStatistics");
    PlayerSettings* read = MakeSettings();
    ASSERT_TRUE(read->GetSubmitAnalytics());
    SafeReadObject(*read, tree, bytes);
    EXPECT_FALSE(read->GetSubmitAnalytics());
}

// The rendering path is held to 0 to 3, so 7 becomes 3, -2 becomes 0 and 2 stays. The colour space
// is held to 0 and 1, so 5 becomes 1 and -1 becomes 0. The mobile path is left alone: 9 stays 9.
TEST_F(PlayerSettingsSerializeTest, CheckConsistencyClampsRenderingPathAndColourSpaceOnly)
{
    struct Case
    {
        const char* field;
        int stored;
        // The three result columns are checked in all rows, so a row also shows that the two
        // fields it did not patch keep their defaults: 1, 1 and 0.
        int renderingPath;
        int mobilePath;
        int colorSpace;
    };
    const Case cases[] = {
        {"m_RenderingPath", 7, 3, 1, 0},    {"m_RenderingPath", -2, 0, 1, 0},    {"m_RenderingPath", 2, 2, 1, 0},
        {"m_ActiveColorSpace", 5, 1, 1, 1}, {"m_ActiveColorSpace", -1, 1, 1, 0}, {"m_MobileRenderingPath", 9, 1, 9, 0},
    };
    for (const Case& c : cases)
    {
        PlayerSettings* read = MakeSettings();
        ReadWithField(*read, c.field, c.stored);
        read->CheckConsistency();
        EXPECT_EQ(read->GetRenderingPath(), c.renderingPath) << c.field << " " << c.stored;
        // This getter gives back the mobile path here: it follows m_MobileRenderingPath and
        // ignores changes to m_RenderingPath.
        EXPECT_EQ(read->GetRenderingPathRuntime(), c.mobilePath) << c.field << " " << c.stored;
        EXPECT_EQ(read->GetDesiredColorSpace(), c.colorSpace) << c.field << " " << c.stored;
    }
}

// The capability is looked at on each call and the stored value is kept, so the same object
// answers 0 without support and 1 once the flag is set.
TEST_F(PlayerSettingsSerializeTest, TheValidatedColourSpaceNeedsLinearRenderingSupport)
{
    ReadWithField(*settings, "m_ActiveColorSpace", 1);
    GetGraphicsCaps().hasSRGBReadWrite = false;
    EXPECT_EQ(settings->GetValidatedColorSpace(), 0);
    GetGraphicsCaps().hasSRGBReadWrite = true;
    EXPECT_EQ(settings->GetValidatedColorSpace(), 1);
}

TEST_F(PlayerSettingsSerializeTest, TheDefaultCursorIsInstalledOnlyWhenLoadedWithADevice)
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(kClassTexture2D, 0, kMemTexture, kCreateObjectDefault));
    const int textureID = texture->GetInstanceID();
    // The cursor is the first reference; its instance ID is stored as it stands here.
    ReadWithField(*settings, "defaultCursor", textureID);
    ASSERT_EQ(settings->GetDefaultCursor().GetInstanceID(), textureID);

    // Gives 0 both when there is no cursor manager and when the manager holds no texture, so the
    // checks need not tell the two apart.
    auto installed = []
    {
        const auto* manager = Cursors::GetCursorManagerPtr();
        return manager == nullptr ? 0 : manager->defaultCursor.textureInstanceID;
    };
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(installed(), 0); // no device yet

    GfxDeviceNull device;
    SetGfxDevice(&device);
    // Even with a device these modes must not install the cursor. Disk and threaded combined is
    // refused while threaded alone is accepted below, so the mode counts as a whole value and not
    // bit by bit.
    for (AwakeFromLoadMode mode : {kDefaultAwakeFromLoad, AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded),
                                   kInstantiateOrCreateFromCodeAwakeFromLoad})
    {
        settings->AwakeFromLoad(mode);
        EXPECT_EQ(installed(), 0) << mode;
    }
    settings->AwakeFromLoad(kDidLoadThreaded);
    EXPECT_EQ(installed(), textureID);

    // Clears the cursor installed just above; its texture ID would otherwise hide whether
    // PostInitializeClass did anything.
    Cursors::CleanupCursors();
    PlayerSettings::PostInitializeClass(); // slot 0 empty: nothing
    EXPECT_EQ(installed(), 0);
    // PostInitializeClass takes no object and finds the settings through this slot, so the same
    // call now installs the cursor.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(installed(), textureID);
}

namespace
{
// Notes the IDs in the order they are visited and returns them unchanged, so the remap leaves the
// settings as they were.
struct PlayerSettingsRecordingIDs : GenerateIDFunctor
{
    std::vector<int> seen;
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags) override
    {
        seen.push_back(oldInstanceID);
        return oldInstanceID;
    }
};
} // namespace

TEST_F(PlayerSettingsSerializeTest, TheReferenceRemapVisitsTheFourReferenceFieldsInOrder)
{
    TypeTree tree;
    GenerateObjectTree(*settings, tree);
    const dynamic_array<uint8_t> original = WriteObject(*settings);
    const auto offsets = StreamOffsets(tree, original);
    auto put = [](std::vector<uint8_t>& out, size_t at, int32_t value) { std::memcpy(out.data() + at, &value, 4); };

    // The three single references get IDs 11 to 13; two preloaded assets 21 and 22 go in
    // place of the empty list.
    std::vector<uint8_t> edited(original.begin(), original.end());
    // The single references are patched before the list is enlarged, because the insertion moves
    // whatever lies behind it by 24 bytes and the offsets come from the original stream.
    put(edited, offsets.at("defaultCursor"), 11);
    put(edited, offsets.at("m_VirtualRealitySplashScreen"), 12);
    put(edited, offsets.at("ps3SplashScreen"), 13);
    const size_t list = offsets.at("preloadedAssets");
    // A 4-byte count followed by two entries of 12 bytes each. The count 2 goes to offset 0 and
    // the IDs to 4 and 16; the other 8 bytes of an entry stay zero.
    std::vector<uint8_t> entries(4 + 2 * 12, 0);
    put(entries, 0, 2);
    put(entries, 4, 21);
    put(entries, 16, 22);
    edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(list),
                 edited.begin() + static_cast<std::ptrdiff_t>(list + 4));
    edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(list), entries.begin(), entries.end());
    dynamic_array<uint8_t> bytes;
    bytes.assign(edited.data(), edited.data() + edited.size());

    PlayerSettings* read = MakeSettings();
    // Using up the whole edited stream shows that the fields behind the enlarged list were still
    // found in their places.
    ASSERT_EQ(ReadObject<false>(*read, bytes), bytes.size());
    ASSERT_EQ(read->GetPreloadedAssets().size(), 2u);

    PlayerSettingsRecordingIDs recorder;
    RemapPPtrTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&recorder);
    read->VirtualRedirectTransfer(remap);
    // The IDs come in the order the fields are transferred, with the entries of the preloaded list
    // last and in list order.
    EXPECT_EQ(recorder.seen, (std::vector<int>{11, 12, 13, 21, 22}));
}
