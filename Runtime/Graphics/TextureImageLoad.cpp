/*
 * Decodes PNG and JPEG bytes into an Image or a Texture2D and encodes pixels back into either
 * kind, through libpng and libjpeg. A load picks its decoder by the first byte, checks the size
 * the header declares, and only then makes the memory that DecodePixelsImpl fills. Errors in both
 * libraries leave by a long jump, so the decoding and encoding steps set their own jump points and
 * keep what must be freed outside the jumped frames. Pixels are held bottom row first while both
 * file kinds run top first, so rows are flipped on the way in and out.
 */
#include "Runtime/Graphics/TextureImageLoad.h"

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

// Rows bottom first: W = white, R = red.
#define W 255, 255, 255
#define R 255, 0, 0
// 8 x 8 texels of RGB24, so 192 bytes: the size and format LoadMemoryBufferIntoTextureInternal
// gives the texture when nothing could be loaded, and SetPixelData takes the table as it stands.
const uint8_t kDummyErrorImage[8 * 8 * 3] = {
    W, W, W, R, R, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, W, W, W, W, //
    W, W, W, R, R, W, W, W, //
    W, W, W, W, R, R, W, W, //
    W, R, R, W, W, R, R, W, //
    W, R, R, W, W, R, R, W, //
    W, W, R, R, R, R, W, W, //
};
#undef W
#undef R

namespace
{
// ---- Decoders ----

// What a header declares is checked before the image exists: a side above the device's
// limit, or more pixels than a file of this size can code, is refused.
int MaxDecodedSide()
{
    if (!IsGfxDevice())
        return kMaxDecodedImageSize;
    const int device = GetGraphicsCaps().maxTextureSize;
    return device > 0 ? std::min(device, kMaxDecodedImageSize) : kMaxDecodedImageSize;
}

bool IsPlausibleSize(uint64_t width, uint64_t height, uint64_t leastEncodedBytes, size_t size)
{
    const uint64_t side = static_cast<uint64_t>(MaxDecodedSide());
    // Both sides are compared with the limit before they are multiplied. leastEncodedBytes is the
    // caller's lower bound for a file of that size, and a shorter source is refused before any
    // pixel memory is made.
    return width != 0 && height != 0 && width <= side && height <= side && width * height <= kMaxDecodedPixels &&
           size >= leastEncodedBytes;
}

// Beyond what is ever decoded, however many bytes the file has.
bool ExceedsSizeCap(uint64_t width, uint64_t height)
{
    const uint64_t side = static_cast<uint64_t>(MaxDecodedSide());
    return width > side || height > side || width * height > kMaxDecodedPixels;
}

using ReadFunc = size_t (*)(void* userData, void* destination, size_t length);

// A decoder is used once: SetData reads the header through InitDecoder, the caller checks HasError
// and takes the size, then DecodePixelsImpl writes the rows. m_ReadUserData holds the address of
// m_Memory inside this object and the source bytes are not copied, so the object must stay where
// it is and the bytes must live until decoding ends.
class ImageDecoder
{
public:
    virtual ~ImageDecoder() = default;

    // With data: the memory becomes the source and the header is read.
    void SetData(const void* data, size_t size)
    {
        if (data == nullptr)
        {
            m_Error = true;
            m_Width = 0;
            return;
        }
        m_Memory = {static_cast<const uint8_t*>(data), size};
        // Set before SetReadFunc, because that runs InitDecoder at once and the header check
        // compares the declared size with m_SourceSize.
        m_SourceSize = size;
        SetReadFunc(&MemoryReadFunc, &m_Memory);
    }
    virtual void SetReadFunc(ReadFunc read, void* userData)
    {
        m_Read = read;
        m_ReadUserData = userData;
        InitDecoder();
    }
    virtual void InitDecoder() = 0;
    virtual void DecodePixelsImpl(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) = 0;

    bool HasError() const { return m_Error; }
    // The header declared a size past the cap (the decoder then failed).
    bool IsOverSizeCap() const { return m_OverSizeCap; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

protected:
    struct MemorySource
    {
        const uint8_t* data;
        size_t remaining;
    };

    static size_t MemoryReadFunc(void* userData, void* destination, size_t length)
    {
        MemorySource& source = *static_cast<MemorySource*>(userData);
        const size_t count = std::min(source.remaining, length);
        if (count > 0)
            std::memcpy(destination, source.data, count);
        source.data += count;
        source.remaining -= count;
        return count;
    }

    void Fail()
    {
        m_Error = true;
        m_Width = m_Height = 0;
    }

    bool m_Error = false;
    bool m_OverSizeCap = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    ReadFunc m_Read = nullptr;
    void* m_ReadUserData = nullptr;
    MemorySource m_Memory = {nullptr, 0};
    size_t m_SourceSize = 0;
};

// ---- PNG ----

class PngDecoder final : public ImageDecoder
{
public:
    ~PngDecoder() override { Free(); }

    void InitDecoder() override
    {
        m_Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &OnError, &OnWarning);
        if (m_Png == nullptr || (m_Info = png_create_info_struct(m_Png)) == nullptr)
        {
            Free();
            Fail();
            return;
        }
        if (setjmp(png_jmpbuf(m_Png)))
        {
            Free();
            Fail();
            return;
        }
        if (!m_CheckCRC)
            png_set_crc_action(m_Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_read_fn(m_Png, this, &OnRead);
        png_read_info(m_Png, m_Info);
        m_Width = png_get_image_width(m_Png, m_Info);
        m_Height = png_get_image_height(m_Png, m_Info);
        // The least the rows can hold is a filter byte plus one bit a pixel, and deflate packs at
        // most about 1032 bytes into one. A 1000 x 1000 image needs 1000 * (1 + 125) = 126000
        // bytes of rows, so a source under 126000 / 1032 = 122 bytes is refused.
        const uint64_t rows = uint64_t(m_Height) * (1 + (uint64_t(m_Width) + 7) / 8);
        if (!IsPlausibleSize(m_Width, m_Height, rows / 1032, m_SourceSize))
        {
            m_OverSizeCap = ExceedsSizeCap(m_Width, m_Height);
            Free();
            Fail();
        }
    }

    void DecodePixelsImpl(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) override
    {
        if (m_Error || m_Png == nullptr)
            return;
        if (format != kTexFormatBGRA32 && format != kTexFormatRGBA32 && format != kTexFormatARGB32)
        {
            Free();
            Fail();
            return;
        }
        // Row pointers exist before the jump point: nothing with a destructor is made after it.
        m_Rows.assign(std::min<uint32_t>(m_Height, (1u << 30) - 1), nullptr);
        for (size_t y = 0; y < m_Rows.size(); ++y)
        {
            // Row 0 of the file goes to the last row of the image when flipping: with 4 rows, y =
            // 0 to 3 gives rows 3, 2, 1, 0. libpng sees only the pointers and needs no flip of its
            // own.
            const size_t row = flipVertically ? m_Rows.size() - 1 - y : y;
            m_Rows[y] = destination + row * static_cast<size_t>(rowBytes);
        }
        // The jump point InitDecoder set belongs to a call that has returned, so jumping there
        // would be undefined; decoding sets a new one before its first libpng call that can fail.
        if (setjmp(png_jmpbuf(m_Png)))
        {
            Free();
            Fail();
            return;
        }
        const int colorType = png_get_color_type(m_Png, m_Info);
        const bool hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(m_Png, m_Info, PNG_INFO_tRNS);
        if (format == kTexFormatBGRA32)
            png_set_bgr(m_Png);
        // Opaque 0xFF fills the missing alpha byte, in front for ARGB and behind for the other two
        // orders. Real alpha is moved to the front by png_set_swap_alpha instead.
        if (!hasAlpha)
            png_set_filler(m_Png, 0xFF, format == kTexFormatARGB32 ? PNG_FILLER_BEFORE : PNG_FILLER_AFTER);
        if (format == kTexFormatARGB32 && hasAlpha)
            png_set_swap_alpha(m_Png);
        png_set_strip_16(m_Png);
        png_set_packing(m_Png);
        if (!m_CheckCRC)
            png_set_crc_action(m_Png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
        png_set_expand(m_Png);
        png_set_gray_to_rgb(m_Png);
        double gamma = 0.0;
        if (png_get_gAMA(m_Png, m_Info, &gamma))
            png_set_gamma(m_Png, 2.0, gamma);
        const int passes = png_set_interlace_handling(m_Png);
        // Has to follow all the transforms, since it works out the row size they lead to. That
        // size is then checked against the room of a destination row before any row is written:
        // 100 pixels become 400 bytes, and a rowBytes below that ends in the jump point.
        png_read_update_info(m_Png, m_Info);
        if (png_get_rowbytes(m_Png, m_Info) > static_cast<size_t>(rowBytes))
            png_error(m_Png, "Row too long");
        for (int pass = 0; pass < passes; ++pass)
            png_read_rows(m_Png, m_Rows.data(), nullptr, static_cast<png_uint_32>(m_Rows.size()));
        // Reads on to the end chunk, so a file cut off after its last row still fails and is not
        // taken as loaded.
        png_read_end(m_Png, nullptr);
    }

private:
    static void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void OnWarning(png_structp, png_const_charp) {}
    static void OnRead(png_structp png, png_bytep destination, size_t length)
    {
        auto* self = static_cast<PngDecoder*>(png_get_io_ptr(png));
        if (self->m_Read(self->m_ReadUserData, destination, length) != length)
            png_error(png, "Read Error");
    }

    void Free()
    {
        if (m_Png != nullptr)
            png_destroy_read_struct(&m_Png, m_Info != nullptr ? &m_Info : nullptr, nullptr);
        m_Png = nullptr;
        m_Info = nullptr;
    }

    png_structp m_Png = nullptr;
    png_infop m_Info = nullptr;
    bool m_CheckCRC = true; // broken chunks fail the load rather than show damaged pixels
    std::vector<png_bytep> m_Rows;
};

// ---- JPEG ----

struct JpegErrorRecord
{
    // First member, so the err pointer libjpeg hands back can be cast to the whole record and its
    // jump buffer reached.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

// A progressive file may repeat a scan any number of times, each costing a pass over every
// block on the caller's thread: a file with more scans than any encoder writes is refused.
constexpr int kMaxJpegScans = 100;

void JpegLimitScans(j_common_ptr common)
{
    const auto info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number <= kMaxJpegScans)
        return;
    ErrorString(Format("JPEG has more than %d scans; not decoded.", kMaxJpegScans).c_str());
    std::longjmp(reinterpret_cast<JpegErrorRecord*>(info->err)->jump, 1);
}

// Progressive and multi-scan files keep every coefficient of the image until the last scan:
// each weighs as a decoded pixel against the budget.
uint64_t JpegDecodeCost(jpeg_decompress_struct& info)
{
    uint64_t cost = uint64_t(info.image_width) * info.image_height;
    if (!jpeg_has_multiple_scans(&info))
        return cost;
    for (int c = 0; c < info.num_components; ++c)
    {
        const jpeg_component_info& component = info.comp_info[c];
        const uint64_t h = static_cast<uint64_t>(std::max(component.h_samp_factor, 1));
        const uint64_t v = static_cast<uint64_t>(std::max(component.v_samp_factor, 1));
        // Block counts are rounded up to the sampling factors, as libjpeg allocates them. A 1920 x
        // 1080 file with half-size chroma costs 2073600 pixels, 240 * 136 * 64 = 2088960 luma
        // coefficients (135 block rows round up to 136) and twice 120 * 68 * 64 = 522240 for
        // chroma: 5207040 in all.
        const uint64_t columns = (component.width_in_blocks + h - 1) / h * h;
        const uint64_t rows = (component.height_in_blocks + v - 1) / v * v;
        cost += columns * rows * DCTSIZE2;
    }
    return cost;
}

constexpr size_t kJpegSourceBuffer = 65536;

// Lives in libjpeg's permanent pool, so it goes away with jpeg_destroy_decompress and holds
// nothing that needs a destructor. pub comes first because info->src points at it and is cast back
// to the whole struct.
struct JpegSource
{
    jpeg_source_mgr pub;
    ReadFunc read;
    void* userData;
    bool ended; // the data is used up: the buffer holds its end and the end-of-image marker
    // Even a read of 65535 bytes, the longest that counts as short, leaves room for the two marker
    // bytes behind it.
    JOCTET buffer[kJpegSourceBuffer + 2];
};

void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

// Counts refills over all decoders in the process, with relaxed order since nothing else is
// synchronised by it. A 200000-byte JPEG read to its end takes four: three full buffers of 65536
// bytes and one with the last 3392.
std::atomic<uint64_t> s_JpegSourceRefills{0};

boolean JpegFillInputBuffer(j_decompress_ptr info)
{
    s_JpegSourceRefills.fetch_add(1, std::memory_order_relaxed);
    JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
    size_t count = source->read(source->userData, source->buffer, kJpegSourceBuffer);
    // A 1000-byte source gives 1002 bytes, the marker at 1000 and 1001. A source of exactly 65536
    // bytes fills the buffer without a marker, and the next call, reading 0 bytes, supplies the
    // marker alone.
    if (count < kJpegSourceBuffer)
    {
        // The end-of-image marker ends a short file, so the library never waits for more.
        source->buffer[count] = 0xFF;
        source->buffer[count + 1] = JPEG_EOI;
        count += 2;
        source->ended = true;
    }
    source->pub.next_input_byte = source->buffer;
    source->pub.bytes_in_buffer = count;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    size_t remaining = static_cast<size_t>(count);
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        JpegFillInputBuffer(info);
        // A skip past the end (a marker length the data does not hold) stops at the end-of-
        // image marker: refilling two bytes at a time would take a step per two bytes asked.
        if (reinterpret_cast<JpegSource*>(source)->ended)
            return;
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

// The decompress struct must be created and a jump point set first, because alloc_small reports a
// lack of memory through error_exit. The first buffer is filled here, which is why init_source has
// nothing to do.
void jpeg_user_src(j_decompress_ptr info, ReadFunc read, void* userData)
{
    auto* source = static_cast<JpegSource*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->pub.init_source = JpegInitSource;
    source->pub.fill_input_buffer = JpegFillInputBuffer;
    source->pub.skip_input_data = JpegSkipInputData;
    source->pub.resync_to_restart = jpeg_resync_to_restart;
    source->pub.term_source = JpegTermSource;
    source->read = read;
    source->userData = userData;
    source->ended = false;
    info->src = &source->pub;
    JpegFillInputBuffer(info);
}

// libjpeg takes for granted that error_exit does not return, so this passes the message on and
// then jumps to the point last set in the record.
void JpegErrorExit(j_common_ptr info)
{
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegErrorRecord*>(info->err)->jump, 1);
}

class JpegDecoder final : public ImageDecoder
{
public:
    ~JpegDecoder() override { Cleanup(); }

    void InitDecoder() override
    {
        m_Info = static_cast<jpeg_decompress_struct*>(std::calloc(1, sizeof(jpeg_decompress_struct)));
        m_ErrorRecord = static_cast<JpegErrorRecord*>(std::calloc(1, sizeof(JpegErrorRecord)));
        if (m_Info == nullptr || m_ErrorRecord == nullptr)
        {
            Cleanup();
            Fail();
            return;
        }
        // The error handlers go in before jpeg_create_decompress, which can already fail through
        // them; that call clears the struct but keeps err.
        m_Info->err = jpeg_std_error(&m_ErrorRecord->manager);
        m_ErrorRecord->manager.error_exit = JpegErrorExit;
        if (setjmp(m_ErrorRecord->jump))
        {
            Cleanup();
            Fail();
            return;
        }
        jpeg_create_decompress(m_Info);
        // From here on Cleanup may call jpeg_destroy_decompress; a jump before this line leaves
        // the flag false and only the memory is freed.
        m_Created = true;
        // Attached after jpeg_create_decompress, which zeroes the struct and would drop the
        // monitor if it were set earlier.
        m_Progress.progress_monitor = &JpegLimitScans;
        m_Info->progress = &m_Progress;
        jpeg_user_src(m_Info, m_Read, m_ReadUserData);
        const int header = jpeg_read_header(m_Info, TRUE);
        m_Width = m_Info->image_width;
        m_Height = m_Info->image_height;
        // The smallest file is taken as one bit for each 8 x 8 block. 1024 x 1024 pixels are 128 *
        // 128 = 16384 blocks, so a source under 2048 bytes is refused.
        const uint64_t least = ((uint64_t(m_Width) + 7) / 8) * ((uint64_t(m_Height) + 7) / 8) / 8;
        if (header != JPEG_HEADER_OK || m_Height == 0 || !IsPlausibleSize(m_Width, m_Height, least, m_SourceSize))
        {
            m_OverSizeCap = header == JPEG_HEADER_OK && ExceedsSizeCap(m_Width, m_Height);
            Cleanup();
            Fail();
            return;
        }
        // The cost is taken after the size check, so the sides are already bounded. An image
        // inside the pixel limit can still go over once its coefficients count, and that too is
        // reported as over the cap.
        if (JpegDecodeCost(*m_Info) > kMaxDecodedPixels)
        {
            m_OverSizeCap = true;
            Cleanup();
            Fail();
        }
    }

    void DecodePixelsImpl(uint8_t* destination, int rowBytes, bool flipVertically, TextureFormat format) override
    {
        if (m_Error || !m_Created)
            return;
        J_COLOR_SPACE space;
        switch (static_cast<int>(format))
        {
        case kTexFormatRGB24:
            space = JCS_EXT_RGB;
            break;
        case kTexFormatRGBA32:
            space = JCS_EXT_RGBA;
            break;
        case kTexFormatARGB32:
            space = JCS_EXT_ARGB;
            break;
        case kTexFormatBGR24:
            space = JCS_EXT_BGR;
            break;
        case kTexFormatBGRA32:
            space = JCS_EXT_BGRA;
            break;
        default:
            Cleanup();
            Fail();
            return;
        }
        if (setjmp(m_ErrorRecord->jump))
        {
            Cleanup();
            Fail();
            return;
        }
        // Must be set between the header and jpeg_start_decompress, which works out
        // output_components from it.
        m_Info->out_color_space = space;
        jpeg_start_decompress(m_Info);
        const size_t pixelBytes = static_cast<size_t>(GetBytesFromTextureFormat(format));
        if (m_Info->output_width != m_Width || m_Info->output_height != m_Height ||
            static_cast<size_t>(m_Info->output_components) != pixelBytes)
            std::longjmp(m_ErrorRecord->jump, 1); // rows of another size would overrun the image
        while (m_Info->output_scanline < m_Info->output_height)
        {
            const size_t line = m_Info->output_scanline;
            const size_t row = flipVertically ? m_Height - 1 - line : line;
            JSAMPROW pointer = destination + row * static_cast<size_t>(rowBytes);
            jpeg_read_scanlines(m_Info, &pointer, 1);
        }
        jpeg_finish_decompress(m_Info);
        Cleanup();
    }

private:
    void Cleanup()
    {
        // Destroying also frees the JpegSource in the pool, and has to come before m_Info itself
        // is freed. The pointers and the flag are cleared, so the destructor can run this again
        // after a failure.
        if (m_Created)
            jpeg_destroy_decompress(m_Info);
        m_Created = false;
        std::free(m_Info);
        std::free(m_ErrorRecord);
        m_Info = nullptr;
        m_ErrorRecord = nullptr;
    }

    jpeg_decompress_struct* m_Info = nullptr;
    JpegErrorRecord* m_ErrorRecord = nullptr;
    jpeg_progress_mgr m_Progress = {};
    bool m_Created = false;
};

// The decoder the first byte picks, with the format its pixels load as, its header read
// (which may have failed); null for bytes of another kind.
std::unique_ptr<ImageDecoder> OpenDecoder(const void* data, size_t size, TextureFormat& format)
{
    if (data == nullptr || size == 0)
        return nullptr;
    // Only the first byte is looked at: 0xFF opens a JPEG and 0x89 a PNG signature. Bytes that
    // merely start like one of them are turned down by the library when SetData reads the header.
    const uint8_t first = *static_cast<const uint8_t*>(data);
    std::unique_ptr<ImageDecoder> decoder;
    if (first == 0xFF)
    {
        decoder = std::make_unique<JpegDecoder>();
        format = kTexFormatRGB24;
    }
    else if (first == 0x89)
    {
        decoder = std::make_unique<PngDecoder>();
        format = kTexFormatARGB32;
    }
    else
        return nullptr;
    decoder->SetData(data, size);
    return decoder;
}

// The same, null also when the header failed.
std::unique_ptr<ImageDecoder> MakeDecoder(const void* data, size_t size, TextureFormat& format)
{
    std::unique_ptr<ImageDecoder> decoder = OpenDecoder(data, size, format);
    if (decoder == nullptr || decoder->HasError())
        return nullptr;
    return decoder;
}

// ---- Encoders' output ----

struct ByteArrayWriter
{
    dynamic_array<uint8_t>* out;
};

void WriteToBufferFunc(void* userData, const void* bytes, size_t size)
{
    dynamic_array<uint8_t>& out = *static_cast<ByteArrayWriter*>(userData)->out;
    const size_t needed = out.size() + size;
    // Growing by at least half keeps the many small writes of an encoder from reallocating each
    // time: at size 4000 of capacity 4096, 200 more bytes need 4200, and 4096 + 2048 = 6144 are
    // reserved.
    if (needed > out.capacity())
        out.reserve(std::max(needed, out.capacity() + out.capacity() / 2));
    const size_t at = out.size();
    out.resize_uninitialized(needed);
    std::memcpy(out.data() + at, bytes, size);
}

struct PngWriteContext
{
    void* userData;
    ImageWriteFunc write;
};

void PngWriteData(png_structp png, png_bytep data, size_t length)
{
    auto* context = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    context->write(context->userData, data, length);
}

void PngFlush(png_structp) {}

void PngWriteError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// The libpng calls, apart from the frame whose objects the jump would skip.
bool WritePNGRows(png_structp png, png_infop info, const uint8_t* pixels, int width, int height, int rowBytes,
                  TextureFormat format)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_compression_level(png, 1);
    // Any format but RGB24 is written as four channels in RGBA order, so the caller has to hand
    // over RGB24 or RGBA32 pixels.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 format == kTexFormatRGB24 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * rowBytes));
    png_write_end(png, nullptr);
    return true;
}

// ---- JPEG destination ----

constexpr size_t kJpegDestinationBuffer = 65535;

// pub is first so that info->dest can be cast back to the whole struct. Full buffers go out
// through write; the last, partly filled one is only measured.
struct JpegDestination
{
    jpeg_destination_mgr pub;
    JOCTET* buffer;
    size_t size;
    size_t lastBytes;
    size_t* total;
    int overflows;
    ImageWriteFunc write;
    void* userData;
};

void DstInitDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<JpegDestination*>(info->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = d->size;
    d->lastBytes = 0;
    d->overflows = 0;
}

boolean DstEmptyOutputBuffer(j_compress_ptr info)
{
    auto* d = reinterpret_cast<JpegDestination*>(info->dest);
    if (d->write != nullptr)
        d->write(d->userData, d->buffer, d->size);
    else
        ++d->overflows;
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = d->size;
    return TRUE;
}

void DstTermDestination(j_compress_ptr info)
{
    auto* d = reinterpret_cast<JpegDestination*>(info->dest);
    d->lastBytes = d->size - d->pub.free_in_buffer;
    if (d->total != nullptr)
        *d->total += d->lastBytes;
}

JpegDestination* jpeg_memory_dest(j_compress_ptr info, JOCTET* buffer, size_t size, size_t* total, ImageWriteFunc write,
                                  void* userData)
{
    auto* d = static_cast<JpegDestination*>(
        (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegDestination)));
    d->pub.init_destination = DstInitDestination;
    d->pub.empty_output_buffer = DstEmptyOutputBuffer;
    d->pub.term_destination = DstTermDestination;
    d->buffer = buffer;
    d->size = size;
    d->lastBytes = 0;
    d->total = total;
    d->overflows = 0;
    d->write = write;
    d->userData = userData;
    info->dest = &d->pub;
    return d;
}

// Made by the caller outside the frame with the jump point, so after a jump the buffer is still
// released by its destructor and created tells whether libjpeg has a struct to destroy.
struct JpegCompressState
{
    jpeg_compress_struct info;
    JpegErrorRecord error;
    std::vector<JOCTET> buffer;
    bool created = false;
};

// The libjpeg calls under the error trap; the state lives in the caller's frame.
bool CompressJPEGRows(JpegCompressState& state, const uint8_t* pixels, int width, int height, int rowBytes, int quality,
                      void* userData, ImageWriteFunc write)
{
    if (setjmp(state.error.jump))
        return false;
    jpeg_create_compress(&state.info);
    state.created = true;
    JpegDestination* destination =
        jpeg_memory_dest(&state.info, state.buffer.data(), state.buffer.size(), nullptr, write, userData);
    state.info.image_width = static_cast<JDIMENSION>(width);
    state.info.image_height = static_cast<JDIMENSION>(height);
    state.info.input_components = 3;
    state.info.in_color_space = JCS_RGB;
    // Needs in_color_space set before it, as the defaults depend on it, and it would undo a
    // quality set earlier. libjpeg pulls the quality into 1 to 100 itself.
    jpeg_set_defaults(&state.info);
    jpeg_set_quality(&state.info, quality, FALSE);
    jpeg_start_compress(&state.info, TRUE);
    while (state.info.next_scanline < state.info.image_height)
    {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(height - 1 - state.info.next_scanline) *
                                                         static_cast<size_t>(rowBytes));
        jpeg_write_scanlines(&state.info, &row, 1);
    }
    jpeg_finish_compress(&state.info);
    // jpeg_finish_compress leaves the tail in the buffer, so it is written here. A file of 150000
    // bytes goes out as two full buffers, 131070 bytes, and 18930 more. destination is still
    // valid, since the permanent pool lives until jpeg_destroy_compress.
    write(userData, state.buffer.data(), destination->lastBytes);
    return true;
}

// ---- Texture side ----

bool IsDXTFormat(TextureFormat format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}

// The destination of the decoded pixels: the texture's level 0, re-initialised unless it
// already has this size and format. A compressed load would decode into a temporary RGBA32
// chain first; without a compressor here it stops after sizing it.
bool InitializeTextureImageLoad(Texture2D& texture, TextureFormat format, int width, int height, bool compress,
                                ImageReference& destination)
{
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || texture.GetDataFormat() != format)
        texture.InitTexture(width, height, format, 0, 1, 1);
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height)
        return false;
    if (compress)
    {
        const int bytes = texture.HasMipMap() ? CalculateImageMipMapSize(width, height, kTexFormatRGBA32)
                                              : CalculateImageSize(width, height, kTexFormatRGBA32);
        return bytes > 0;
    }
    return texture.GetWriteImageReference(&destination, 0, 0);
}

bool LoadMemoryBufferIntoTextureInternal(Texture2D& texture, const void* data, size_t size, int compression,
                                         bool markNonReadable)
{
    const bool compress = compression != 0 && GetGraphicsCaps().hasS3TCCompression;
    bool loaded = false;
    TextureFormat format = kTexFormatRGB24;
    if (std::unique_ptr<ImageDecoder> decoder = MakeDecoder(data, size, format))
    {
        if (compress)
            format = kTexFormatDXT5;
        ImageReference destination;
        const int width = static_cast<int>(decoder->GetWidth()), height = static_cast<int>(decoder->GetHeight());
        if (InitializeTextureImageLoad(texture, format, width, height, compress, destination) && !compress)
        {
            decoder->DecodePixelsImpl(destination.GetImageData(), destination.GetRowBytes(), true, format);
            // By now InitTexture may have replaced the old pixels, so a failure in the middle of
            // decoding ends in the error image, not in what the texture held before.
            loaded = !decoder->HasError();
        }
        loaded = loaded || (compress && texture.GetDataFormat() == format);
    }
    if (!loaded)
    {
        // Bytes that are no image, or fail to decode, give the texture the 8 x 8 error image, and
        // that counts as loaded. The return value therefore does not tell a bad file from a good
        // one.
        texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, 1);
        if (!texture.SetPixelData(kDummyErrorImage, sizeof(kDummyErrorImage)))
            return false;
    }
    // Loaded images are never compressed here: there is no compressor.
    if (IsDXTFormat(texture.GetDataFormat()))
        return false;
    // The callers upload after this returns, so the flag is already in place when they do.
    if (markNonReadable)
        texture.SetIsReadable(false);
    return true;
}

void UpdateImageData(Texture2D& texture)
{
    if (IsDXTFormat(texture.GetDataFormat()))
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
}

// What touches the object's users and the device runs on the main thread.
void UpdateTextureImageDataOnMainThread(void* data)
{
    // Awakening a texture with pixels uploads them.
    static_cast<Texture2D*>(data)->AwakeFromLoad(kDidLoadThreaded);
}
} // namespace

// Reads the header and no pixels. It is false for bytes of another kind and for a file broken in
// some other way; true means the declared size, or a multi-scan JPEG's decode cost, went past the
// cap.
bool IsImageOverSizeCap(const void* data, size_t size)
{
    TextureFormat format = kTexFormatRGB24;
    const std::unique_ptr<ImageDecoder> decoder = OpenDecoder(data, size, format);
    return decoder != nullptr && decoder->IsOverSizeCap();
}

// A JPEG comes back as RGB24 and a PNG as ARGB32, even without alpha in the file, rows bottom
// first. No error image stands in here as it does for textures: null means other bytes, a bad
// header, an invalid image or a decode error.
std::unique_ptr<Image> DecodePNGOrJPEG(const void* data, size_t size)
{
    TextureFormat format = kTexFormatRGB24;
    std::unique_ptr<ImageDecoder> decoder = MakeDecoder(data, size, format);
    if (decoder == nullptr)
        return nullptr;
    auto image =
        std::make_unique<Image>(static_cast<int>(decoder->GetWidth()), static_cast<int>(decoder->GetHeight()), format);
    if (!image->IsValid())
        return nullptr;
    decoder->DecodePixelsImpl(image->GetImageData(), image->GetRowBytes(), true, format);
    if (decoder->HasError())
        return nullptr;
    return image;
}

// True also when the texture ended up with the error image; on false the upload is skipped,
// whatever the texture now holds.
bool LoadMemoryBufferIntoTexture(Texture2D& texture, const void* data, size_t size, int compression,
                                 bool markNonReadable)
{
    if (!LoadMemoryBufferIntoTextureInternal(texture, data, size, compression, markNonReadable))
        return false;
    UpdateImageData(texture);
    return true;
}

Texture2D* CreateTextureFromCode()
{
    auto* texture = static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    if (texture != nullptr)
        texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return texture;
}

// Decodes on the calling thread, hands just the awakening to the main thread and waits for it. The
// main thread must be able to run the job: if it sat waiting for this thread without running jobs,
// neither would go on. data is read only while decoding, before the job is scheduled.
Texture2D* CreateTextureFromBufferOnBackgroundThread(const void* data, size_t size, bool nonReadable)
{
    auto* texture =
        static_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, kMemTexture, kCreateObjectFromNonMainThread));
    if (texture == nullptr)
        return nullptr;
    if (!LoadMemoryBufferIntoTextureInternal(*texture, data, size, IsDXTFormat(texture->GetDataFormat()) ? 2 : 0,
                                             nonReadable))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    JobFence fence;
    ScheduleJobInternal(fence, UpdateTextureImageDataOnMainThread, texture, kMainThreadJobPriority);
    CompleteFenceInternal(fence);
    return texture;
}

// Sends the file to write in pieces as libpng produces them, so after a false result some pieces
// may already be out, and a caller that collects them has to drop them. rowBytes may be larger
// than the pixels of a row need.
bool ConvertBufferToPNGBuffer(const uint8_t* pixels, int width, int height, int rowBytes, TextureFormat format,
                              void* userData, ImageWriteFunc write)
{
    if (pixels == nullptr || width < 1 || height < 1 || write == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &PngWriteError, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    PngWriteContext context = {userData, write};
    bool ok = false;
    if (info != nullptr)
    {
        png_set_write_fn(png, &context, &PngWriteData, &PngFlush);
        ok = WritePNGRows(png, info, pixels, width, height, rowBytes, format);
    }
    // Reached after success and after a jump alike, because WritePNGRows turns the jump into a
    // return value.
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return ok;
}

// Takes three-byte RGB pixels, and may likewise have written part of the file before it returns
// false.
bool ConvertBufferToJPGBuffer(const uint8_t* pixels, int width, int height, int rowBytes, int quality, void* userData,
                              ImageWriteFunc write)
{
    if (pixels == nullptr || width < 1 || height < 1 || write == nullptr)
        return false;
    auto state = std::make_unique<JpegCompressState>();
    std::memset(&state->info, 0, sizeof(state->info));
    state->buffer.resize(kJpegDestinationBuffer);
    state->info.err = jpeg_std_error(&state->error.manager);
    state->error.manager.error_exit = JpegErrorExit;
    const bool ok = CompressJPEGRows(*state, pixels, width, height, rowBytes, quality, userData, write);
    if (state->created)
        jpeg_destroy_compress(&state->info);
    return ok;
}

namespace
{
// The image in the given format: itself when it already is, else a converted copy.
const ImageReference& InFormat(const ImageReference& image, TextureFormat format, Image& temporary)
{
    // The result refers to image or to temporary, so both must outlive its use. A temporary left
    // invalid is returned all the same, which is why callers check IsValid again.
    if (image.GetFormat() == format)
        return image;
    temporary.SetImage(image.GetWidth(), image.GetHeight(), format, false);
    temporary.BlitImage(image, ImageReference::BLIT_COPY);
    return temporary;
}
} // namespace

bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& out)
{
    if (!image.IsValid())
        return false;
    const TextureFormat format = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image temporary;
    const ImageReference& source = InFormat(image, format, temporary);
    if (!source.IsValid())
        return false;
    out.reserve(out.size() + 4096);
    ByteArrayWriter writer = {&out};
    // out is appended to, not replaced: what it held stays in front, and after an error the size
    // goes back to this value so no partial file is left behind it.
    const size_t before = out.size();
    if (!ConvertBufferToPNGBuffer(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                                  format, &writer, &WriteToBufferFunc))
    {
        out.resize_uninitialized(before);
        return false;
    }
    return out.size() > before;
}

bool ConvertImageToJPGBuffer(const ImageReference& image, dynamic_array<uint8_t>& out, int quality)
{
    if (!image.IsValid())
        return false;
    Image temporary;
    const ImageReference& source = InFormat(image, kTexFormatRGB24, temporary);
    if (!source.IsValid())
        return false;
    ByteArrayWriter writer = {&out};
    const size_t before = out.size();
    if (!ConvertBufferToJPGBuffer(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                                  quality, &writer, &WriteToBufferFunc))
    {
        out.resize_uninitialized(before); // a library error leaves no partial file
        return false;
    }
    return out.size() > before;
}

bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (!ConvertImageToPNGBuffer(image, bytes))
        return false;
    // Plain stdio: screenshots are written before and without a mounted file system too.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs first even after a short write, so the opened file is closed either way, and its
    // result counts because buffered bytes may be written out only then.
    return std::fclose(file) == 0 && written;
}

uint64_t GetJpegSourceRefillCount()
{
    return s_JpegSourceRefills.load(std::memory_order_relaxed);
}
