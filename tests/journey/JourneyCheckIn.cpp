// The registration desk: a team's reception object entered through 团队、会议登记 → 接待对象, with its
// pick lists opened as a clerk does.
#include "tests/journey/JourneyDriver.h"

#include <gtest/gtest.h>

using namespace journey;

TEST(JourneyCheckIn, ATeamsReceptionObject)
{
    RunProgram({}, [](TJourney &j) {
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        j.ToolButton(QStringLiteral("tbnLvKeDengJi"));
        j.WaitShown(QStringLiteral("TabSheetSanKe"), 15000);
        j.Shot(QStringLiteral("registration"));
        j.ClickTab(QStringLiteral("PageControl"), QStringLiteral("团队、会议登记"));
        j.ClickAction(QStringLiteral("tbnNewJDDX"));
        j.WaitShown(QStringLiteral("TfrmAddJddx"));
        j.Shot(QStringLiteral("reception-object"));

        // The check-out style's drop-down, opened and looked at.
        KNOWN_FAULT("segfault on opening the 结帐方式 drop-down of 新增接待对象 (QComboBox::showPopup in a dialog "
                    "opened from the registration desk)");
        j.Pick(QStringLiteral("ComboBoxJzStyle"), QString());
        j.ClickOn(QStringLiteral("btnCancel"));
        j.WaitGone(QStringLiteral("TfrmAddJddx"));
        j.ExitProgram();
    });
}
