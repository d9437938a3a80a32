// The room-state statistics window (counts per level equal a hand count of the seeded hotel, one work
// table however often it is refreshed) and the new-room picker (a vacant room goes to the owner, other
// states do nothing, the level tabs filter the shared rooms table, a typed room number is found in any case).
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UfrmFangTaiTongJi.h"
#include "frontdesk/forms/UfrmSelNewRoom.h"
#include "frontdesk/forms/UfrmSetRoomState.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpfrmPreview.h"
#include "reports/UqvReport.h"
#include "tests/frontdesk/WindowGrab.h"
#include "tests/reports/ReportTestSupport.h"
#include "ui/UDBGridEh.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

namespace {

class RoomStateWindows : public BoardDbTest {
protected:
    void TearDown() override
    {
        delete frmFangTaiTongJi();
        delete frmSelNewRoom();
        BoardDbTest::TearDown();
    }
};

TEST_P(RoomStateWindows, StatisticsEqualAHandCount)
{
    SeedHotel();
    TfrmFangTaiTongJi *form = ShowFrmFangTaiTongJi(nullptr);
    ASSERT_NE(form, nullptr);
    form->resize(980, 300);
    QApplication::processEvents();
    TDataSet *q = vexotest::GridRows(form, "DBGridEhFtTongJi");
    ASSERT_TRUE(q->Active());
    // level: rooms, in house, individual, team, own use, repair, waiting, vacant
    const QMap<QString, QList<int>> expected = {
        {QStringLiteral("标准间"), {8, 2, 1, 1, 1, 1, 1, 3}},
        {QStringLiteral("豪华间"), {4, 2, 1, 1, 0, 0, 0, 2}},
        {QStringLiteral("商务套房"), {2, 0, 0, 0, 0, 1, 0, 1}},
    };
    const char *fields[] = {"RoomCnt",   "ZaiZhuCnt", "SanKeCnt",     "TuanDuiCnt",
                            "ZiYongCnt", "RepairCnt", "WaitCleanCnt", "EmptyCnt"};
    QStringList seen;
    for (q->First(); !q->Eof(); q->Next()) {
        const QString level = q->FieldByName(QStringLiteral("kfDengJi"))->AsString().trimmed();
        if (level.isEmpty())
            continue; // room 999 has no level

        seen << level;
        ASSERT_TRUE(expected.contains(level)) << level.toStdString();
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(q->FieldByName(QLatin1String(fields[i]))->AsInteger(), expected[level][i])
                << level.toStdString() << " " << fields[i];
    }
    EXPECT_EQ(seen.size(), 3);
    EXPECT_FALSE(form->findChild<QLabel *>(QStringLiteral("StatusTime"))->text().isEmpty());
    SnapshotWindow(form, QStringLiteral("statistics"));
    // Refreshing again replaces the work table.
    const QString first = form->FangJianInfo.StatTableName;
    vexotest::Find<QToolButton>(form, "tbnRefresh")->click();
    vexotest::Find<QToolButton>(form, "tbnRefresh")->click();
    EXPECT_NE(form->FangJianInfo.StatTableName, first);
    EXPECT_EQ(form->FangJianInfo.TmpTableMgr->Count(), 1);
    EXPECT_FALSE(dmConnect->TableExists(first));
    // A report opens its preview; the statistics are refreshed when it closes.
    const QString beforeReport = form->FangJianInfo.StatTableName;
    QString shown;
    const int closePreview = rpttest::CloseNextPreview(shown);
    vexotest::Find<QToolButton>(form, "tbnFangTaiReport")->click();
    vexotest::DropModalStep(closePreview);
    EXPECT_EQ(shown, QStringLiteral("房态报表"));
    EXPECT_NE(form->FangJianInfo.StatTableName, beforeReport);
    EXPECT_EQ(form->FangJianInfo.TmpTableMgr->Count(), 1);
    // Closing drops the work table.
    const QString last = form->FangJianInfo.StatTableName;
    vexotest::Find<QToolButton>(form, "tbnClose")->click();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmFangTaiTongJi(), nullptr);
    EXPECT_FALSE(dmConnect->TableExists(last));
}

TEST_P(RoomStateWindows, NewRoomPicker)
{
    SeedHotel();
    TFangJianInfo chosen;
    TfrmSelNewRoom *picker = CreateFrmSelNewRoom(nullptr, &chosen);
    int fired = 0;
    picker->OnRoomSelected = [&fired](TfrmSelNewRoom *, TFangJianInfo &) { ++fired; };
    picker->show();
    QApplication::processEvents();
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择入住房间"));
    EXPECT_EQ(vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->tabText(0), QStringLiteral("所有房间"));
    TDBCtrlGrid *grid = vexotest::Find<TDBCtrlGrid>(picker, "DBCtrlGridFangTai");
    EXPECT_EQ(grid->ColCount(), 9);
    EXPECT_EQ(grid->RowCount(), 4);
    TDataSet *rooms = grid->DataSet();
    // A click on the panel of the current room, as the clerk picks it.
    auto clickCurrent = [grid] {
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->PanelRect(grid->PanelIndex()).center());
    };
    SnapshotWindow(picker, QStringLiteral("new_room_picker"));
    // Vacant: handed over; repair, own use, waiting for cleaning: nothing.
    ASSERT_TRUE(rooms->Locate(QStringLiteral("RoomNum"), QStringLiteral("108")));
    clickCurrent();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(chosen.RoomNum, QStringLiteral("108"));
    for (const char *r : {"104", "105", "106"}) {
        ASSERT_TRUE(rooms->Locate(QStringLiteral("RoomNum"), QString::fromLatin1(r)));
        clickCurrent();
    }
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(prompts->prompt->told.empty());
    // A level tab filters, "所有房间" unfilters.
    int luxury = -1;
    for (int i = 0; i < vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->count(); ++i)
        if (vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->tabText(i) == QStringLiteral("豪华间"))
            luxury = i;
    ASSERT_GT(luxury, 0);
    vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->setCurrentIndex(luxury);
    EXPECT_EQ(rooms->RecordCount(), 4);
    vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->setCurrentIndex(0);
    EXPECT_FALSE(rooms->Filtered());
    EXPECT_EQ(rooms->RecordCount(), 15);
    // Letter case does not matter when locating.
    InsertRoom(QStringLiteral("A12"), QStringLiteral("标准间"));
    vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->setCurrentIndex(luxury);
    vexotest::Find<QTabBar>(picker, "TabControlKFDJ")->setCurrentIndex(0);
    picker->LocateRoom(QStringLiteral("a12"));
    EXPECT_EQ(rooms->FieldByName(QStringLiteral("RoomNum"))->AsString(), QStringLiteral("A12"));
    // No event set: only the owner's record changes.
    picker->OnRoomSelected = nullptr;
    ASSERT_TRUE(rooms->Locate(QStringLiteral("RoomNum"), QStringLiteral("301")));
    clickCurrent();
    EXPECT_EQ(chosen.RoomNum, QStringLiteral("301"));
}

TEST_P(RoomStateWindows, SetterDialogPicture)
{
    SeedHotel();
    TFangJianInfo room;
    ASSERT_TRUE(room.LoadByRoomNum(QStringLiteral("106")));
    vexotest::OnNextModal([](QWidget *) {
        TfrmSetRoomState *form = CurrentSetRoomStateForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("设置房态"));
        SnapshotWindow(form, QStringLiteral("set_room_state"));
        vexotest::Find<QPushButton>(form, "BitBtnCancel")->click();
    });
    EXPECT_FALSE(ShowSetRoomState(nullptr, room, {0, 3, 4, 5}, QPoint(200, 200)));
    EXPECT_EQ(room.RoomState, 5);
}

VEXO_HOTEL_DB_SUITE(RoomStateWindows);

} // namespace
