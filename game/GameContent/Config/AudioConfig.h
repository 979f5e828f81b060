// The sound table: clips by id.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
// KeyedConfig takes this function as a template argument to key each row.
inline int32_t AudioIdOf(const DataConfig::Audio& row)
{
    return row.clipID;
}

class AudioConfig : public KeyedConfig<DataConfig::AudioArray, DataConfig::Audio, int32_t, &AudioIdOf>
{
public:
    std::string name() const override { return "Audio"; }
    // The pointer holds until the next Load; an unknown id gives null.
    const DataConfig::Audio* GetAudioByID(int32_t id) const { return Find(id); }
};
} // namespace GameContent::Config
