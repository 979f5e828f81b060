#pragma once
// The procedural-texture kit: an engine that computes the outputs of linked data, and a
// linker that turns packages (SubstancePackage.h) into linked data. This stand-in computes
// on the calling thread: substanceHandleStart runs every requested output at once and makes
// the allocation, image-lock, output-completed and out-of-memory callbacks before it returns.
// Results are always pixel format 0 (RGBA, 8 bits a channel) with the requested mip count,
// whatever format the linker recorded for the output. Every call is appended to a journal
// that tests read. Each call returns 0 on success or one of the error codes below.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SubstanceContext_;
struct SubstanceHandle_;
struct SubstanceLinkerContext_;
struct SubstanceLinkerHandle_;

enum SubstanceKitError : unsigned int
{
    kSubstanceOK = 0,
    kSubstanceInvalidArgument = 1,
    kSubstanceInvalidData = 2,
    kSubstanceUnknownUID = 3,
    kSubstanceOutOfMemory = 4,
    kSubstanceBadVersion = 5,
    kSubstanceTypeMismatch = 6,
    kSubstanceIndexOutOfRange = 7,
    kSubstanceNothingToLink = 8,
};

constexpr unsigned int kSubstanceContextVersion = 0x10004;
constexpr unsigned int kSubstanceLinkerVersion = 0x10001;

// The kit's texture result; the buffer comes from the context's allocation callback and
// belongs to whoever fetched it with substanceHandleGetOutputs.
struct SubstanceTexture_
{
    void* buffer = nullptr;
    uint16_t level0Width = 0;
    uint16_t level0Height = 0;
    uint8_t pixelFormat = 0;
    uint8_t channelsOrder = 0;
    uint8_t mipmapCount = 0;
};

// An image input as the engine requests it (the last four fields) and as the caller fills it.
struct SubstanceTextureInput_
{
    SubstanceTexture_ mTexture;
    uint32_t level0Width = 0;
    uint32_t level0Height = 0;
    uint8_t pixelFormat = 0;
    uint8_t mipmapCountRequested = 0;
};

struct SubstanceOutputDesc_
{
    uint32_t outputId = 0;
    uint32_t level0Width = 0;
    uint32_t level0Height = 0;
    uint8_t pixelFormat = 0;
    uint8_t mipmapCount = 0;
};

struct SubstanceInputDesc_
{
    uint32_t inputId = 0;
    int inputType = 0;
};

// Processor entries: 1 not used, 9 used. A memory budget of 0 means no limit.
struct SubstanceHardResources_
{
    uint8_t processors[32] = {};
    size_t systemMemoryBudget = 0;
};

// One output channel of a created output: where it comes from and how its level maps.
struct SubstanceShuffleChannel_
{
    uint32_t outputUID = 0;
    int32_t channel = 0;
    float levelMin = 0.0f;
    float levelMax = 1.0f;
};

struct SubstanceLinkerShuffle_
{
    SubstanceShuffleChannel_ channels[4];
    int32_t useLevels = 0;
};

// Callback kinds of substanceContextSetCallback.
enum SubstanceCallbackKind : unsigned int
{
    kSubstanceCallbackOutputCompleted = 2,
    kSubstanceCallbackOutOfMemory = 3,
    kSubstanceCallbackMalloc = 5,
    kSubstanceCallbackFree = 6,
    kSubstanceCallbackInputImageLock = 9,
    kSubstanceCallbackInputImageUnlock = 10,
};
using SubstanceOutputCompletedFn = void (*)(SubstanceHandle_* handle, unsigned int outputIndex, size_t jobUserData);
using SubstanceOutOfMemoryFn = void (*)(SubstanceHandle_* handle, int code);
using SubstanceMallocFn = void* (*)(size_t bytes, size_t alignment);
using SubstanceFreeFn = void (*)(void* pointer);
using SubstanceInputImageLockFn = void (*)(SubstanceHandle_* handle, size_t jobUserData, unsigned int inputIndex,
                                           SubstanceTextureInput_** textureInput,
                                           const SubstanceTextureInput_* currentTextureInput);
using SubstanceInputImageUnlockFn = void (*)(SubstanceHandle_* handle, size_t jobUserData, unsigned int inputIndex,
                                             SubstanceTextureInput_* textureInput);
// Linker callback kind 4: a UID of a pushed package collided (type 0 output, 1 input).
using SubstanceLinkerUIDCollisionFn = void (*)(SubstanceLinkerHandle_* handle, int collisionType,
                                               unsigned int previousUID, unsigned int newUID);

// Push flags.
constexpr unsigned int kSubstanceInputHint = 0x800;
constexpr unsigned int kSubstanceOutputCompute = 0x2;
constexpr unsigned int kSubstanceOutputHint = 0x802;

// ---- Engine ----
unsigned int substanceContextInitImpl(SubstanceContext_** context, void* userData, unsigned int version, int);
unsigned int substanceContextSetCallback(SubstanceContext_* context, unsigned int kind, void* function);
unsigned int substanceContextRelease(SubstanceContext_* context);
unsigned int substanceHandleInit(SubstanceHandle_** handle, SubstanceContext_* context, const void* linkedData,
                                 size_t size, void*);
unsigned int substanceHandleRelease(SubstanceHandle_* handle);
unsigned int substanceHandleGetInputDesc(SubstanceHandle_* handle, unsigned int index, SubstanceInputDesc_* desc);
unsigned int substanceHandleGetOutputDesc(SubstanceHandle_* handle, unsigned int index, SubstanceOutputDesc_* desc);
// flags 0 sets the value (its kit type's component count of floats or int32s, or for type 5 a
// SubstanceTextureInput_*); 0x800 records a hint and takes no value.
unsigned int substanceHandlePushSetInput(SubstanceHandle_* handle, unsigned int flags, unsigned int inputIndex,
                                         int kitType, const void* value, size_t);
unsigned int substanceHandlePushOutputs(SubstanceHandle_* handle, unsigned int flags, const unsigned int* uids,
                                        unsigned int count, size_t);
unsigned int substanceHandleSwitchHard(SubstanceHandle_* handle, int, const SubstanceHardResources_* resources, int,
                                       int);
unsigned int substanceHandleStart(SubstanceHandle_* handle, int);
unsigned int substanceHandleFlush(SubstanceHandle_* handle);
// selection 2 (by UID): fetches the computed output uid into *texture; ownership passes.
unsigned int substanceHandleGetOutputs(SubstanceHandle_* handle, int selection, unsigned int uid, unsigned int count,
                                       SubstanceTexture_* texture);

// ---- Linker ----
unsigned int substanceLinkerContextInit(SubstanceLinkerContext_** context, unsigned int version, int);
unsigned int substanceLinkerContextSetCallback(SubstanceLinkerContext_* context, unsigned int kind, void* function);
unsigned int substanceLinkerContextRelease(SubstanceLinkerContext_* context);
unsigned int substanceLinkerHandleInit(SubstanceLinkerHandle_** handle, SubstanceLinkerContext_* context);
unsigned int substanceLinkerHandleRelease(SubstanceLinkerHandle_* handle);
// Every graph of the package; UIDs already pushed are renamed through the collision callback.
unsigned int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle_* handle, const void* data, size_t size);
unsigned int substanceLinkerHandleCreateOutput(SubstanceLinkerHandle_* handle, unsigned int* newUID, int format,
                                               int mipCount, int, const SubstanceLinkerShuffle_* shuffle);
unsigned int substanceLinkerConstifyInput(SubstanceLinkerHandle_* handle, unsigned int uid, const int32_t* values);
// mode 2 starts a selection; mode 1 selects the outputs created from the graph output uid.
unsigned int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle_* handle, int mode, unsigned int uid);
// Without any selection every created output is linked. The bytes belong to the handle.
unsigned int substanceLinkerHandleLink(SubstanceLinkerHandle_* handle, const uint8_t** data, size_t* size);

// ---- Test hooks ----
// The calls made since the last clear, one line each ("start", "pushInput 2 type 0 flags 0").
std::vector<std::string> substanceKitJournal();
void substanceKitJournalClear();
// The next context initialisation fails with kSubstanceInvalidArgument.
void substanceKitFailNextContextInit();
// Called at the start of every computation, on the computing thread (null: none).
void substanceKitSetStartHook(std::function<void()> hook);
// Tests only: the first pixel of each image input read by the last computation, as the
// buffer held it (one byte, a 16-bit word, or the red byte), keyed by input index.
std::vector<std::pair<unsigned int, unsigned int>> substanceKitLastImageSamples();
