// The look face of every player name the session has seen, for chat lines and lists that know
// only the name. The first look seen for a name stays.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace GameLogic
{
class LookFaceData
{
public:
    // Records the look only for a name not yet known and a look other than 0; true when it did.
    static bool SetValueByName(const std::string& name, uint32_t look);
    // 0 for a name never seen.
    static uint32_t GetValueByName(const std::string& name);
    static void Clear();

private:
    static std::unordered_map<std::string, uint32_t>& Map();
};
} // namespace GameLogic
