// The body of every test program's main(): a headless QApplication around GoogleTest.
#include "tests/support/ModalSteps.h"
#include "tests/support/VexoTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// ctest's "skipped" exit code of the labelled runs (see cmake/VexoHelpers.cmake).
constexpr int kAllSkipped = 77;

QtMessageHandler g_previousMessageHandler = nullptr;

// A link of the composition root called while empty (core/UqvLink.h) fails the running test, also when a
// window's guard has turned its exception into a message box: the fixture did not fill a link it reaches.
void FailOnEmptyLink(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg && context.category && qstrcmp(context.category, "vexo.links") == 0)
        ADD_FAILURE() << "link not filled: " << message.toStdString();
    if (g_previousMessageHandler)
        g_previousMessageHandler(type, context, message);
}
} // namespace

namespace vexotest {

int RunTestProgram(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    g_previousMessageHandler = qInstallMessageHandler(&FailOnEmptyLink);
    // No modal window holds a test for good (tests/support/ModalSteps.h).
    const ModalWatchScope modalWatch;
    const int result = RUN_ALL_TESTS();
    // The schemas kept for the database fixtures (template databases on the test server, files).
    schemacache::Clear();
    // A run whose every test skipped itself (the PostgreSQL tests without a server) shows as skipped in
    // ctest's summary rather than as passed.
    const ::testing::UnitTest &tests = *::testing::UnitTest::GetInstance();
    if (result == 0 && tests.test_to_run_count() > 0 && tests.skipped_test_count() == tests.test_to_run_count())
        return kAllSkipped;
    return result;
}

} // namespace vexotest
