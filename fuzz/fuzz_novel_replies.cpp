// The novel service's replies as the dispatcher receives them: any bytes as the reply of each
// request kind, with or without the request's context, into one model that lives across inputs.
// Input: the first byte picks the kind (low two bits) and whether the context holds the title;
// the rest is the reply. The model stays consistent after every reply and a nested reply costs
// no stack.
#include "fuzz/FuzzGameFolders.h"
#include "game/AppLogic/Novel/NovelData.h"
#include "game/AppLogic/Novel/NovelJson.h"
#include "game/AppLogic/Novel/NovelNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace NovelRepliesFuzz
{
using namespace AppLogic::Novel;

NovelData& Model()
{
    static NovelData* model = []
    {
        auto* data = new NovelData();
        // A novel with contents, so chapter replies have chapters to land on (in memory: the
        // fuzzer gives the game no folders).
        rapidjson::Document contents;
        Json::Parse("{\"data\":[{\"contentId\":1,\"chapters\":[{\"chapterId\":1},{\"chapterId\":2}]}]}", contents,
                    NovelData::kMaxReplyBytes);
        data->NovelContentJsonDataToLocalData(&contents, 7, 1);
        return data;
    }();
    return *model;
}
} // namespace NovelRepliesFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace NovelRepliesFuzz;
    QuietGameWithEmptyTables();
    if (size < 1 || size > 200000)
        return 0;
    NovelData& model = Model();
    const auto kind = static_cast<NovelRequestKind>(data[0] & 3);
    NovelRequestContext context;
    if ((data[0] & 4) != 0)
    {
        context.title = std::make_shared<NovelTitle>();
        context.title->novelId = 7;
        context.title->novelType = 1;
        context.values[Names::kContentId] = "1";
        context.values[Names::kChapterId] = (data[0] & 8) != 0 ? "2" : "x";
    }
    model.SetReplyText(kind, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    model.PostReceived(kind, (data[0] & 16) == 0, context);
    if (const std::string broken = model.CheckConsistency(); !broken.empty())
    {
        std::fprintf(stderr, "inconsistent novel model: %s\n", broken.c_str());
        std::abort();
    }
    if (model.Titles() != nullptr && model.Titles()->size() > 4096)
        model.Clear();
    return 0;
}
