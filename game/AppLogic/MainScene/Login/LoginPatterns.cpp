#include "game/AppLogic/MainScene/Login/LoginPatterns.h"

#include "game/Global/LogModule.h"

#include <map>
#include <memory>
#include <re2/re2.h>

namespace AppLogic::MainScene::Login
{
namespace
{
// The configuration holds a handful of patterns: every one seen stays compiled.
std::map<std::string, std::unique_ptr<re2::RE2>>& CompiledLoginPatterns()
{
    static std::map<std::string, std::unique_ptr<re2::RE2>> patterns;
    return patterns;
}
} // namespace

bool MatchesLoginPattern(const std::string& pattern, const std::string& text)
{
    auto& patterns = CompiledLoginPatterns();
    auto found = patterns.find(pattern);
    if (found == patterns.end())
    {
        re2::RE2::Options options;
        options.set_log_errors(false);
        auto compiled = std::make_unique<re2::RE2>(pattern, options);
        if (!compiled->ok())
            LogModule::Error("login: the pattern \"{0}\" does not compile: {1}", pattern, compiled->error());
        found = patterns.emplace(pattern, std::move(compiled)).first;
    }
    return found->second->ok() && re2::RE2::PartialMatch(text, *found->second);
}
} // namespace AppLogic::MainScene::Login
