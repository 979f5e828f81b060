/*
 * Checks family resolution, the font list and the fallback list against real font files. The
 * fixture points fontconfig at two fixed folders through a configuration in a fresh temporary
 * folder, so results do not depend on what else the machine has installed. Each fixture test
 * starts with that configuration and ends by going back to the system's.
 */
#include "Platform/Fonts/PlatformFonts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";
const char* const kWenQuanYi = "/usr/share/fonts/truetype/wqy";

class PlatformFontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(std::string(kDejaVu) + "/DejaVuSans.ttf"))
            GTEST_SKIP() << "the DejaVu fonts are not installed";
        // mkdtemp replaces the six X characters in place, so it needs this writable string, and
        // the name it leaves there is the folder's real one.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-fonts-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Recorded before the fonts are configured, so TearDown still removes the folder when the
        // next assertion fails.
        m_Folder = pattern;
        ASSERT_TRUE(PlatformFonts::UseFontFolders({kDejaVu, kWenQuanYi}, m_Folder));
    }
    void TearDown() override
    {
        // gtest runs TearDown after a skipped or failed SetUp too; an empty name means no folder
        // was made and the configuration was not touched.
        if (m_Folder.empty())
            return;
        // Done before the folder is deleted, because the configuration in use and its cache live
        // there.
        PlatformFonts::UseSystemConfiguration();
        std::filesystem::remove_all(m_Folder);
    }
    std::string m_Folder;
};
} // namespace

TEST_F(PlatformFontsTest, AFamilyResolvesToItsFileWithThePreferredTraits)
{
    struct Case
    {
        bool bold;
        bool italic;
        const char* file;
    } cases[] = {{false, false, "DejaVuSans.ttf"},
                 {true, false, "DejaVuSans-Bold.ttf"},
                 {false, true, "DejaVuSans-Oblique.ttf"},
                 {true, true, "DejaVuSans-BoldOblique.ttf"}};
    for (const Case& c : cases)
    {
        const FontDescription d = PlatformResolveFontByFamilyName("DejaVu Sans", c.bold, c.italic);
        EXPECT_EQ(d.path, std::string(kDejaVu) + "/" + c.file) << c.bold << c.italic;
        EXPECT_EQ(d.familyName, "DejaVu Sans");
        EXPECT_EQ(d.bold, c.bold);
        EXPECT_EQ(d.italic, c.italic);
    }
}

TEST_F(PlatformFontsTest, AnUnknownFamilyGivesAnEmptyDescriptionNotTheNearestFont)
{
    // Fontconfig's own matching offers the closest font it has, so an empty result shows that the
    // family name was compared afterwards.
    const FontDescription d = PlatformResolveFontByFamilyName("Helvetica", true, false);
    EXPECT_TRUE(d.name.empty());
    EXPECT_TRUE(d.familyName.empty());
    EXPECT_TRUE(d.styleName.empty());
    EXPECT_TRUE(d.path.empty());
    EXPECT_FALSE(d.bold);
    EXPECT_FALSE(d.italic);
    // A family without a bold face still answers with its regular one.
    if (std::filesystem::exists(std::string(kWenQuanYi) + "/wqy-microhei.ttc"))
    {
        const FontDescription cjk = PlatformResolveFontByFamilyName("WenQuanYi Micro Hei", true, false);
        EXPECT_EQ(cjk.path, std::string(kWenQuanYi) + "/wqy-microhei.ttc");
        EXPECT_EQ(cjk.familyName, "WenQuanYi Micro Hei");
    }
}

TEST_F(PlatformFontsTest, TheListHoldsEveryFaceOfTheConfiguredFoldersOnly)
{
    const std::vector<FontDescription> all = PlatformGetAllFontDescriptions();
    bool sansBold = false;
    for (const FontDescription& d : all)
    {
        EXPECT_FALSE(d.familyName.empty());
        // rfind with position 0 is a starts-with test.
        EXPECT_TRUE(d.path.rfind(kDejaVu, 0) == 0 || d.path.rfind(kWenQuanYi, 0) == 0) << d.path;
        sansBold |= d.path == std::string(kDejaVu) + "/DejaVuSans-Bold.ttf" && d.bold && !d.italic;
    }
    EXPECT_TRUE(sansBold);
}

// Uses no fixture: the names are expected whether or not the fonts are installed. Entries 0 to 15
// are the shell's, 16 to 18 the host's.
TEST(PlatformFontFallbacks, TheShellsSixteenNamesThenTheHostsFamilies)
{
    const char* const* list = PlatformGetFontFallbacks();
    int n = 0;
    while (list[n] != nullptr)
        ++n;
    ASSERT_EQ(n, 19);
    EXPECT_STREQ(list[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(list[15], ".LastResort");
    EXPECT_STREQ(list[16], "DejaVu Sans");
    EXPECT_STREQ(list[17], "WenQuanYi Micro Hei");
    EXPECT_STREQ(list[18], "Noto Sans CJK SC");
    // Compares pointers, not text: a second call must return the same array.
    EXPECT_EQ(PlatformGetFontFallbacks(), list);
}
