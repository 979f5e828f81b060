// Wire-format checks of the schemas: filled in below.
#include <gtest/gtest.h>
