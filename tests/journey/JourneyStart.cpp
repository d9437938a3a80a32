// The program comes up, an operator logs in, the main window is whole, and the program ends by its menu.
#include "tests/journey/JourneyDriver.h"

#include <gtest/gtest.h>

using namespace journey;

TEST(JourneyStart, LogInSeeTheMainWindowAndExit)
{
    RunProgram({}, [](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));
        j.ExitProgram();
    });
}
