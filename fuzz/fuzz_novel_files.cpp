// The novel reader's local files as a damaged disk or another program could leave them: the
// reading settings, the titles file, a contents file, a progress file and a chapter text, each
// read by its loader into a model. Input: the first byte picks the file; the rest is its bytes.
// A read keeps the model consistent, takes no chapter key that names a file elsewhere, and a
// settings file leaves no value that is not a number.
#include "LogicCpp/AppLogic/AppManager/AppLoginMgr.h"
#include "LogicCpp/Base/Singleton.h"
#include "Platform/AppFolders/AppFolders.h"
#include "Runtime/Utilities/LogAssert.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelSetting.h"
#include "game/Base/PahtUtils.h"
#include "game/Global/GameLog.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace NovelFilesFuzz
{
using namespace AppLogic::Novel;

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Check(const NovelData& model)
{
    if (const std::string broken = model.CheckConsistency(); !broken.empty())
    {
        std::fprintf(stderr, "inconsistent novel model: %s\n", broken.c_str());
        std::abort();
    }
}
} // namespace NovelFilesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NovelFilesFuzz;
    static const std::string home = []
    {
        SetLogEntryHandler([](LogType, const char*, va_list) { return false; });
        SetGameLogSink([](GameLogLevel, const std::string&) {});
        char pattern[] = "/tmp/fuzz-novel-files-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        static std::string s_Home = pattern;
        std::atexit([] { std::filesystem::remove_all(s_Home); });
        std::filesystem::create_directories(s_Home + "/Documents");
        std::filesystem::create_directories(s_Home + "/Library/Caches");
        AppFolders::Configure(AppFolders::FromDataAndStateFolders(s_Home + "/Bundle", s_Home));
        Base::PahtUtils::ResetForTests();
        LogicCpp::Singleton<LogicCpp::AppLoginMgr>::Instance()->SetPhoneNo("13800000000");
        return s_Home;
    }();
    if (size < 1 || size > 200000)
        return 0;
    const uint8_t* bytes = data + 1;
    const size_t length = size - 1;
    NovelData model;
    switch (data[0] % 5)
    {
    case 0:
    {
        NovelSettingMgr settings;
        Write(settings.GetFilePath(), bytes, length);
        settings.LoadFromFile();
        const OrvaneEngine::Color& theme = settings.get_ThemeColor();
        if (!std::isfinite(settings.get_BrightPercent()) || !std::isfinite(theme.r) || !std::isfinite(theme.a))
            std::abort();
        if (settings.GetFontColorStr().size() != 8)
            std::abort();
        break;
    }
    case 1:
        Write(model.TitlesFilePath(), bytes, length);
        model.LoadLocalTitleXmlData();
        Check(model);
        break;
    case 2:
        Write(model.ContentsFilePath(3, 1), bytes, length);
        model.GetContentsByNIDandType(3, 1);
        Check(model);
        break;
    case 3:
    {
        Write(NovelData::ProgressFilePath(3, 1), bytes, length);
        model.LoadProgressData(3, 1);
        break;
    }
    case 4:
    {
        const std::string key = NovelData::GetChapterKey(1, 1);
        Write(model.GetNovelTextUrl(3, 1, key), bytes, length);
        if (model.LoadLocalContentText(3, 1, key).size() != length)
            std::abort();
        break;
    }
    }
    return 0;
}
