// Entry point of every test program: a headless QApplication around GoogleTest.
#include "tests/support/VexoTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// ctest's "skipped" exit code of the labelled runs (see cmake/VexoHelpers.cmake).
constexpr int kAllSkipped = 77;
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    // The schemas kept for the database fixtures (template databases on the test server, files).
    vexotest::schemacache::Clear();
    // A run whose every test skipped itself (the PostgreSQL tests without a server) shows as skipped in
    // ctest's summary rather than as passed.
    const ::testing::UnitTest &tests = *::testing::UnitTest::GetInstance();
    if (result == 0 && tests.test_to_run_count() > 0 && tests.skipped_test_count() == tests.test_to_run_count())
        return kAllSkipped;
    return result;
}
