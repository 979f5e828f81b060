// The audio manager's kit callbacks: memory labels by type, and file access through the
// engine's file system with the kit's results for every failure.
#include "Runtime/Audio/AudioKitCallbacks.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Calls the allocation and file callbacks directly, without creating a kit system. The first test
// takes each listed memory type through label, allocate, reallocate and free. For the rest, the
// fixture makes sure a file system is running and writes a ten-byte file. The tests then open,
// read, seek and close through the callbacks, comparing the kit's result code and, for reads, the
// byte count as well.
TEST(AudioKitCallbacks, KitMemoryTypesMapToTheirLabelsAndBlocksAreAligned)
{
    struct Case
    {
        FMOD_MEMORY_TYPE type;
        MemLabelIdentifier label;
    };
    // The last two rows are the edge cases: an extra bit beside FMOD_MEMORY_SAMPLEDATA still gives
    // the sample label, and a type that matches none of the named ones falls back to kMemFMOD.
    for (const Case& c : {Case{FMOD_MEMORY_STREAM_FILE, kMemFMODStream},
                          Case{FMOD_MEMORY_STREAM_DECODE, kMemFMODStream}, Case{FMOD_MEMORY_SAMPLEDATA, kMemFMODSample},
                          Case{FMOD_MEMORY_DSP_BUFFER, kMemFMODExtraDSP}, Case{FMOD_MEMORY_NORMAL, kMemFMOD},
                          Case{0x10000u | FMOD_MEMORY_SAMPLEDATA, kMemFMODSample}, Case{0x40u, kMemFMOD}})
    {
        EXPECT_EQ(FMODMemoryLabel(c.type), c.label) << c.type;
        void* block = FMODMemoryAlloc(100, c.type);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
        std::memset(block, 7, 100);
        block = FMODMemoryRealloc(block, 300, c.type);
        ASSERT_NE(block, nullptr);
        // Byte 99 is the last of the original 100, so a 7 here shows the old contents survived the
        // growth to their end.
        EXPECT_EQ(static_cast<unsigned char*>(block)[99], 7);
        FMODMemoryFree(block, c.type);
    }
}

class AudioKitFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Remembers whether this fixture started the file system, so that TearDown leaves one that
        // was already mounted running.
        m_Started = !FileSystemIsMounted();
        if (m_Started)
            FileSystem::Start();
        // Each digit equals its own offset, so the text read back also tells where the read began.
        m_Folder.Write("ten.bin", "0123456789");
    }
    void TearDown() override
    {
        if (m_Started)
            FileSystem::Shutdown();
    }
    TemporaryFolder m_Folder;
    bool m_Started = false;
};

TEST_F(AudioKitFileTest, AFileIsOpenedReadSeekedAndClosedWithItsSizeAndAShortReadIsTheEnd)
{
    unsigned int size = 0;
    void* handle = nullptr;
    ASSERT_EQ(FMOD_FILE_Open(m_Folder.Path("ten.bin").c_str(), &size, &handle), FMOD_OK);
    EXPECT_EQ(size, 10u);
    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(FMOD_FILE_Read(handle, buffer, 4, &read), FMOD_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(FMOD_FILE_Read(handle, buffer, 4, &read), FMOD_OK);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    // Two bytes are left of the eight asked for.
    EXPECT_EQ(FMOD_FILE_Read(handle, buffer, 8, &read), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(std::string(buffer, 2), "89");
    // Already at the end, the result is the same as for the short read before; only the count, 0
    // instead of 2, tells them apart.
    EXPECT_EQ(FMOD_FILE_Read(handle, buffer, 8, &read), FMOD_ERR_FILE_EOF);
    EXPECT_EQ(read, 0u);

    // The offset counts from the start of the file, and seeking works again after an end-of-file
    // result.
    EXPECT_EQ(FMOD_FILE_Seek(handle, 3), FMOD_OK);
    EXPECT_EQ(FMOD_FILE_Read(handle, buffer, 2, &read), FMOD_OK);
    EXPECT_EQ(std::string(buffer, 2), "34");
    EXPECT_EQ(FMOD_FILE_Seek(handle, 10), FMOD_OK) << "the end itself is a position";
    EXPECT_EQ(FMOD_FILE_Seek(handle, 11), FMOD_ERR_FILE_BAD);
    EXPECT_EQ(FMOD_FILE_Close(handle), FMOD_OK);
}

TEST_F(AudioKitFileTest, MissingFilesAndNullHandlesGetTheKitsResults)
{
    unsigned int size = 77;
    void* handle = &size;
    EXPECT_EQ(FMOD_FILE_Open(m_Folder.Path("none.bin").c_str(), &size, &handle), FMOD_ERR_FILE_NOTFOUND);
    char buffer[4];
    unsigned int read = 5;
    EXPECT_EQ(FMOD_FILE_Read(nullptr, buffer, 4, &read), FMOD_ERR_INTERNAL);
    EXPECT_EQ(FMOD_FILE_Seek(nullptr, 0), FMOD_ERR_INTERNAL);
    // Close answers a null handle with a different code than read and seek do.
    EXPECT_EQ(FMOD_FILE_Close(nullptr), FMOD_ERR_FILE_BAD);
    EXPECT_EQ(FMOD_FILE_Open(nullptr, &size, &handle), FMOD_ERR_INVALID_PARAM);
}
