#include "Runtime/Serialize/ResourceImage.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/FileVFS/File.h"
#include "Runtime/Utilities/FileVFS/FileVFS.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const std::string& path)
{
    const uint64_t size = GetFileLength(path);
    File file;
    // An empty file is an empty image; a missing one is an error.
    if (!file.Open(path, kFilePermissionRead))
    {
        ErrorString(Format("Could not open the resource image '%s'", path.c_str()).c_str());
        return;
    }
    if (size == 0)
        return;
    m_Data = static_cast<unsigned char*>(ORVANE_MALLOC_ALIGNED(kMemResource, size, 16));
    m_Size = size;
    // The count read is checked: a read that stops short at the end of the file succeeds.
    const uint64_t got = file.Read(0, m_Data, size);
    file.Close();
    if (got == size)
        return;
    ErrorString(Format("Could not read the resource image '%s': %llu of %llu bytes", path.c_str(),
                       static_cast<unsigned long long>(got), static_cast<unsigned long long>(size))
                    .c_str());
    Release();
}

ResourceImage::~ResourceImage()
{
    Release();
}

void ResourceImage::Release()
{
    if (m_Data != nullptr)
        ORVANE_FREE(kMemResource, m_Data);
    m_Data = nullptr;
    m_Size = 0;
}
