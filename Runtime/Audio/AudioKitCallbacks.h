#pragma once
// The audio manager's kit callbacks: the kit's buffers come from the engine's labelled
// allocator, and the kit reads every file through the engine's file system.
#include "Platform/Audio/AudioKit.h"
#include "Runtime/Allocator/MemoryLabels.h"

MemLabelIdentifier FMODMemoryLabel(FMOD_MEMORY_TYPE type);
void* FMODMemoryAlloc(unsigned int size, FMOD_MEMORY_TYPE type);
void* FMODMemoryRealloc(void* pointer, unsigned int size, FMOD_MEMORY_TYPE type);
void FMODMemoryFree(void* pointer, FMOD_MEMORY_TYPE type);

FMOD_RESULT FMOD_FILE_Open(const char* name, unsigned int* fileSize, void** handle);
FMOD_RESULT FMOD_FILE_Close(void* handle);
FMOD_RESULT FMOD_FILE_Read(void* handle, void* buffer, unsigned int size, unsigned int* read);
FMOD_RESULT FMOD_FILE_Seek(void* handle, unsigned int position);
