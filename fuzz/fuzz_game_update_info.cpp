// What the update server sends the resource update. Input: a selector byte, then the bytes of
// a version info text, a bundle list, a URL table, a served LZMA bundle, a pair of version
// texts or a package info text. Every reader refuses what it cannot trust; a list it accepts writes back the same
// list, and a bundle never decodes to more than its header declares.
#include "fuzz/FuzzGameFolders.h"
#include "game/Global/PackageManager.h"
#include "game/Global/ResManager.h"
#include "game/Global/ResUpdateInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietGameFolders();
    if (size < 1 || size > 1 << 20)
        return 0;
    const uint8_t selector = data[0] % 6;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string error;
    switch (selector)
    {
    case 0:
    {
        std::string app;
        int32_t res = 0;
        if (!ResManager::TryGetVersionNumber(text, app, res) && (!app.empty() || res != -1))
            std::abort();
        break;
    }
    case 1:
    {
        VersionUpdateInfo info, again;
        if (!ParseVersionUpdateInfo(text, info, error))
            break;
        if (!ParseVersionUpdateInfo(WriteVersionUpdateInfo(info), again, error) ||
            again.bundles.size() != info.bundles.size() || again.appVersion != info.appVersion)
            std::abort();
        for (const BundleUpdateInfo& bundle : info.bundles)
        {
            if (IsSafeBundleName(bundle.name) && (bundle.name.find("..") == 0 || bundle.name.front() == '/' ||
                                                  bundle.name.find('\\') != std::string::npos))
                std::abort();
        }
        break;
    }
    case 2:
    {
        BundleUrlInfo urls;
        ParseBundleUrlInfo(text, urls, error);
        break;
    }
    case 3:
    {
        std::vector<uint8_t> out;
        const int result = DecompressLzmaBundle(data + 1, size - 1, out);
        uint64_t declared = 0;
        for (int i = 7; size - 1 >= kLzmaBundleHeaderSize && i >= 0; --i)
            declared = (declared << 8) | data[1 + 5 + i];
        if (result == kLzmaBundleOk && out.size() != declared)
            std::abort();
        break;
    }
    case 4:
    {
        PackageInfoFields fields;
        PackageManager::ParsePackageInfo(text, fields);
        break;
    }
    default:
    {
        const size_t split = text.find('|');
        int cmp = 0;
        CompareVersionTexts(text.substr(0, split), split == std::string::npos ? std::string() : text.substr(split + 1),
                            cmp);
        break;
    }
    }
    return 0;
}
