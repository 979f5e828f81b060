#include "scripting-api/networking/transport/LocalClient.h"
