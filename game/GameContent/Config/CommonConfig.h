// The common settings: numbers and texts by key.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
inline std::string CommonKeyOf(const DataConfig::CommonConfig& row)
{
    return row.ConfigKey.value_or(std::string());
}

class CommonConfig
    : public KeyedConfig<DataConfig::CommonConfigArray, DataConfig::CommonConfig, std::string, &CommonKeyOf>
{
public:
    std::string name() const override { return "CommonConfig"; }
    int32_t GetNValue(const std::string& key) const
    {
        const DataConfig::CommonConfig* row = Find(key);
        return row ? row->nValue : 0;
    }
    std::string GetStrValue(const std::string& key) const
    {
        const DataConfig::CommonConfig* row = Find(key);
        return row ? row->strValue.value_or(std::string()) : std::string();
    }
    bool Has(const std::string& key) const { return Find(key) != nullptr; }

    // The interval of the SMS code throttle and the unbinding screen's code button.
    static constexpr const char* kSmsIntervalKey = "SmsCodeInterval";
    static constexpr const char* kUnbindCodeKey = "UnbindCodeInterval";
    // The intervals between two game unlocks and two logon-lock clearings of one passport.
    static constexpr const char* kGameUnlockIntervalKey = "GameUnlockInterval";
    static constexpr const char* kLogonLockIntervalKey = "LogonLockClearInterval";
    // The most passports a screen lists and the passport list lets the player bind.
    static constexpr const char* kMaxPassportKey = "MaxPassportCount";
};
} // namespace GameContent::Config
