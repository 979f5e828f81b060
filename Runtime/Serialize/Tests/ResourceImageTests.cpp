// Whole-file images: the content in an aligned buffer, or an empty image and an error when
// the file cannot be read completely.
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Utilities/Tests/CapturedLog.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"
#include "Runtime/VirtualFileSystem/Tests/ScopedFileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{
// The local disk below one folder, claiming every file there is 10 bytes longer than it is:
// a file that ends before its size.
class OversizedFiles : public LocalFileSystemPosix
{
public:
    explicit OversizedFiles(std::string prefix) : m_Prefix(std::move(prefix)) {}
    // A plain prefix test on the path. Mounted with the path of "odd/", it claims "odd/short" but
    // neither "missing" nor "folder".
    bool CanHandle(const char* path) const override { return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0; }
    const char* Name() const override { return "Oversized"; }
    // The 12 bytes of "odd/short" are reported as 22, so a read that goes by the size runs out of
    // data 10 bytes early.
    uint64_t Size(FileEntryData& entry) override { return LocalFileSystemPosix::Size(entry) + 10; }

private:
    std::string m_Prefix;
};

class ResourceImageTest : public ::testing::Test
{
protected:
    ScopedFileSystem m_FileSystem;
    TemporaryFolder m_Folder;
};
} // namespace

TEST_F(ResourceImageTest, HoldsTheWholeFileInAnAlignedBuffer)
{
    std::string content(100003, '\0');
    // 31 and 253 have no common factor, so the pattern repeats only every 253 bytes, and a block
    // of, say, 4096 bytes that is read twice or put in the wrong place shows in the comparison.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 % 253);
    m_Folder.Write("image.resS", content);
    CapturedLog log;
    ResourceImage image(m_Folder.Path("image.resS"));
    // Size and pointer are asserted, because the memcmp below would otherwise read through null or
    // past the end of a shorter image.
    ASSERT_EQ(image.GetSize(), content.size());
    ASSERT_NE(image.GetData(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 16, 0u);
    EXPECT_EQ(std::memcmp(image.GetData(), content.data(), content.size()), 0);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ResourceImageTest, EmptyFileGivesAnEmptyImageQuietly)
{
    m_Folder.Write("empty", "");
    CapturedLog log;
    ResourceImage image(m_Folder.Path("empty"));
    EXPECT_EQ(image.GetSize(), 0u);
    // An empty file gives null data just as a failed read does; here only the log tells the two
    // apart.
    EXPECT_EQ(image.GetData(), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ResourceImageTest, UnreadableFileGivesAnEmptyImageAndAnError)
{
    m_Folder.MakeDirectory("odd");
    m_Folder.Write("odd/short", "twelve bytes");
    m_Folder.MakeDirectory("folder");
    OversizedFiles oversized(m_Folder.Path("odd/"));
    // The handler is a local object mounted by address, so it has to be unmounted before the test
    // returns. The checks in the loop are EXPECTs, which do not leave the function, so a failed
    // case still reaches the unmount call.
    GetFileSystem().MountHandler(&oversized);
    struct Case
    {
        const char* name;
        const char* message;
    };
    const Case cases[] = {
        {"missing", "Could not open the resource image '"},
        {"odd/short", "Could not read the resource image '"}, // ends 10 bytes before its size
        {"folder", "Could not read the resource image '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        ResourceImage image(m_Folder.Path(c.name));
        EXPECT_EQ(image.GetSize(), 0u);
        EXPECT_EQ(image.GetData(), nullptr);
        EXPECT_EQ(log.Count(c.message + m_Folder.Path(c.name) + "'"), 1u) << log.Text();
    }
    GetFileSystem().UnmountHandler(&oversized);
}
