#include <gtest/gtest.h>

// Placeholder so the hotel test program links before its first tests land.
TEST(HotelBuild, Links) { SUCCEED(); }
