// The notices the creature windows read from the event bus: a notice kind, then a value.
#pragma once

#include <cstdint>

struct MonsterMergeDlg
{
    struct NoticeInfo
    {
        int32_t kind = 0;
        int32_t value = 0;
        friend bool operator==(const NoticeInfo&, const NoticeInfo&) = default;
    };
};

struct GameMonsterPackageMain
{
    struct NoticeInfo
    {
        int32_t kind = 0;
        int32_t value = 0;
        friend bool operator==(const NoticeInfo&, const NoticeInfo&) = default;
    };
};
