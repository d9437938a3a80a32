// The room-state statistics window's report buttons: each opens its report's preview ("房态统计表",
// "房态报表", "空房报表") and the window's statistics are built again when the preview closes.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "frontdesk/forms/UfrmFangTaiTongJi.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"
#include "reports/Uqvreportmgr.h"
#include "tests/reports/ReportTestSupport.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include <gtest/gtest.h>

namespace {

class RoomStateReportButtons : public BoardDbTest {
protected:
    void TearDown() override
    {
        delete frmFangTaiTongJi();
        BoardDbTest::TearDown();
    }
};

TEST_P(RoomStateReportButtons, EachButtonOpensItsPreviewAndRefreshesAfterwards)
{
    rpttest::PromptScope prompts;
    SeedHotel();
    g_ReportMgr.ForgetMemoryPapers();
    TfrmFangTaiTongJi *form = ShowFrmFangTaiTongJi(nullptr);
    ASSERT_NE(form, nullptr);
    const std::pair<QToolButton *, const char *> buttons[] = {
        {vexotest::Find<QToolButton>(form, "tbnFangTaiTongJi"), "房态统计表"},
        {vexotest::Find<QToolButton>(form, "tbnFangTaiReport"), "房态报表"},
        {vexotest::Find<QToolButton>(form, "tbnEmptyRoomReport"), "空房报表"}};
    for (const auto &[button, title] : buttons) {
        SCOPED_TRACE(title);
        const QString before = form->FangJianInfo.StatTableName;
        QString shown;
        // Looks for the preview until it is open (the report is built first), then closes it.
        const int poll = rpttest::CloseNextPreview(shown);
        button->click();
        vexotest::DropModalStep(poll);
        EXPECT_EQ(shown, QString::fromUtf8(title)) << prompts.prompt->errors.join('\n').toStdString();
        // Refreshed: a new work table, shown again in the grid.
        EXPECT_NE(form->FangJianInfo.StatTableName, before);
        EXPECT_TRUE(vexotest::GridRows(form, "DBGridEhFtTongJi")->Active());
        EXPECT_EQ(form->FangJianInfo.TmpTableMgr->Count(), 1);
    }
}

} // namespace

VEXO_HOTEL_DB_SUITE(RoomStateReportButtons);
