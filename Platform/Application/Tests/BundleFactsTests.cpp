/*
 * Checks how a property list becomes typed facts: the conversions of the getters, the refusal of
 * malformed documents, the nesting bound and the process-wide facts of the main bundle. Most cases
 * wrap a fragment with Plist() and parse it from memory; the main bundle and Load tests go through
 * file paths. A parse either accepts the whole document or returns false with a reason and leaves
 * no facts. The main bundle's facts are read once and held, so that test resets them whenever a
 * fresh read is needed.
 */
#include "Platform/Application/BundleFacts.h"

#include "Platform/AppFolders/AppFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
// Adds the XML header and the top-level dict, so a case spells out only its own keys. Cases about
// the wrapper itself pass their document without it.
std::string Plist(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>\n" +
           body + "\n</dict></plist>\n";
}

// One document with strings, a false boolean, an integer, a mixed array and a nested dictionary.
// The empty dict inside the array is the element that a string list has to leave out.
const char* kTypical = R"(
  <key>CFBundleIdentifier</key><string>com.example.orvane</string>
  <key>CFBundleVersion</key><string>312</string>
  <key>CFBundleShortVersionString</key><string>3.1.2</string>
  <key>UIStatusBarHidden</key><false/>
  <key>Orvane_LoadingActivityIndicatorStyle</key><integer>2</integer>
  <key>UISupportedInterfaceOrientations</key>
  <array><string>UIInterfaceOrientationPortrait</string><dict/><string>UIInterfaceOrientationLandscapeLeft</string></array>
  <key>Nested</key><dict><key>Inner</key><string>x</string></dict>
  <key>Orvane_PushKey</key><string>push-key-value</string>
)";
} // namespace

TEST(BundleFacts, TypicalPlistGivesItsFacts)
{
    BundleFacts facts;
    std::string error;
    ASSERT_TRUE(facts.Parse(Plist(kTypical), &error)) << error;
    EXPECT_EQ(facts.Identifier(), "com.example.orvane");
    EXPECT_EQ(facts.Version(), "312");
    EXPECT_EQ(facts.ShortVersion(), "3.1.2");
    EXPECT_EQ(facts.PushKey(), "push-key-value");
    // Facts that the document lacks read as empty text.
    EXPECT_EQ(facts.CrashReportId(), "");
    EXPECT_EQ(facts.LaunchScreenName(), "");
    EXPECT_TRUE(facts.Has("UIStatusBarHidden"));
    // The default is the opposite of the stored value, so a false result can come only from the
    // document.
    EXPECT_FALSE(facts.GetBool("UIStatusBarHidden", true));
    EXPECT_TRUE(facts.GetBool("Absent", true));
    EXPECT_EQ(facts.GetInt("Orvane_LoadingActivityIndicatorStyle", -1), 2);
    // The array has three elements; the dictionary between the two strings is skipped and their
    // order is kept.
    EXPECT_EQ(facts.GetStringList("UISupportedInterfaceOrientations"),
              (std::vector<std::string>{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}));
    // A dictionary value is known to exist but has no text.
    ASSERT_NE(facts.Find("Nested"), nullptr);
    EXPECT_EQ(facts.Find("Nested")->kind, BundleFacts::Kind::Dictionary);
    EXPECT_EQ(facts.GetString("Nested", "fallback"), "fallback");
    // Keys of a nested dictionary stay inside it and are not visible at the top level.
    EXPECT_FALSE(facts.Has("Inner"));
}

TEST(BundleFacts, ScalarReadsFollowThePlatformsConversions)
{
    BundleFacts facts;
    ASSERT_TRUE(facts.Parse(Plist("<key>yes</key><string>YES</string><key>one</key><string>1</string>"
                                  "<key>zero</key><string>0</string><key>t</key><true/>"
                                  "<key>real</key><real>2.75</real><key>huge</key><integer>99999999999</integer>"
                                  "<key>word</key><string>abc</string>")));
    EXPECT_TRUE(facts.GetBool("yes", false));
    EXPECT_TRUE(facts.GetBool("one", false));
    EXPECT_FALSE(facts.GetBool("zero", true));
    EXPECT_TRUE(facts.GetBool("t", false));
    // A boolean reads as a number: true gives 1, not the default 5.
    EXPECT_EQ(facts.GetInt("t", 5), 1);
    // The fraction is cut off, not rounded: 2.75 gives 2.
    EXPECT_EQ(facts.GetInt("real", 0), 2);
    // 99999999999 is above 2147483647, the largest 32-bit int, so the default comes back rather
    // than a wrapped value.
    EXPECT_EQ(facts.GetInt("huge", 7), 7);
    EXPECT_EQ(facts.GetInt("word", 7), 7);
    // A lone string counts as a list of one.
    EXPECT_EQ(facts.GetStringList("word"), std::vector<std::string>{"abc"});
}

TEST(BundleFacts, MalformedInputIsRefusedAndLeavesNoFacts)
{
    // Each case breaks one rule and names a fragment of the message it must produce. The last one
    // is all spaces, one byte past kMaxFileSize, and has to be refused for its size, not for its
    // content.
    const struct
    {
        const char* name;
        std::string document;
        const char* errorPart;
    } kCases[] = {
        {"not xml", "<plist><dict><key>a</key>", "not well-formed"},
        {"empty", "", "not well-formed"},
        {"no plist", "<dict><key>a</key><string>b</string></dict>", "no <plist>"},
        {"no dict", "<plist><array/></plist>", "no top-level <dict>"},
        {"value without key", Plist("<string>b</string>"), "expected <key>"},
        {"key without value", Plist("<key>a</key>"), "has no value"},
        {"key then key", Plist("<key>a</key><key>b</key><string>c</string>"), "has no value"},
        {"unknown value element", Plist("<key>a</key><blob>c</blob>"), "has no value"},
        {"oversized", std::string(BundleFacts::kMaxFileSize + 1, ' '), "larger than"},
    };
    for (const auto& c : kCases)
    {
        BundleFacts facts;
        // Filled with good facts first, so the empty Values() below proves that a failed parse
        // also clears the earlier content.
        ASSERT_TRUE(facts.Parse(Plist(kTypical)));
        std::string error;
        EXPECT_FALSE(facts.Parse(c.document, &error)) << c.name;
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(facts.Values().empty()) << c.name;
    }
}

TEST(BundleFacts, RepeatedKeyKeepsTheLastValue)
{
    BundleFacts facts;
    // A repeated key is no error: 1 is stored first and 2 then replaces it.
    ASSERT_TRUE(facts.Parse(Plist("<key>a</key><string>1</string><key>a</key><string>2</string>")));
    EXPECT_EQ(facts.GetString("a"), "2");
}

TEST(BundleFacts, MainBundleReadsInfoPlistOfTheBundleFolder)
{
    // The process id keeps test runs at the same time out of each other's folder.
    const std::string folder = "/tmp/orvane-bundlefacts-" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    // All four folders are the same one, so the test does not depend on which of them holds the
    // bundle.
    AppFolders::Configure(AppFolders::Folders{folder, folder, folder, folder});
    ResetMainBundleFacts();
    // This first read is also the one that is held: it stores empty facts, which the next check
    // still finds although the file exists by then.
    EXPECT_EQ(GetMainBundleFacts().Identifier(), "") << "no Info.plist: empty facts";

    std::ofstream(folder + "/Info.plist") << Plist(kTypical);
    EXPECT_EQ(GetMainBundleFacts().Identifier(), "") << "read once until reset";
    ResetMainBundleFacts();
    EXPECT_EQ(GetMainBundleFacts().Identifier(), "com.example.orvane");

    // Drops the held facts and the folder setting, so later tests in this process do not see this
    // bundle.
    ResetMainBundleFacts();
    AppFolders::Reset();
    std::filesystem::remove_all(folder);
}

TEST(BundleFacts, LoadRefusesMissingFile)
{
    BundleFacts facts;
    std::string error;
    EXPECT_FALSE(facts.Load("/nonexistent/Info.plist", &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(BundleFacts, NestedDictionariesAreKeptUpToTheDepthBound)
{
    BundleFacts facts;
    ASSERT_TRUE(facts.Parse(Plist("<key>Entitlements</key><dict><key>get-task-allow</key><true/>"
                                  "<key>inner</key><dict><key>x</key><string>y</string></dict></dict>")));
    // A nested dictionary is itself a BundleFacts and answers the same getters as the top level.
    const BundleFacts* entitlements = facts.GetDictionary("Entitlements");
    ASSERT_NE(entitlements, nullptr);
    EXPECT_TRUE(entitlements->GetBool("get-task-allow", false));
    ASSERT_NE(entitlements->GetDictionary("inner"), nullptr);
    EXPECT_EQ(entitlements->GetDictionary("inner")->GetString("x"), "y");
    EXPECT_EQ(facts.GetDictionary("absent"), nullptr);

    // Builds a document with the given number of levels, counting the top-level dict. Plist()
    // supplies the first and the loops add depth - 1 more, so nested(3) opens and closes two inner
    // dictionaries.
    auto nested = [](int depth) {
        std::string body;
        for (int i = 1; i < depth; ++i)
            body += "<key>k</key><dict>";
        for (int i = 1; i < depth; ++i)
            body += "</dict>";
        return Plist(body);
    };
    // The bound itself is still accepted; one level more is refused.
    EXPECT_TRUE(facts.Parse(nested(BundleFacts::kMaxDepth)));
    std::string error;
    EXPECT_FALSE(facts.Parse(nested(BundleFacts::kMaxDepth + 1), &error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // A malformed value deep inside refuses the whole document.
    EXPECT_FALSE(facts.Parse(Plist("<key>a</key><dict><key>b</key></dict>")));
    EXPECT_TRUE(facts.Values().empty());
}
