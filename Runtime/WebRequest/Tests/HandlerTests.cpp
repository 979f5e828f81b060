/*
 * Calls the raw upload handler and the buffering download handler by hand, in the way a transfer
 * would, with no request or server involved. The upload side is drained piece by piece, then
 * rewound and drained again. The download side is given an announced length, data and the
 * completion in that order, and its progress, length and capacity are read afterwards. Each test
 * makes its own handlers, so nothing carries over from one to the next.
 */
#include "Runtime/WebRequest/DownloadHandler/DownloadHandler.h"
#include "Runtime/WebRequest/UploadHandler/UploadHandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace
{
// Handlers are given up with Release, not delete; the template covers the upload and the download
// kind.
struct HandlerDeleter
{
    template<class T>
    void operator()(T* handler) const
    {
        handler->Release();
    }
};

TEST(UploadHandlerRaw, TransmitsItsPayloadOnceUntilReset)
{
    std::unique_ptr<UploadHandlerRaw, HandlerDeleter> handler(new UploadHandlerRaw("xyz", 3));
    char out[8] = {};
    EXPECT_EQ(handler->GetNumBytesLeft(), 3u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 0.0f);
    // There is room for 1 x 2 bytes, so "xy" goes out. The next call offers room for 8, but only
    // "z" is left and it returns 1.
    EXPECT_EQ(handler->TransmitBytes(out, 1, 2), 2);
    EXPECT_EQ(handler->TransmitBytes(out + 2, 1, 8), 1);
    EXPECT_EQ(std::memcmp(out, "xyz", 3), 0);
    // A spent payload returns 0, the plain end of the body, which differs from the abort signal of
    // a handler that never had one.
    EXPECT_EQ(handler->TransmitBytes(out, 1, 8), 0);
    EXPECT_EQ(handler->GetNumBytesLeft(), 0u);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
    handler->Reset();
    // Cleared so that the comparison below cannot pass on bytes left from the first run.
    std::memset(out, 0, sizeof(out));
    EXPECT_EQ(handler->TransmitBytes(out, 1, 8), 3);
    EXPECT_EQ(std::memcmp(out, "xyz", 3), 0);
}

// A null pointer with a length and a pointer with length 0 both count as no payload.
TEST(UploadHandlerRaw, WithoutPayloadSignalsAbort)
{
    std::unique_ptr<UploadHandlerRaw, HandlerDeleter> none(new UploadHandlerRaw(nullptr, 5));
    std::unique_ptr<UploadHandlerRaw, HandlerDeleter> empty(new UploadHandlerRaw("a", 0));
    char out[4];
    EXPECT_EQ(none->TransmitBytes(out, 1, 4), UploadHandler::SIGNAL_ABORT);
    EXPECT_EQ(empty->TransmitBytes(out, 1, 4), UploadHandler::SIGNAL_ABORT);
    EXPECT_EQ(none->GetBytes(), nullptr);
    EXPECT_FLOAT_EQ(none->GetProgress(), 1.0f);
}

// Progress is received over announced and stops at 1: 50 bytes of an announced 10 still read 1.
// Completion makes it 1 whatever was announced, as 10 of 100 shows.
TEST(DownloadHandlerBuffer, Progress)
{
    struct Case
    {
        size_t announced; // 0: none
        size_t received;
        bool done;
        float progress;
    };
    const Case cases[] = {
        {100, 50, false, 0.5f}, // the announced length, not the capacity, is the whole
        {0, 0, false, 0.5f},    // nothing known yet
        {100, 0, false, 0.0f},
        {100, 100, false, 1.0f},
        {10, 50, false, 1.0f},
        {0, 50, true, 1.0f},
        {100, 10, true, 1.0f},
        // Beyond the reserve bound the announced length still counts.
        {64u * 1024 * 1024, 16u * 1024 * 1024, false, 0.25f},
    };
    for (const Case& c : cases)
    {
        std::unique_ptr<DownloadHandlerBuffer, HandlerDeleter> handler(new DownloadHandlerBuffer());
        if (c.announced != 0)
            handler->OnReceiveContentLength(c.announced);
        std::vector<uint8_t> bytes(c.received, 7);
        EXPECT_EQ(handler->OnReceiveData(bytes.data(), bytes.size()), c.received);
        // This 0 must not erase the length announced earlier. In the 64 MiB case progress would
        // otherwise fall back to size over a smaller capacity and read more than 0.25.
        handler->OnReceiveContentLength(0); // the data callbacks pass 0 for an unknown length
        if (c.done)
            handler->OnCompleteContent();
        EXPECT_FLOAT_EQ(handler->GetProgress(), c.progress) << c.announced << " " << c.received;
        EXPECT_EQ(handler->GetLength(), c.received);
        EXPECT_EQ(handler->GetReceivedBytes(), c.received);
        // An announced length alone cannot force a large block: capacity stays within twice the
        // received bytes or the reserve bound, whichever is larger.
        EXPECT_LE(handler->GetMemorySize(), std::max<size_t>(c.received * 2, DownloadHandlerBuffer::kMaxReserveBytes));
    }
}

TEST(DownloadHandlerBuffer, WithoutAnnouncedLengthProgressIsSizeOverCapacity)
{
    // The first bytes take a block of their own size; later ones double it when they do not
    // fit: 3 bytes fill 3, 2 more grow it to 6 and fill 5, 1 more fills it.
    std::unique_ptr<DownloadHandlerBuffer, HandlerDeleter> handler(new DownloadHandlerBuffer());
    const uint8_t bytes[3] = {1, 2, 3};
    struct Step
    {
        size_t length;
        size_t capacity;
        float progress;
    };
    for (const Step& step : {Step{3, 3, 1.0f}, Step{2, 6, 5.0f / 6.0f}, Step{1, 6, 1.0f}})
    {
        ASSERT_EQ(handler->OnReceiveData(bytes, step.length), step.length);
        EXPECT_EQ(handler->GetMemorySize(), step.capacity);
        EXPECT_FLOAT_EQ(handler->GetProgress(), step.progress);
    }
}

TEST(DownloadHandlerBuffer, ABufferRefusesBytesPastItsLimitAndAnAnnouncedLengthPastIt)
{
    const uint8_t bytes[8] = {};
    std::unique_ptr<DownloadHandlerBuffer, HandlerDeleter> running(new DownloadHandlerBuffer());
    running->SetMaxBytes(10);
    EXPECT_EQ(running->OnReceiveData(bytes, 8), 8u);
    // 8 + 3 is past 10, so the whole piece is refused; the 2 bytes that would have fitted are not
    // taken either.
    EXPECT_EQ(running->OnReceiveData(bytes, 3), 0u);
    EXPECT_EQ(running->OnReceiveData(bytes, 2), 0u) << "once refused, the body stays refused";
    EXPECT_EQ(running->GetLength(), 8u);

    std::unique_ptr<DownloadHandlerBuffer, HandlerDeleter> announced(new DownloadHandlerBuffer());
    announced->SetMaxBytes(10);
    // 11 is over the limit of 10, so the body is refused before any data, and even a single byte
    // is turned away afterwards.
    announced->OnReceiveContentLength(11);
    EXPECT_EQ(announced->GetMemorySize(), 0u) << "nothing reserved for a refused length";
    EXPECT_EQ(announced->OnReceiveData(bytes, 1), 0u);
}
} // namespace
