// The stand-in engine: runs the generators of linked data on the calling thread.
#include "Platform/ProceduralTextures/SubstanceKit.h"
#include "Platform/ProceduralTextures/SubstanceKitJournal.h"
#include "Platform/ProceduralTextures/SubstancePackage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>

// Computes the requested outputs of linked data on the calling thread and hands the results back
// as RGBA textures. A context holds the caller's callbacks, and a handle holds the parsed data,
// current input values, pending requests and finished results. Input values and output requests
// are pushed first, then substanceHandleStart renders each requested output, stores it by UID and
// reports it, after which substanceHandleGetOutputs moves it to the caller. A handle keeps a bare
// pointer to its context and frees buffers through it, so the context must be released after its
// handles. The journal, image samples and start hook are process-wide and share one mutex.
struct SubstanceContext_
{
    void* userData = nullptr;
    SubstanceOutputCompletedFn outputCompleted = nullptr;
    SubstanceOutOfMemoryFn outOfMemory = nullptr;
    SubstanceMallocFn malloc = nullptr;
    SubstanceFreeFn free = nullptr;
    SubstanceInputImageLockFn imageLock = nullptr;
    SubstanceInputImageUnlockFn imageUnlock = nullptr;
};

// The per-input arrays are indexed by linked input, constants included, while callers count only
// the non-constant ones. With linked inputs A, B (constant) and C, visibleInputs is {0, 2}, so
// caller index 1 means linked input 2 and its floats sit at floatValues[8] to [11].
struct SubstanceHandle_
{
    SubstanceContext_* context = nullptr;
    SubstanceKit::Linked linked;
    std::vector<size_t> visibleInputs; // handle input index -> linked input
    std::vector<float> floatValues;    // 4 per linked input
    std::vector<int32_t> intValues;
    // Only the pointer is kept, so a pushed record must stay valid for as long as a computation
    // may read it.
    std::vector<const SubstanceTextureInput_*> imageInputs; // per linked input, pushed records
    // A set, so an output pushed twice is computed once. Requests add up over several pushes until
    // a start takes them.
    std::set<uint32_t> requested;
    // Each buffer in here is still owned by the handle. Fetching an entry removes it, which keeps
    // DropResults from freeing a buffer the caller now holds.
    std::map<uint32_t, SubstanceTexture_> results;
    SubstanceHardResources_ resources;
};

namespace
{
// Guards the journal, the image samples and the start hook. It is not recursive and Journal()
// takes it, so neither Journal() nor a callback that may journal can run while it is held.
std::mutex g_JournalMutex;
std::vector<std::string> g_Journal;
std::vector<std::pair<unsigned int, unsigned int>> g_ImageSamples;
std::atomic<bool> g_FailNextContextInit{false};
std::function<void()> g_StartHook;

// Without a malloc callback the size is rounded up to a multiple of 16, as aligned_alloc expects:
// 44 bytes become 48. Whichever allocator is used here must match the one Free uses, so the two
// callbacks belong together and should not change while results are held.
void* Allocate(SubstanceContext_& c, size_t bytes)
{
    return c.malloc ? c.malloc(bytes, 16) : std::aligned_alloc(16, (bytes + 15) / 16 * 16);
}

void Free(SubstanceContext_& c, void* p)
{
    if (p == nullptr)
        return;
    if (c.free)
        c.free(p);
    else
        std::free(p);
}

// Frees through the context's callback, so the context must still exist when this runs.
void DropResults(SubstanceHandle_& h)
{
    for (auto& [uid, texture] : h.results)
        Free(*h.context, texture.buffer);
    h.results.clear();
}

// Returns the position among all linked inputs, not the index callers use, or -1 when no input has
// the UID. Callers must test for -1 before indexing.
int LinkedInputIndex(const SubstanceHandle_& h, uint32_t uid)
{
    for (size_t i = 0; i < h.linked.inputs.size(); ++i)
        if (h.linked.inputs[i].uid == uid)
            return static_cast<int>(i);
    return -1;
}

// The value of a linked input: constants, pushed values, else the default.
void InputValue(const SubstanceHandle_& h, uint32_t uid, float out[4])
{
    // Zeroed first, so a UID that matches no input reads as four zeros instead of leaving out
    // unset.
    std::fill(out, out + 4, 0.0f);
    const int i = LinkedInputIndex(h, uid);
    if (i < 0)
        return;
    const SubstanceKit::LinkedInput& in = h.linked.inputs[i];
    // Picks the array that substanceHandlePushSetInput fills for the type: float types are 0 to 3,
    // integer types are 4 and those from 8 up.
    const bool integer = in.kitType == 4 || in.kitType >= 8;
    for (int c = 0; c < 4; ++c)
        out[c] = in.constant ? static_cast<float>(in.constantValue[c])
                 : integer   ? static_cast<float>(h.intValues[i * 4 + c])
                             : h.floatValues[i * 4 + c];
}

uint8_t ToByte(float v)
{
    // Written as a negated test so that NaN also ends here; converting NaN to an integer would be
    // undefined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 1.0f)
        return 255;
    // Adding 0.5 rounds to nearest: 0.5 gives 128.0 and so 128. A byte divided by 255 therefore
    // comes back as the same byte.
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

// A graph output with its input values read once per computation.
struct SourceEval
{
    // Points into the handle's linked data, so an evaluation must not outlive the handle.
    const SubstanceKit::LinkedSource* source = nullptr;
    float a[4] = {0, 0, 0, 0};
    float b[4] = {0, 0, 0, 0};
    int seed = 0;
    const SubstanceTextureInput_* image = nullptr;
};

// Resolves the source's UIDs once, which spares SourcePixel a linear search for each pixel. UIDs
// that match no input simply leave zeros in a, b or seed.
SourceEval Prepare(const SubstanceHandle_& h, const SubstanceKit::LinkedSource& s, const SubstanceTextureInput_* image)
{
    SourceEval e;
    e.source = &s;
    e.image = image;
    InputValue(h, s.a, e.a);
    InputValue(h, s.b, e.b);
    float seed[4];
    InputValue(h, s.seedInput, seed);
    e.seed = SubstanceKit::ToInt32(seed[0]);
    return e;
}

// One pixel (RGBA bytes) of a graph output at (x, y) of a w x h result.
void SourcePixel(const SourceEval& e, int x, int y, int w, int hgt, uint8_t out[4])
{
    const SubstanceKit::LinkedSource& s = *e.source;
    const float* a = e.a;
    const float* b = e.b;
    const SubstanceTextureInput_* image = e.image;
    switch (s.generator)
    {
    case SubstanceKit::kGeneratorSolid:
        for (int c = 0; c < 4; ++c)
            out[c] = ToByte(a[c]);
        return;
    case SubstanceKit::kGeneratorGradient:
    {
        // Dividing by w - 1 makes the last column reach b exactly: with w = 5, x = 2 gives t = 0.5
        // and x = 4 gives 1. A width of 1 would divide by zero, so it takes a.
        const float t = w > 1 ? static_cast<float>(x) / static_cast<float>(w - 1) : 0.0f;
        for (int c = 0; c < 4; ++c)
            out[c] = ToByte(a[c] + (b[c] - a[c]) * t);
        return;
    }
    case SubstanceKit::kGeneratorChecker:
    {
        // For this generator s.a is the number of cells per side itself, not an input UID, which
        // is why e.a is not used. The clamp turns 0 into a single cell.
        const int cells = static_cast<int>(std::clamp<uint32_t>(s.a, 1, 256));
        // Integer scaling maps pixels to cells: with w = 8 and 2 cells, x from 0 to 3 falls in
        // cell 0 and 4 to 7 in cell 1.
        const int cx = x * cells / w, cy = y * cells / hgt;
        // Only the lowest bit of the seed matters. An odd seed swaps black and white, so the top
        // left cell is white for seed 0 and black for seed 1.
        const bool black = ((cx + cy + (e.seed & 1)) & 1) != 0;
        out[0] = out[1] = out[2] = black ? 0 : 255;
        out[3] = 255;
        return;
    }
    default:
    {
        // Transparent black is the result for a missing or empty image, for a pixel format not
        // listed below and for any generator not handled above.
        std::fill(out, out + 4, uint8_t(0));
        if (image == nullptr || image->mTexture.buffer == nullptr || image->mTexture.level0Width == 0 ||
            image->mTexture.level0Height == 0)
            return;
        const int iw = image->mTexture.level0Width, ih = image->mTexture.level0Height;
        // Nearest-pixel lookup without filtering. For a 4 pixel wide image drawn 8 wide, x = 5
        // reads column 5 * 4 / 8 = 2. As x < w, ix stays below iw.
        const int ix = x * iw / w, iy = y * ih / hgt;
        // Counts pixels, not bytes, so each format scales it by its own channel count. Rows are
        // taken as tightly packed, with no padding.
        const size_t p = static_cast<size_t>(iy) * iw + ix;
        const auto* bytes = static_cast<const uint8_t*>(image->mTexture.buffer);
        const auto* words = static_cast<const uint16_t*>(image->mTexture.buffer);
        switch (image->mTexture.pixelFormat)
        {
        case 0:
            std::memcpy(out, bytes + p * 4, 4);
            return;
        case 16:
            // Keeps the high byte of each 16-bit channel, so 0xABCD becomes 0xAB.
            for (int c = 0; c < 4; ++c)
                out[c] = static_cast<uint8_t>(words[p * 4 + c] >> 8);
            return;
        case 8:
            std::memcpy(out, bytes + p * 3, 3);
            out[3] = 255;
            return;
        case 24:
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(words[p * 3 + c] >> 8);
            out[3] = 255;
            return;
        case 12:
            out[0] = out[1] = out[2] = bytes[p];
            out[3] = 255;
            return;
        case 28:
            out[0] = out[1] = out[2] = static_cast<uint8_t>(words[p] >> 8);
            out[3] = 255;
            return;
        default:
            return;
        }
    }
    }
}

unsigned int SampleOf(const SubstanceTextureInput_& in)
{
    if (in.mTexture.buffer == nullptr)
        return 0;
    const uint8_t f = in.mTexture.pixelFormat;
    // Bit 16 marks the 16-bit formats (16, 24 and 28 in SourcePixel); the others are read as one
    // byte.
    if (f & 16)
        return *static_cast<const uint16_t*>(in.mTexture.buffer);
    return *static_cast<const uint8_t*>(in.mTexture.buffer);
}

// The size input carries log2 values, so (9, 8) gives 512x256. Without a usable size input the
// default of 8 gives 256x256. Both results are powers of two and at least 1, which the mip code
// and the divisions in SourcePixel rely on.
void OutputSize(const SubstanceHandle_& h, const SubstanceKit::LinkedSource& s, int& w, int& hgt)
{
    float size[4] = {8, 8, 0, 0};
    if (s.sizeInput != 0 && LinkedInputIndex(h, s.sizeInput) >= 0)
        InputValue(h, s.sizeInput, size);
    w = 1 << std::clamp(SubstanceKit::ToInt32(size[0]), 0, SubstanceKit::kMaxOutputSizeLog2);
    hgt = 1 << std::clamp(SubstanceKit::ToInt32(size[1]), 0, SubstanceKit::kMaxOutputSizeLog2);
}

// Counts levels down to 1x1, with the shorter side staying at 1: 8x2, 4x1, 2x1, 1x1 is 4 levels.
int FullChain(int w, int h)
{
    int n = 1;
    while (w > 1 || h > 1)
        w = std::max(w / 2, 1), h = std::max(h / 2, 1), ++n;
    return n;
}

// Sums the tightly packed levels at 4 bytes a pixel. A 4x2 chain of 3 levels takes 32 + 8 + 4 = 44
// bytes. BuildMips steps through the buffer by the same halving, so the two must change together.
size_t ChainBytes(int w, int h, int mips)
{
    size_t total = 0;
    for (int i = 0; i < mips; ++i, w = std::max(w / 2, 1), h = std::max(h / 2, 1))
        total += static_cast<size_t>(w) * h * 4;
    return total;
}

const SubstanceKit::LinkedSource* FindSource(const SubstanceHandle_& h, uint32_t uid)
{
    for (const SubstanceKit::LinkedSource& s : h.linked.sources)
        if (s.uid == uid)
            return &s;
    return nullptr;
}

// The image input a source reads, fetched through the lock callback once per computation.
const SubstanceTextureInput_* LockImage(SubstanceHandle_& h, const SubstanceKit::LinkedSource& s, int w, int hgt,
                                        std::map<uint32_t, const SubstanceTextureInput_*>& locked)
{
    if (s.generator != SubstanceKit::kGeneratorImage)
        return nullptr;
    // A cached null counts as an answer too, so an input without an image is not asked for again.
    // The cache is keyed by input alone, so a later output of another size reuses what the first
    // one obtained.
    const auto it = locked.find(s.a);
    if (it != locked.end())
        return it->second;
    const int linkedIndex = LinkedInputIndex(h, s.a);
    const SubstanceTextureInput_* result = nullptr;
    unsigned int handleIndex = 0;
    // Translates the linked index back to the index callers know, which the callbacks and samples
    // use. Constant inputs are not in the list, so they end with no image and no callback.
    for (; handleIndex < h.visibleInputs.size(); ++handleIndex)
        if (static_cast<int>(h.visibleInputs[handleIndex]) == linkedIndex)
            break;
    if (linkedIndex >= 0 && handleIndex < h.visibleInputs.size() && h.linked.inputs[linkedIndex].kitType == 5)
    {
        SubstanceTextureInput_ request;
        request.level0Width = static_cast<uint32_t>(w);
        request.level0Height = static_cast<uint32_t>(hgt);
        request.pixelFormat = static_cast<uint8_t>(s.b);
        request.mipmapCountRequested = 1;
        SubstanceTextureInput_* given = nullptr;
        if (h.context->imageLock)
            h.context->imageLock(&h, 0, handleIndex, &given, &request);
        // An image supplied by the lock callback wins over one pushed earlier; the pushed record
        // is the fallback.
        result = given ? given : h.imageInputs[linkedIndex];
        if (result)
        {
            // The lock covers just the append, so the unlock callback below may itself use the
            // journal functions.
            std::lock_guard<std::mutex> lock(g_JournalMutex);
            g_ImageSamples.emplace_back(handleIndex, SampleOf(*result));
        }
        if (h.context->imageUnlock)
            h.context->imageUnlock(&h, 0, handleIndex, const_cast<SubstanceTextureInput_*>(result));
    }
    locked[s.a] = result;
    return result;
}

// Fills levels 1 and up from level 0, each averaged from the level before it in 2x2 blocks. The
// buffer must hold ChainBytes(w, h, mips) bytes, with level 0 already written.
void BuildMips(uint8_t* data, int w, int h, int mips)
{
    uint8_t* src = data;
    for (int level = 1; level < mips; ++level)
    {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        uint8_t* dst = src + static_cast<size_t>(w) * h * 4;
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    // The clamp matters once a side has shrunk to 1: for a 4x1 level both rows are
                    // row 0, so its pixels count twice instead of reading past the level.
                    const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
                    const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
                    const int sum = src[(y0 * w + x0) * 4 + c] + src[(y0 * w + x1) * 4 + c] +
                                    src[(y1 * w + x0) * 4 + c] + src[(y1 * w + x1) * 4 + c];
                    // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42, and 44 / 4 gives
                    // 11.
                    dst[(y * nw + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
                }
        src = dst;
        w = nw;
        h = nh;
    }
}
} // namespace

namespace SubstanceKit
{
void Journal(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_JournalMutex);
    g_Journal.push_back(line);
}
} // namespace SubstanceKit

std::vector<std::string> substanceKitJournal()
{
    std::lock_guard<std::mutex> lock(g_JournalMutex);
    return g_Journal;
}

void substanceKitJournalClear()
{
    std::lock_guard<std::mutex> lock(g_JournalMutex);
    g_Journal.clear();
    g_ImageSamples.clear();
}

void substanceKitFailNextContextInit()
{
    g_FailNextContextInit = true;
}

void substanceKitSetStartHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(g_JournalMutex);
    g_StartHook = std::move(hook);
}

std::vector<std::pair<unsigned int, unsigned int>> substanceKitLastImageSamples()
{
    std::lock_guard<std::mutex> lock(g_JournalMutex);
    return g_ImageSamples;
}

unsigned int substanceContextInitImpl(SubstanceContext_** context, void* userData, unsigned int version, int)
{
    SubstanceKit::Journal("contextInit");
    // exchange disarms the failure as it reads it, so exactly one call fails. A null context is
    // rejected before the exchange and leaves the failure armed.
    if (context == nullptr || g_FailNextContextInit.exchange(false))
        return kSubstanceInvalidArgument;
    if (version != kSubstanceContextVersion)
        return kSubstanceBadVersion;
    *context = new SubstanceContext_();
    (*context)->userData = userData;
    return kSubstanceOK;
}

// The kind alone decides which signature the pointer is cast to, so the caller must pass a
// function of exactly that type. A null function clears the callback, and for malloc and free that
// brings back the standard allocator.
unsigned int substanceContextSetCallback(SubstanceContext_* context, unsigned int kind, void* function)
{
    if (context == nullptr)
        return kSubstanceInvalidArgument;
    switch (kind)
    {
    case kSubstanceCallbackOutputCompleted:
        context->outputCompleted = reinterpret_cast<SubstanceOutputCompletedFn>(function);
        return kSubstanceOK;
    case kSubstanceCallbackOutOfMemory:
        context->outOfMemory = reinterpret_cast<SubstanceOutOfMemoryFn>(function);
        return kSubstanceOK;
    case kSubstanceCallbackMalloc:
        context->malloc = reinterpret_cast<SubstanceMallocFn>(function);
        return kSubstanceOK;
    case kSubstanceCallbackFree:
        context->free = reinterpret_cast<SubstanceFreeFn>(function);
        return kSubstanceOK;
    case kSubstanceCallbackInputImageLock:
        context->imageLock = reinterpret_cast<SubstanceInputImageLockFn>(function);
        return kSubstanceOK;
    case kSubstanceCallbackInputImageUnlock:
        context->imageUnlock = reinterpret_cast<SubstanceInputImageUnlockFn>(function);
        return kSubstanceOK;
    default:
        return kSubstanceInvalidArgument;
    }
}

unsigned int substanceContextRelease(SubstanceContext_* context)
{
    SubstanceKit::Journal("contextRelease");
    delete context;
    return context ? kSubstanceOK : kSubstanceInvalidArgument;
}

// On any failure *handle is left untouched and the partly built handle is destroyed by its
// unique_ptr. The context is only borrowed.
unsigned int substanceHandleInit(SubstanceHandle_** handle, SubstanceContext_* context, const void* linkedData,
                                 size_t size, void*)
{
    if (handle == nullptr || context == nullptr || linkedData == nullptr)
        return kSubstanceInvalidArgument;
    auto h = std::make_unique<SubstanceHandle_>();
    h->context = context;
    std::string error;
    if (!SubstanceKit::ReadLinked(static_cast<const uint8_t*>(linkedData), size, h->linked, &error))
    {
        SubstanceKit::Journal("handleInit refused: " + error);
        return kSubstanceInvalidData;
    }
    const size_t n = h->linked.inputs.size();
    h->floatValues.resize(n * 4);
    h->intValues.resize(n * 4);
    h->imageInputs.resize(n, nullptr);
    for (size_t i = 0; i < n; ++i)
    {
        const SubstanceKit::LinkedInput& in = h->linked.inputs[i];
        for (int c = 0; c < 4; ++c)
        {
            // The default goes into both arrays, so InputValue finds it whichever one the input's
            // type selects.
            h->floatValues[i * 4 + c] = in.defaultValue[c];
            h->intValues[i * 4 + c] = SubstanceKit::ToInt32(in.defaultValue[c]);
        }
        if (!in.constant)
            h->visibleInputs.push_back(i);
    }
    SubstanceKit::Journal("handleInit inputs " + std::to_string(h->visibleInputs.size()) + " outputs " +
                          std::to_string(h->linked.outputs.size()));
    *handle = h.release();
    return kSubstanceOK;
}

unsigned int substanceHandleRelease(SubstanceHandle_* handle)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    SubstanceKit::Journal("handleRelease");
    // Must come before the delete: the map holds plain pointers, so its destructor would not free
    // the buffers.
    DropResults(*handle);
    delete handle;
    return kSubstanceOK;
}

unsigned int substanceHandleGetInputDesc(SubstanceHandle_* handle, unsigned int index, SubstanceInputDesc_* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->visibleInputs.size())
        return kSubstanceIndexOutOfRange;
    const SubstanceKit::LinkedInput& in = handle->linked.inputs[handle->visibleInputs[index]];
    desc->inputId = in.uid;
    desc->inputType = in.kitType;
    return kSubstanceOK;
}

unsigned int substanceHandleGetOutputDesc(SubstanceHandle_* handle, unsigned int index, SubstanceOutputDesc_* desc)
{
    if (handle == nullptr || desc == nullptr)
        return kSubstanceInvalidArgument;
    if (index >= handle->linked.outputs.size())
        return kSubstanceIndexOutOfRange;
    const SubstanceKit::LinkedOutput& out = handle->linked.outputs[index];
    desc->outputId = out.uid;
    desc->pixelFormat = 0;
    // This is the linked count, where 0 stands for a full chain. The actual number of levels is
    // worked out in substanceHandleStart and reported in the texture.
    desc->mipmapCount = out.mipCount;
    int w = 0, h = 0;
    // The size follows the source of channel 0 and the current input values, so pushing a new size
    // input changes the answer. If that source is not found, the size is 0x0.
    if (const SubstanceKit::LinkedSource* s = FindSource(*handle, out.channels[0].sourceUID))
        OutputSize(*handle, *s, w, h);
    desc->level0Width = static_cast<uint32_t>(w);
    desc->level0Height = static_cast<uint32_t>(h);
    return kSubstanceOK;
}

unsigned int substanceHandlePushSetInput(SubstanceHandle_* handle, unsigned int flags, unsigned int inputIndex,
                                         int kitType, const void* value, size_t)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    const bool hint = (flags & kSubstanceInputHint) != 0;
    SubstanceKit::Journal(std::string(hint ? "hintInput " : "pushInput ") + std::to_string(inputIndex) + " type " +
                          std::to_string(kitType));
    if (inputIndex >= handle->visibleInputs.size())
        return kSubstanceIndexOutOfRange;
    const size_t i = handle->visibleInputs[inputIndex];
    if (handle->linked.inputs[i].kitType != kitType)
        return kSubstanceTypeMismatch;
    // A hint leaves here, after the index and type checks but before value is looked at, so it may
    // pass null.
    if (hint)
        return kSubstanceOK;
    if (value == nullptr)
        return kSubstanceInvalidArgument;
    // value must hold this many floats or int32s, since the trailing size argument is not
    // consulted. Components beyond the count keep their earlier contents.
    const int n = SubstanceKit::KitTypeComponents(kitType);
    if (kitType == 5)
        handle->imageInputs[i] = static_cast<const SubstanceTextureInput_*>(value);
    else if (kitType <= 3)
        std::memcpy(&handle->floatValues[i * 4], value, sizeof(float) * n);
    else
        std::memcpy(&handle->intValues[i * 4], value, sizeof(int32_t) * n);
    return kSubstanceOK;
}

unsigned int substanceHandlePushOutputs(SubstanceHandle_* handle, unsigned int flags, const unsigned int* uids,
                                        unsigned int count, size_t)
{
    if (handle == nullptr || (uids == nullptr && count != 0))
        return kSubstanceInvalidArgument;
    std::string line = flags == kSubstanceOutputHint ? "hintOutputs" : "pushOutputs";
    for (unsigned int i = 0; i < count; ++i)
        line += " " + std::to_string(uids[i]);
    SubstanceKit::Journal(line);
    // Every UID is checked before anything is stored, so one unknown UID rejects the whole push
    // and leaves the earlier requests as they were.
    for (unsigned int i = 0; i < count; ++i)
        if (std::none_of(handle->linked.outputs.begin(), handle->linked.outputs.end(),
                         [&](const SubstanceKit::LinkedOutput& o) { return o.uid == uids[i]; }))
            return kSubstanceUnknownUID;
    // Only the exact compute flag queues outputs; a hint is checked and journaled, nothing more.
    if (flags == kSubstanceOutputCompute)
        handle->requested.insert(uids, uids + count);
    return kSubstanceOK;
}

unsigned int substanceHandleSwitchHard(SubstanceHandle_* handle, int, const SubstanceHardResources_* resources, int,
                                       int)
{
    if (handle == nullptr || resources == nullptr)
        return kSubstanceInvalidArgument;
    // Copied by value, so the caller may discard its struct. The budget takes effect at once, even
    // when this is called from the out-of-memory callback in the middle of a computation; the
    // processor entries are only counted for the journal.
    handle->resources = *resources;
    int used = 0;
    for (uint8_t p : resources->processors)
        used += p == 9 ? 1 : 0;
    SubstanceKit::Journal("switchHard budget " + std::to_string(resources->systemMemoryBudget) + " processors " +
                          std::to_string(used));
    return kSubstanceOK;
}

unsigned int substanceHandleStart(SubstanceHandle_* handle, int)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    SubstanceKit::Journal("start");
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(g_JournalMutex);
        // The hook is copied so that it can run after the mutex is released. Called under the
        // lock, a hook that journals or replaces itself would deadlock.
        hook = g_StartHook;
        // A start with nothing requested (a budget switch) keeps the last computation's samples.
        if (!handle->requested.empty())
            g_ImageSamples.clear();
    }
    if (hook)
        hook();
    // Frees results left from the previous run, even when nothing is requested now. Anything still
    // wanted must be fetched before the next start.
    DropResults(*handle);
    std::map<uint32_t, const SubstanceTextureInput_*> locked;
    unsigned int status = kSubstanceOK;
    // Taken after the hook has run, so outputs the hook pushes join this run, while those pushed
    // by later callbacks wait for the next start.
    const std::set<uint32_t> requested = std::move(handle->requested);
    // A moved-from set has unspecified contents; clearing it makes sure no old request is left
    // behind.
    handle->requested.clear();
    // Outputs are computed in linked order, whatever order they were pushed in.
    for (unsigned int index = 0; index < handle->linked.outputs.size(); ++index)
    {
        const SubstanceKit::LinkedOutput& out = handle->linked.outputs[index];
        if (requested.count(out.uid) == 0)
            continue;
        // The source of channel 0 sets the size for the whole output; the sources of the other
        // channels are drawn at that size too.
        const SubstanceKit::LinkedSource* base = FindSource(*handle, out.channels[0].sourceUID);
        if (base == nullptr)
            continue;
        int w = 0, h = 0;
        OutputSize(*handle, *base, w, h);
        // Never more levels than the size allows: a count of 12 on 256x256 is cut to 9, and 0
        // means all 9.
        const int mips = out.mipCount == 0 ? FullChain(w, h) : std::min<int>(out.mipCount, FullChain(w, h));
        const size_t bytes = ChainBytes(w, h, mips);
        // A budget that cannot hold the result asks for more, a bounded number of times.
        for (int tries = 0; tries < 4 && handle->resources.systemMemoryBudget != 0 &&
                            handle->resources.systemMemoryBudget < bytes && handle->context->outOfMemory;
             ++tries)
            handle->context->outOfMemory(handle, 1);
        void* buffer = Allocate(*handle->context, bytes);
        // A failed allocation gets one callback and one retry, separate from the budget loop
        // above.
        if (buffer == nullptr && handle->context->outOfMemory)
        {
            handle->context->outOfMemory(handle, 1);
            buffer = Allocate(*handle->context, bytes);
        }
        if (buffer == nullptr)
        {
            // The failure is remembered for the return value, but the remaining outputs are still
            // attempted, so some results may exist despite the error.
            status = kSubstanceOutOfMemory;
            continue;
        }
        const SubstanceKit::LinkedSource* sources[4];
        SourceEval evals[4];
        for (int c = 0; c < 4; ++c)
        {
            sources[c] = FindSource(*handle, out.channels[c].sourceUID);
            if (sources[c])
                evals[c] = Prepare(*handle, *sources[c], LockImage(*handle, *sources[c], w, h, locked));
        }
        auto* pixels = static_cast<uint8_t*>(buffer);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                uint8_t* dst = pixels + (static_cast<size_t>(y) * w + x) * 4;
                for (int c = 0; c < 4; ++c)
                {
                    uint8_t px[4] = {0, 0, 0, 0};
                    // A channel without a source keeps px at zero, so it ends as 0, or as levelAt0
                    // when levels are used.
                    if (sources[c])
                        SourcePixel(evals[c], x, y, w, h, px);
                    const SubstanceKit::ShuffleChannel& sh = out.channels[c];
                    float v = px[sh.channel] / 255.0f;
                    // Maps 0 to levelAt0 and 1 to levelAt1. With levels 1 and 0 the channel is
                    // inverted: 51 is 0.2, becomes 0.8 and is stored as 204. ToByte clamps
                    // whatever falls outside the range.
                    if (out.levelsUsed)
                        v = sh.levelAt0 + (sh.levelAt1 - sh.levelAt0) * v;
                    dst[c] = ToByte(v);
                }
            }
        BuildMips(pixels, w, h, mips);
        SubstanceTexture_ result;
        result.buffer = buffer;
        result.level0Width = static_cast<uint16_t>(w);
        result.level0Height = static_cast<uint16_t>(h);
        result.pixelFormat = 0;
        // What was generated, not what was asked for: a reader sizes its copy by this count.
        result.mipmapCount = static_cast<uint8_t>(mips);
        // Stored before the completion callback, so that callback can already fetch the output.
        // Its removal from the map does not disturb this loop, which walks the linked outputs.
        handle->results[out.uid] = result;
        SubstanceKit::Journal("computed " + std::to_string(out.uid) + " " + std::to_string(w) + "x" +
                              std::to_string(h));
        if (handle->context->outputCompleted)
            handle->context->outputCompleted(handle, index, 0);
    }
    // Results nobody fetched stay until the next computation or the release.
    return status;
}

// There is nothing to wait for, because substanceHandleStart finishes its work before it returns.
unsigned int substanceHandleFlush(SubstanceHandle_* handle)
{
    if (handle == nullptr)
        return kSubstanceInvalidArgument;
    SubstanceKit::Journal("flush");
    return kSubstanceOK;
}

unsigned int substanceHandleGetOutputs(SubstanceHandle_* handle, int selection, unsigned int uid, unsigned int count,
                                       SubstanceTexture_* texture)
{
    if (handle == nullptr || texture == nullptr || selection != 2 || count != 1)
        return kSubstanceInvalidArgument;
    const auto it = handle->results.find(uid);
    if (it == handle->results.end())
        return kSubstanceUnknownUID;
    *texture = it->second;
    // Erasing the entry is what passes ownership: DropResults no longer sees the buffer, and a
    // second fetch of the same UID returns kSubstanceUnknownUID until it is computed again. The
    // caller must free the buffer with the counterpart of the context's allocator.
    handle->results.erase(it);
    return kSubstanceOK;
}
