// The passports whose safety check must run again (a passport bound on another device).
// Reached through Singleton<PassportExamDataManager>.
#pragma once

#include <set>
#include <string>

namespace AppLogic
{
class PassportExamDataManager
{
public:
    void SetNeedChecKAgain(const std::string& passport) { m_CheckAgain.insert(passport); }
    bool IsNeedCheckAgain(const std::string& passport) const { return m_CheckAgain.count(passport) != 0; }
    void Clear() { m_CheckAgain.clear(); }

private:
    std::set<std::string> m_CheckAgain;
};
} // namespace AppLogic
