// The passports of the signed-in account. For now the current passport, which decides whose
// recent-login list is shown, and the count of list requests (the request to the native library
// comes with the passport screens). Reached through Singleton<PassportInfoMgr>.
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

    // Asks for a fresh passport list.
    void ReqPassportInfo(bool showWait)
    {
        (void)showWait;
        ++m_ListRequests;
    }
    int ListRequests() const { return m_ListRequests; }

private:
    std::optional<PassportInfo> m_Current;
    int m_ListRequests = 0;
};
} // namespace AppLogic
