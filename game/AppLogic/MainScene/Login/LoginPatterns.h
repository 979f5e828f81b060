// The configured patterns the login screens check typed text against. Each pattern text is
// compiled once; one that does not compile fails every check and is reported once.
#pragma once

#include <string>

namespace AppLogic::MainScene::Login
{
// True when pattern matches somewhere in text (the configured patterns are anchored).
bool MatchesLoginPattern(const std::string& pattern, const std::string& text);
} // namespace AppLogic::MainScene::Login
