#include <gtest/gtest.h>
TEST(SimApp, Placeholder) {}
