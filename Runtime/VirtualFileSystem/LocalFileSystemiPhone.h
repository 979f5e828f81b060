#pragma once
// LocalFileSystemiPhone: the local handler the engine instantiates. The application and
// cache folders come from the platform's folders, and the file flags drive the platform's
// no-backup attribute.
#include "Runtime/VirtualFileSystem/LocalFileSystemPosix.h"

class LocalFileSystemiPhone : public LocalFileSystemPosix
{
public:
    std::string GetApplicationPath() const override;
    std::string GetApplicationFolder() const override { return GetApplicationPath(); }
    std::string GetUserAppCacheFolder() override;
    // Bits 1 and 8 drive the no-backup attribute; true when nothing had to change, else
    // whether the platform succeeded.
    bool SetFlags(FileEntryData& entry, uint32_t mask, uint32_t flags) override;
};
