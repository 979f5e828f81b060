// The novel reader's data of the companion application's login, as far as the framework
// reaches it today: it exists for the run and a logout clears it. The catalogue, caches and
// reading progress join with the novel screens.
#pragma once

namespace AppLogic::Novel
{
class NovelData
{
public:
    NovelData() = default;
    void Clear();
};
} // namespace AppLogic::Novel
