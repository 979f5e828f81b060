/*
 * Decodes ASTC blocks to 8-bit RGBA through astcenc. A decode checks its arguments, makes sure the
 * one-time probe has passed, takes the calling thread's context for the block size, and lets the
 * codec write either straight into the destination or into a scratch image whose rows are then
 * copied at the destination's width. The probe result is shared between threads; the contexts are
 * thread-local, so decoding takes no lock once the probe is done.
 */
#include "Runtime/Graphics/Image/ASTCCodec.h"

#include "Runtime/Utilities/LogAssert.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>

namespace astc_codec
{
// A position in this table is also the slot in ThreadContexts::contexts, so both arrays must keep
// the same length.
constexpr int kBlockSizes[6] = {4, 5, 6, 8, 10, 12};

int BlockSizeIndex(int blockSize)
{
    for (int i = 0; i < 6; ++i)
        if (kBlockSizes[i] == blockSize)
            return i;
    return -1;
}

std::mutex s_InitializeMutex;
std::atomic<bool> s_Initialized{false};
bool s_Usable = false;

astcenc_context* CreateContext(int blockSize)
{
    astcenc_config config;
    if (astcenc_config_init(ASTCENC_PRF_LDR, blockSize, blockSize, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY,
                            &config) != ASTCENC_SUCCESS)
        return nullptr;
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&config, 1, &context) != ASTCENC_SUCCESS)
        return nullptr;
    return context;
}

// The calling thread's contexts, made on first use and freed when the thread ends.
struct ThreadContexts
{
    astcenc_context* contexts[6] = {};
    ~ThreadContexts()
    {
        for (astcenc_context* context : contexts)
            if (context)
                astcenc_context_free(context);
    }
    astcenc_context* Get(int index)
    {
        // A context that could not be made stays null, so the thread's next request for this size
        // tries again.
        if (!contexts[index])
            contexts[index] = CreateContext(kBlockSizes[index]);
        return contexts[index];
    }
};
thread_local ThreadContexts t_Contexts;
} // namespace astc_codec

bool ASTCCodec::EnsureInitialized()
{
    using namespace astc_codec;
    // The acquire load pairs with the release store below: a thread that reads true here also sees
    // the value written to s_Usable, which is a plain bool.
    if (s_Initialized.load(std::memory_order_acquire))
        return s_Usable;
    std::lock_guard<std::mutex> lock(s_InitializeMutex);
    // Another thread may have finished the probe while this one waited for the lock. A failed
    // probe is recorded too, so it is not repeated.
    if (!s_Initialized.load(std::memory_order_relaxed))
    {
        // A library built for another instruction set refuses every context.
        astcenc_context* probe = CreateContext(4);
        s_Usable = probe != nullptr;
        if (probe)
            astcenc_context_free(probe);
        else
            astc_codec_internal_error(__FILE__, __LINE__);
        s_Initialized.store(true, std::memory_order_release);
    }
    return s_Usable;
}

size_t CalculateASTCBlockBytes(int width, int height, int blockSize)
{
    if (width <= 0 || height <= 0 || blockSize <= 0)
        return 0;
    // Partial blocks count as whole ones: 10 x 5 pixels in blocks of 4 take (10 + 3) / 4 = 3
    // columns and (5 + 3) / 4 = 2 rows, so 6 blocks of 16 bytes make 96.
    const size_t columns = (static_cast<size_t>(width) + blockSize - 1) / blockSize;
    const size_t rows = (static_cast<size_t>(height) + blockSize - 1) / blockSize;
    return columns * rows * 16;
}

bool DecompressASTC(const uint8_t* source, size_t sourceSize, int width, int height, int blockSize, int destWidth,
                    int destHeight, uint8_t* destination)
{
    using namespace astc_codec;
    const int index = BlockSizeIndex(blockSize);
    if (!source || !destination || index < 0 || width <= 0 || height <= 0 || destWidth <= 0 || destHeight <= 0)
        return false;
    const size_t blockBytes = CalculateASTCBlockBytes(width, height, blockSize);
    if (sourceSize < blockBytes || !ASTCCodec::EnsureInitialized())
        return false;
    astcenc_context* context = t_Contexts.Get(index);
    if (!context)
    {
        astc_codec_internal_error(__FILE__, __LINE__);
        return false;
    }
    // The codec writes whole tightly packed images: straight into a destination of that shape,
    // else into a scratch image whose rows are then copied.
    const bool direct = destWidth == width && destHeight >= height;
    std::unique_ptr<uint8_t[]> scratch;
    void* slice = destination;
    if (!direct)
    {
        scratch.reset(new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4]);
        if (!scratch)
            return false;
        slice = scratch.get();
    }
    astcenc_image image;
    image.dim_x = static_cast<unsigned>(width);
    image.dim_y = static_cast<unsigned>(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    // The codec takes an array with one pointer per depth slice; with dim_z 1 the address of a
    // single pointer is enough.
    image.data = &slice;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const astcenc_error result = astcenc_decompress_image(context, source, blockBytes, &image, &identity, 0);
    // Reset before the result is looked at, so that the cached context is ready for the next image
    // after a failed decode as well.
    astcenc_decompress_reset(context);
    if (result != ASTCENC_SUCCESS)
    {
        astc_codec_internal_error(__FILE__, __LINE__);
        return false;
    }
    if (direct)
        return true;
    const int rows = std::min(destHeight, height);
    const size_t rowBytes = static_cast<size_t>(std::min(destWidth, width)) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(destination + static_cast<size_t>(y) * destWidth * 4,
                    scratch.get() + static_cast<size_t>(y) * width * 4, rowBytes);
    return true;
}

void astc_codec_internal_error(const char* file, int line)
{
    printf_console("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}
