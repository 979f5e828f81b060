// Readable names of C++ types for log lines ("CppMsg::CppMsgStrInfo", "MessageHandler<int>").
#pragma once

#include <string>
#include <typeinfo>

std::string TypeDisplayName(const std::type_info& type);
