// One login of a passport as the connection log shows it.
#pragma once

#include <cstdint>
#include <string>

namespace AppLogic::MainScene::ConnectionLog
{
struct LoginRecordLog
{
    std::string LoginIp;
    std::string ServerName;
    std::string Location; // the address's region, or the address when none is known
    std::string PassportName;
    std::string DeviceModel;
    int32_t LoginDevice = 0;
    uint32_t LoginTime = 0; // seconds since 1970-01-01 00:00 UTC
    int32_t Channel = 0;
};
} // namespace AppLogic::MainScene::ConnectionLog
