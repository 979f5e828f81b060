#pragma once
// The ordinary property names the programs of one pass read: gathered while their parameter
// layouts are filled, so a material knows which of its values a pass can see.
#include <set>

struct PropertyNamesSet
{
    std::set<int> names;

    void Add(int name) { names.insert(name); }
    bool Contains(int name) const { return names.count(name) != 0; }
};
