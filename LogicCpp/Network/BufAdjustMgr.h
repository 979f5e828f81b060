#pragma once
// The struct-message patch rules pushed by the behaviours ("gamenetbufadjust"). This unit keeps
// the rules text; applying the rules to records belongs to the game-server record path.
#include <string>

namespace LogicCpp
{

class BufAdjustMgr
{
public:
    void ParseInfo(const std::string& rules) { m_Rules = rules; }
    const std::string& GetRules() const { return m_Rules; }

private:
    std::string m_Rules;
};

} // namespace LogicCpp
