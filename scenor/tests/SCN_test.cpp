#include <gtest/gtest.h>
TEST(Scenor, Placeholder) {}
