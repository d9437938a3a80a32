// The soak program's main(): a desk or the call stream of a run when the arguments name one (SoakRun.h),
// else the test that runs them, a headless QApplication around GoogleTest as in every test program.
#include "tests/soak/SoakRun.h"
#include "tests/support/VexoTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// ctest's "skipped" exit code (the test without a PostgreSQL server, outside CI).
constexpr int kAllSkipped = 77;
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (IsSoakRole(argc, argv)) {
        QApplication app(argc, argv);
        return RunSoakRole(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    const int result = RUN_ALL_TESTS();
    vexotest::schemacache::Clear();
    const ::testing::UnitTest &tests = *::testing::UnitTest::GetInstance();
    if (result == 0 && tests.test_to_run_count() > 0 && tests.skipped_test_count() == tests.test_to_run_count())
        return kAllSkipped;
    return result;
}
