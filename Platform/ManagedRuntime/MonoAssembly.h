#pragma once
// Assemblies of the scripting runtime. Script modules are linked into the program and
// register their image under the assembly's file name (ManagedRegistry.h); opening an image
// from a file's bytes finds the linked module of that file name and does not interpret the
// bytes. Every linked module counts as loaded by the runtime, as the assemblies a real
// runtime loads by reference would.
#include "Platform/ManagedRuntime/MonoTypes.h"

#include <cstdint>

struct MonoAssembly;
struct MonoAssemblyName;

enum MonoImageOpenStatus : int
{
    MONO_IMAGE_OK = 0,
    MONO_IMAGE_ERROR_ERRNO = 1,
    MONO_IMAGE_MISSING_ASSEMBLYREF = 2,
    MONO_IMAGE_IMAGE_INVALID = 3,
};

// The image of the linked module named like the last component of name; null with
// MONO_IMAGE_IMAGE_INVALID when no such module is linked (or the data is null).
MonoImage* mono_image_open_from_data_with_name(const char* data, uint32_t length, bool copy,
                                               MonoImageOpenStatus* status, bool refOnly, const char* name);
// Images of linked modules stay for the program's life: closing does nothing.
void mono_image_close(MonoImage* image);
MonoAssembly* mono_assembly_load_from_full(MonoImage* image, const char* name, MonoImageOpenStatus* status,
                                           bool refOnly);
MonoImage* mono_assembly_get_image(MonoAssembly* assembly);

// "Name" or "Name, Version=..."; null when the name part is empty.
MonoAssemblyName* mono_assembly_name_new(const char* text);
void mono_assembly_name_free(MonoAssemblyName* name);
// The loaded assembly of that simple name, or null.
MonoAssembly* mono_assembly_loaded(MonoAssemblyName* name);
