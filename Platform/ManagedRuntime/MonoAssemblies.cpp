/*
 * Answers requests to load assemblies by looking among the registered images. A caller either
 * opens an image by file name and asks for its assembly, or builds an assembly name and looks that
 * up. Both ways end in AssemblyRecordForImage, so one image gives the same MonoAssembly pointer
 * each time.
 */
#include "Platform/ManagedRuntime/MonoAssembly.h"

#include "Platform/ManagedRuntime/ManagedRegistry.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/ManagedRuntimeInternal.h"
#include "Platform/ManagedRuntime/MonoMetadata.h"

#include <map>
#include <memory>
#include <string>

struct MonoAssembly
{
    MonoImage* image = nullptr;
};

struct MonoAssemblyName
{
    std::string name;
};

namespace
{
// One assembly record per image, kept for the program's life like the images themselves.
MonoAssembly* AssemblyRecordForImage(MonoImage* image)
{
    // Allocated and never deleted, so no destructor at program exit can invalidate a record a
    // caller still holds. The map owns the records; callers must not free them.
    static auto* s_Assemblies = new std::map<MonoImage*, std::unique_ptr<MonoAssembly>>();
    std::lock_guard<std::mutex> lock(ManagedRuntimeInternal::LazyCreationMutex());
    std::unique_ptr<MonoAssembly>& record = (*s_Assemblies)[image];
    if (record == nullptr)
        record = std::make_unique<MonoAssembly>(MonoAssembly{image});
    return record.get();
}

std::string LastPathComponentOfAssembly(const std::string& path)
{
    // Both separators count: "Scripts\Bin/Game.dll" gives "Game.dll", and a path ending in a
    // separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string TrimAssemblyNameBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    // Blank text has no last character to measure to, so it returns before the length is computed.
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
} // namespace

MonoImage* mono_image_open_from_data_with_name(const char* data, uint32_t, bool, MonoImageOpenStatus* status, bool,
                                               const char* name)
{
    MonoImage* image = nullptr;
    if (data != nullptr && name != nullptr)
    {
        const std::string fileName = LastPathComponentOfAssembly(name);
        image = mono_orvane_image_loaded(fileName.c_str());
        // The lookup also accepts a name without extension. Comparing with fileName rejects that
        // match: "Game" fails where "Game.dll" succeeds.
        if (image != nullptr && image->fileName != fileName)
            image = nullptr;
    }
    if (status != nullptr)
        *status = image != nullptr ? MONO_IMAGE_OK : MONO_IMAGE_IMAGE_INVALID;
    return image;
}

void mono_image_close(MonoImage*) {}

MonoAssembly* mono_assembly_load_from_full(MonoImage* image, const char*, MonoImageOpenStatus* status, bool)
{
    if (status != nullptr)
        *status = image != nullptr ? MONO_IMAGE_OK : MONO_IMAGE_IMAGE_INVALID;
    return image != nullptr ? AssemblyRecordForImage(image) : nullptr;
}

MonoImage* mono_assembly_get_image(MonoAssembly* assembly)
{
    return assembly != nullptr ? assembly->image : nullptr;
}

MonoAssemblyName* mono_assembly_name_new(const char* text)
{
    if (text == nullptr)
        return nullptr;
    std::string name(text);
    const size_t comma = name.find(',');
    if (comma != std::string::npos)
        name.resize(comma);
    name = TrimAssemblyNameBlanks(name);
    if (name.empty())
        return nullptr;
    // The caller owns this object and releases it with mono_assembly_name_free;
    // mono_assembly_loaded only reads it.
    return new MonoAssemblyName{name};
}

void mono_assembly_name_free(MonoAssemblyName* name)
{
    delete name;
}

MonoAssembly* mono_assembly_loaded(MonoAssemblyName* name)
{
    if (name == nullptr)
        return nullptr;
    // By simple name only: a file name ("X.dll") is not an assembly name.
    MonoImage* image = mono_orvane_image_loaded(name->name.c_str());
    if (image == nullptr || image->name != name->name)
        return nullptr;
    return AssemblyRecordForImage(image);
}
