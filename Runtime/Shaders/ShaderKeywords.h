#pragma once
// The process-wide keyword registry: every keyword text gets a number from 0 to 127 in the
// order it is first met, the 32 built-in keywords first. Main thread only.
#include "Runtime/Shaders/ShaderKeywordSet.h"

#include <string>
#include <vector>

namespace keywords
{
// Creates the registry with the built-in keywords; nothing when it exists.
void Initialize();
// Frees the registry; the next Initialize starts again from the built-in keywords.
void Cleanup();

// The keyword's number, registering it when new. Once 128 are registered a new text is not
// registered: it gets 127 (so it aliases the last one) and one error per text.
int Create(const char* keyword);
// "" for a number that no keyword has.
const char* GetKeywordName(int keyword);

// The keywords of a text separated by single spaces; empty pieces are skipped.
void StringToKeywordSet(const std::string& text, ShaderKeywordSet& out);
// The names of the set, sorted by byte order.
void KeywordSetToKeywordNames(const ShaderKeywordSet& set, std::vector<std::string>& out);
// The sorted names joined by single spaces.
void KeywordSetToString(const ShaderKeywordSet& set, std::string& out);
void KeywordNamesToString(const std::vector<std::string>& names, std::string& out);
// Joins the names as they are.
void KeywordSetToStringDontSort(const std::vector<std::string>& names, std::string& out);
} // namespace keywords
