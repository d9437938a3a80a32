// The batch room assignment: a team of three rooms checked in at once; individual rooms with their
// defaults; only vacant, unlocked rooms can be ticked and ticks survive sorting; a room let by another desk
// after it was ticked stops the batch with its message, and a failure inside the transaction leaves no stay
// of the batch.
#include "tests/frontdesk/BoardDbFixture.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/UBatchCheckIn.h"
#include "frontdesk/forms/UfrmBatAddRoom.h"
#include "platform/db/UADODataSet.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/Uqvlistview.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class Batch : public BoardDbTest {
protected:
    int IndexOf(TfrmBatAddRoom &form, const QString &room)
    {
        for (int i = 0; i < form.RoomCount(); ++i)
            if (form.Room(i).RoomNum == room)
                return i;
        ADD_FAILURE() << "no room " << room.toStdString();
        return -1;
    }
    void Tick(TfrmBatAddRoom &form, const char *room) { form.ToggleRoom(IndexOf(form, QString::fromLatin1(room))); }
    QStringList SelectedLines(TfrmBatAddRoom &form)
    {
        QStringList lines;
        for (int i = 0; i < vexotest::Find<QListWidget>(form, "ListBoxSelRooms")->count(); ++i)
            lines << vexotest::Find<QListWidget>(form, "ListBoxSelRooms")->item(i)->text();
        return lines;
    }
    int Stays(const QString &where) { return Int(QStringLiteral("select count(*) from RuZhuDengJi where ") + where); }
    QString Balloon() { return g_BalloonHintMgr->Balloon().Description; }
};

TEST_P(Batch, TeamOfThreeRooms)
{
    SeedHotel();
    TfrmBatAddRoom form(nullptr, 7);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("批量追加接待对象：华东旅游团 的房间"));
    EXPECT_EQ(form.RoomCount(), 15); // every room, whatever its state
    EXPECT_EQ(form.StatusText(1), QStringLiteral("15"));
    EXPECT_EQ(form.SortField(), QStringLiteral("kfDengJi"));
    EXPECT_EQ(vexotest::Find<QComboBox>(form, "ComboBoxSortField")->currentText(), QStringLiteral("客房等级"));
    EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListViewRooms")->columnCount(), 9);

    // Occupied, repaired and locked rooms are refused with a balloon; vacant ones (reserved without lock
    // too) are ticked.
    Tick(form, "102");
    EXPECT_TRUE(Balloon().contains(QStringLiteral("102房间为"))) << Balloon().toStdString();
    Tick(form, "104");
    EXPECT_TRUE(Balloon().contains(QStringLiteral("不可以选择")));
    Tick(form, "107");
    EXPECT_TRUE(Balloon().contains(QStringLiteral("锁定预订"))) << Balloon().toStdString();
    Tick(form, "201");
    Tick(form, "108");
    Tick(form, "101");
    Tick(form, "204");
    Tick(form, "204"); // ticked and unticked
    EXPECT_EQ(form.SelectedCount(), 3);
    EXPECT_EQ(form.StatusText(3), QStringLiteral("3"));
    GrabWindow(&form, "batch-rooms", TGrabFirst::Show);
    // Ticks survive sorting by room number; the right pane follows the list order.
    {
        auto *sort = vexotest::Find<QComboBox>(form, "ComboBoxSortField");
        vexotest::Pick(sort, sort->itemText(0));
    }
    EXPECT_EQ(form.SortField(), QStringLiteral("RoomNum"));
    EXPECT_EQ(form.Room(0).RoomNum, QStringLiteral("101"));
    EXPECT_EQ(SelectedLines(form), QStringList({QStringLiteral("101(标准间)"), QStringLiteral("108(标准间)"),
                                                QStringLiteral("201(豪华间)")}));
    EXPECT_TRUE(form.Room(IndexOf(form, "108")).bSelected);
    // A typed room number that matches nothing leaves the current row.
    vexotest::Find<QLineEdit>(form, "lblEditIndx")->setText(QStringLiteral("108"));
    EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListViewRooms")->currentItem()->text(0), QStringLiteral("108"));
    vexotest::Find<QLineEdit>(form, "lblEditIndx")->setText(QStringLiteral("777"));
    EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListViewRooms")->currentItem()->text(0), QStringLiteral("108"));
    if (const QByteArray dir = qgetenv("VEXO_FRONTDESK_SNAPSHOT_DIR"); !dir.isEmpty()) {
        form.resize(1000, 520);
        form.show();
        QApplication::processEvents();
        form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/batch_rooms.png"));
        form.SetViewStyle(0);
        QApplication::processEvents();
        form.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/batch_rooms_icons.png"));
        form.SetViewStyle(3);
    }

    // Cancelling the question writes nothing.
    prompts->prompt->answers = {false};
    vexotest::Click(form, "tbnOK");
    EXPECT_EQ(Stays("Tuandui_id = 7"), 2);
    prompts->prompt->answers = {true};
    vexotest::Click(form, "tbnOK");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_FALSE(prompts->prompt->questions.empty());
    EXPECT_TRUE(prompts->prompt->questions.back().startsWith(
        QStringLiteral("确认要加入下列 3 间房间给 '华东旅游团' 吗？\r\n\r\n101(标准间)\r\n")));
    EXPECT_EQ(Stays("Tuandui_id = 7"), 5);
    for (const char *r : {"101", "108", "201"}) {
        SCOPED_TRACE(r);
        const QString room = QString::fromLatin1(r);
        EXPECT_EQ(StateOf(room), 2);
        TRoomOption stay;
        ASSERT_TRUE(stay.LoadByRoomNum(room, QStringLiteral("RuZhuDengJi")));
        EXPECT_EQ(stay.JDDX, QStringLiteral("华东旅游团"));
        EXPECT_EQ(stay.jzStyle, QStringLiteral("现金"));
        EXPECT_GT(stay.djlsh, 4);
        EXPECT_EQ(Int(QStringLiteral("select djlsh from FangJianSheZhi where RoomNum = '%1'").arg(room)), stay.djlsh);
    }
    EXPECT_EQ(Int("select count(distinct djlsh) from RuZhuDengJi"), 7);
}

// The tick box of a room, in the detail view and in the icon views, ticks it as the double click does: a
// vacant room is ticked and listed on the right, an occupied one refused and left unticked.
TEST_P(Batch, TickBoxesTickRoomsAsTheDoubleClickDoes)
{
    SeedHotel();
    TfrmBatAddRoom form(nullptr, 0);
    auto row = [&](const char *room) {
        return vexotest::Find<TqvListView>(form, "ListViewRooms")
            ->topLevelItem(IndexOf(form, QString::fromLatin1(room)));
    };
    auto icon = [&](const char *room) {
        return vexotest::Find<QListWidget>(form, "ListViewRoomIcons")->item(IndexOf(form, QString::fromLatin1(room)));
    };

    row("101")->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(form.Room(IndexOf(form, "101")).bSelected);
    EXPECT_EQ(SelectedLines(form), QStringList{QStringLiteral("101(标准间)")});
    EXPECT_EQ(icon("101")->checkState(), Qt::Checked) << "both views show the tick";

    row("102")->setCheckState(0, Qt::Checked); // in house
    EXPECT_TRUE(Balloon().contains(QStringLiteral("102房间为"))) << Balloon().toStdString();
    EXPECT_EQ(row("102")->checkState(0), Qt::Unchecked);
    EXPECT_FALSE(form.Room(IndexOf(form, "102")).bSelected);

    form.SetViewStyle(0);
    icon("108")->setCheckState(Qt::Checked);
    icon("101")->setCheckState(Qt::Unchecked);
    EXPECT_EQ(SelectedLines(form), QStringList{QStringLiteral("108(标准间)")});
    EXPECT_EQ(row("108")->checkState(0), Qt::Checked);
    EXPECT_EQ(form.StatusText(3), QStringLiteral("1"));
}

TEST_P(Batch, IndividualRoomsTakeTheDefaults)
{
    SeedHotel();
    TfrmBatAddRoom form(nullptr, 0);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("批量追加散客房间"));
    // Nothing ticked.
    vexotest::Click(form, "tbnOK");
    ASSERT_FALSE(prompts->prompt->errors.empty());
    EXPECT_EQ(prompts->prompt->errors.back(),
              QStringLiteral("没有选择房间，双击房间所在行可以选择（或取消选择）房间。"));
    Tick(form, "301");
    Tick(form, "204");
    vexotest::Click(form, "tbnOK");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    for (const char *r : {"204", "301"}) {
        SCOPED_TRACE(r);
        TRoomOption stay;
        ASSERT_TRUE(stay.LoadByRoomNum(QString::fromLatin1(r), QStringLiteral("RuZhuDengJi")));
        EXPECT_EQ(stay.Tuandui_id, 0);
        EXPECT_EQ(stay.JDDX, QStringLiteral("散客"));
        EXPECT_EQ(stay.LeaveDate.time(), QTime(0, 0));
        EXPECT_EQ(stay.LeaveDate.date(), stay.djTime.date().addDays(1));
        EXPECT_TRUE(stay.jzStyle.isEmpty());
        EXPECT_TRUE(stay.jzDanWei.isEmpty());
        EXPECT_TRUE(stay.GuestInfo.LvKeName.isEmpty());
        EXPECT_EQ(StateOf(QString::fromLatin1(r)), 1);
    }
    EXPECT_DOUBLE_EQ(Float("select FangJia from RuZhuDengJi where RoomNum = '301'"), 580.0);
}

TEST_P(Batch, RoomLetByAnotherDeskStopsTheBatch)
{
    SeedHotel();
    TfrmBatAddRoom form(nullptr, 7);
    Tick(form, "101");
    Tick(form, "108");
    Tick(form, "204");
    // Another desk lets 108 after it was ticked.
    StayRow other;
    other.djlsh = 30, other.room = "108", other.guest = QStringLiteral("陈静");
    InsertStay(other);
    vexotest::Click(form, "tbnOK");
    EXPECT_NE(form.result(), QDialog::Accepted);
    ASSERT_FALSE(prompts->prompt->errors.empty());
    EXPECT_TRUE(prompts->prompt->errors.back().contains(QStringLiteral("108 房间为")))
        << prompts->prompt->errors.back().toStdString();
    EXPECT_EQ(vexotest::Find<TqvListView>(form, "ListViewRooms")->currentItem()->text(0), QStringLiteral("108"));
    EXPECT_EQ(Stays("Tuandui_id = 7"), 2);
    EXPECT_EQ(StateOf("101"), 0);
    // The refused room can be unticked, and the rest goes in.
    Tick(form, "108");
    EXPECT_EQ(form.SelectedCount(), 2);
    prompts->prompt->answers = {true};
    vexotest::Click(form, "tbnOK");
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(Stays("Tuandui_id = 7"), 4);

    // A room let after the re-read (inside the transaction): the third of five fails, none is kept.
    TRoomOption tmpl = BatchTemplateStay(0, At("2024-03-02 09:00:00"), QStringLiteral("前台"));
    SetState(QStringLiteral("106"), 0);
    Exec("update FangJianSheZhi set BookStyle = 0 where RoomNum in ('107', '201')");
    QList<TRoomOption> stays =
        BuildBatchStays(tmpl, {QStringLiteral("107"), QStringLiteral("201"), QStringLiteral("301"),
                               QStringLiteral("999"), QStringLiteral("106")});
    ASSERT_EQ(stays.size(), 5);
    other.djlsh = 90, other.room = "301", other.guest = QStringLiteral("周平");
    InsertStay(other);
    const int before = Int("select count(*) from RuZhuDengJi");
    try {
        CheckInBatch(stays, nullptr);
        ADD_FAILURE() << "a let room was checked in";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("301"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\r\n请稍后再试。")));
    }
    EXPECT_EQ(Int("select count(*) from RuZhuDengJi"), before);
    for (const char *r : {"107", "201", "999", "106"})
        EXPECT_EQ(StateOf(QString::fromLatin1(r)), 0) << r;
}

} // namespace

VEXO_HOTEL_DB_SUITE(Batch);
