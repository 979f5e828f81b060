#include "scripting-api/networking/components/NetworkManager.h"
