#pragma once
// A string table whose text of id N shows the id and the arguments it was given: «N» for a
// text without arguments, «N»(a,b) for one formatted with two. Only the ids set here have a
// text; the arity is how many arguments the text takes.
#include "game/GameContent/Config/StrDefConfig.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace GameWindowTesting
{
inline std::string FakeText(int id, int arity)
{
    std::string text = "\xC2\xAB" + std::to_string(id) + "\xC2\xBB";
    if (arity <= 0)
        return text;
    text += "(";
    for (int i = 0; i < arity; ++i)
        text += (i > 0 ? ",{" : "{") + std::to_string(i) + "}";
    return text + ")";
}

class StringTableFake
{
public:
    StringTableFake() { GameContent::Config::StrDefConfig::ResetForTests(); }
    ~StringTableFake() { GameContent::Config::StrDefConfig::ResetForTests(); }
    StringTableFake(const StringTableFake&) = delete;
    StringTableFake& operator=(const StringTableFake&) = delete;

    StringTableFake& Set(int id, int arity = 0)
    {
        GameContent::Config::StrDefConfig::SetStr(id, FakeText(id, arity));
        return *this;
    }
    // Every id of first..last with the same arity.
    StringTableFake& Range(int first, int last, int arity = 0)
    {
        for (int id = first; id <= last; ++id)
            Set(id, arity);
        return *this;
    }
    StringTableFake& Set(std::initializer_list<std::pair<int, int>> idsAndArities)
    {
        for (const auto& [id, arity] : idsAndArities)
            Set(id, arity);
        return *this;
    }
};
} // namespace GameWindowTesting
