/*
 * Gives the audio kit its memory and its files. The allocation callbacks turn the kit's memory
 * type into an engine label, and the file callbacks wrap an engine file in a heap-allocated record
 * that the kit holds as an opaque handle. Open creates that record, Read and Seek move its
 * position, and Close destroys it.
 */
#include "Runtime/Audio/AudioKitCallbacks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"

#include <cstdint>
#include <new>

// ---- Memory ----

MemLabelIdentifier FMODMemoryLabel(FMOD_MEMORY_TYPE type)
{
    // Only the low 16 bits choose the label, so flags in the upper bits do not change it.
    // Allocation and free both derive the label here, so one type must keep giving one label.
    switch (type & 0xFFFFu)
    {
    case FMOD_MEMORY_STREAM_FILE:
    case FMOD_MEMORY_STREAM_DECODE:
        return kMemFMODStream;
    case FMOD_MEMORY_SAMPLEDATA:
        return kMemFMODSample;
    case FMOD_MEMORY_DSP_BUFFER:
        return kMemFMODExtraDSP;
    default:
        return kMemFMOD;
    }
}

void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type)
{
    return ORVANE_MALLOC_ALIGNED(FMODMemoryLabel(type), size, 16);
}

void* FMODMemoryRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type)
{
    return ORVANE_REALLOC_ALIGNED(FMODMemoryLabel(type), pointer, size, 16);
}

void FMODMemoryFree(void* pointer, FMOD_MEMORY_TYPE type)
{
    ORVANE_FREE(FMODMemoryLabel(type), pointer);
}

// ---- Files ----
// The kit's loader thread calls these; each open file is its own handle and is used by one
// thread at a time.

namespace
{
struct KitFile
{
    // The engine file is read at explicit offsets, so the kit's running position is kept here.
    File file;
    uint64_t position = 0;
    uint64_t length = 0;
};
} // namespace

FMOD_RESULT FMOD_FILE_Open(const char* name, unsigned int* fileSize, void** handle)
{
    if (name == nullptr || handle == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    KitFile* kitFile = new (std::nothrow) KitFile();
    if (kitFile == nullptr)
        return FMOD_ERR_MEMORY;
    if (!kitFile->file.Open(PathToAbsolutePath(name), kFilePermissionRead, File::kSilentReturnOnOpenFail))
    {
        delete kitFile;
        return FMOD_ERR_FILE_NOTFOUND;
    }
    kitFile->length = kitFile->file.GetFileLength();
    // The kit counts file bytes in 32 bits: a larger file cannot be described to it.
    if (kitFile->length > UINT32_MAX)
    {
        kitFile->file.Close();
        delete kitFile;
        return FMOD_ERR_FILE_BAD;
    }
    if (fileSize != nullptr)
        *fileSize = static_cast<unsigned int>(kitFile->length);
    *handle = kitFile;
    // From here the kit owns the record and gives it back through FMOD_FILE_Close.
    return FMOD_OK;
}

FMOD_RESULT FMOD_FILE_Close(void* handle)
{
    if (handle == nullptr)
        return FMOD_ERR_FILE_BAD;
    KitFile* kitFile = static_cast<KitFile*>(handle);
    const bool closed = kitFile->file.Close();
    // The record goes even when closing fails; the handle is invalid after this call in both
    // cases.
    delete kitFile;
    return closed ? FMOD_OK : FMOD_ERR_FILE_BAD;
}

FMOD_RESULT FMOD_FILE_Read(void* handle, void* buffer, unsigned int size, unsigned int* read)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    KitFile* kitFile = static_cast<KitFile*>(handle);
    if (read != nullptr)
        *read = 0;
    if (size == 0)
        return FMOD_OK;
    if (buffer == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // With length 100, position 90 and size 32, left and want are 10; the read returns 10 bytes,
    // moves the position to 100 and reports end of file.
    const uint64_t left = kitFile->position < kitFile->length ? kitFile->length - kitFile->position : 0;
    const uint64_t want = size < left ? size : left;
    const uint64_t got = want > 0 ? kitFile->file.Read(kitFile->position, buffer, want) : 0;
    if (want > 0 && got == 0)
        return FMOD_ERR_FILE_BAD;
    kitFile->position += got;
    if (read != nullptr)
        *read = static_cast<unsigned int>(got);
    return got < size ? FMOD_ERR_FILE_EOF : FMOD_OK;
}

FMOD_RESULT FMOD_FILE_Seek(void* handle, unsigned int position)
{
    if (handle == nullptr)
        return FMOD_ERR_INTERNAL;
    KitFile* kitFile = static_cast<KitFile*>(handle);
    // A position equal to the length is accepted; the next read then gives 0 bytes and end of
    // file.
    if (position > kitFile->length)
        return FMOD_ERR_FILE_BAD;
    kitFile->position = position;
    return FMOD_OK;
}
