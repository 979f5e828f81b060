// The passports of the signed-in account. For now only the current passport, which decides
// whose recent-login list is shown. Reached through Singleton<PassportInfoMgr>.
#pragma once

#include <optional>
#include <string>

namespace AppLogic
{
struct PassportInfo
{
    std::string passportName;
};

class PassportInfoMgr
{
public:
    // Null without a current passport.
    const PassportInfo* GetCurrPassport() const { return m_Current ? &*m_Current : nullptr; }
    void SetCurrPassport(std::optional<PassportInfo> passport) { m_Current = std::move(passport); }

private:
    std::optional<PassportInfo> m_Current;
};
} // namespace AppLogic
