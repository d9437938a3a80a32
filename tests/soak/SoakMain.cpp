// The soak program's main(): a desk or the call stream of a run when the arguments name one (SoakRun.h),
// else the test that runs them, as in every test program.
#include "tests/soak/SoakRun.h"
#include "tests/support/VexoTestSupport.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (IsSoakRole(argc, argv)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return RunSoakRole(argc, argv);
    }
    return vexotest::RunTestProgram(argc, argv);
}
