// Installs the program's font substitutes once for the ui tests.
#include "ui/Uqvfonts.h"

#include <gtest/gtest.h>

namespace {
class FontEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InstallFontSubstitutes(); }
};
[[maybe_unused]] ::testing::Environment *const g_fontEnvironment =
    ::testing::AddGlobalTestEnvironment(new FontEnvironment);
} // namespace
