// Test support: a message of the type of a key with every field set to a non-default value
// (nested messages a few levels deep, two elements in each list); null for enum keys.
#pragma once

#include "game/Messages/IExtensible.h"

#include <memory>

std::shared_ptr<IExtensible> NewSampleMessage(int key);
