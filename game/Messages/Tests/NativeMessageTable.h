// Test support: a new native lite message of a schema name ("CppMsgPlayer", "DataConfig.Item").
#pragma once

#include <google/protobuf/message_lite.h>

#include <memory>

std::unique_ptr<google::protobuf::MessageLite> NewNativeMessage(const char* name);
