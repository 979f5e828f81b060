// The scene table: scenes by type id and by resource name.
#pragma once

#include "GameMessages.h"
#include "game/GameContent/Config/BaseConfig.h"

namespace GameContent::Config
{
inline uint32_t SceneIdOf(const DataConfig::Scene& row)
{
    return row.sceneID;
}

class SceneConfig : public KeyedConfig<DataConfig::SceneArray, DataConfig::Scene, uint32_t, &SceneIdOf>
{
public:
    std::string name() const override { return "Scene"; }
    const DataConfig::Scene* GetSceneInfoByTypeId(uint32_t id) const { return Find(id); }
    // The first row, in the order rows were added, of exactly that resource name.
    const DataConfig::Scene* GetSceneInfoByName(const std::string& resName) const
    {
        for (const auto& row : m_Order)
        {
            if (row->resName && *row->resName == resName)
                return row.get();
        }
        return nullptr;
    }
};
} // namespace GameContent::Config
