#include "game/GameContent/Config/CommonConfigString.h"

namespace GameContent::Config
{
std::string GetCommonConfigString(const std::string& key)
{
    return std::string();
}
} // namespace GameContent::Config
