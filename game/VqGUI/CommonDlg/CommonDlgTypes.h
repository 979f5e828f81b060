// What a common dialog answers, and the callbacks that hear it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace VqGUI::CommonDlg
{
enum class EnumCommonDlgResult : int32_t
{
    Ok = 0,
    Cancel = 1,
    TimeOut = 2,
};
using CommonDlgCallBack = std::function<void(EnumCommonDlgResult)>;
// The result and the input dialog's text.
using CommonDlgCallBackEx = std::function<void(EnumCommonDlgResult, const std::string&)>;
} // namespace VqGUI::CommonDlg
