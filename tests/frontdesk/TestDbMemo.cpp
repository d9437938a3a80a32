// Memo dialogs of in-house and checked-out stays and teams, and the common-remarks picker.
#include "tests/frontdesk/CheckInDbFixture.h"
#include "tests/support/WindowControls.h"

#include "frontdesk/forms/UDBCtrlGrid.h"
#include "frontdesk/forms/UfrmKeFangMemo.h"
#include "frontdesk/forms/UfrmOfnMemo.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"
#include "tests/frontdesk/WindowGrab.h"
#include "ui/UDBCtrls.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Drives the memo dialogs through their real widgets and then reads the stored column back from
// the database. Each test first hands WhenShown a callback that plays the user, then calls the
// function that opens the dialog, and checks the result once that call has returned. Stay 1 in
// room 102 and team 7 are there from the fixture, while checked-out rows and common remarks are
// added by the tests. Several tests also check the caller's record or the returned text, because
// the forms hand results back that way as well as through the table.
class Memo : public CheckInDbTest {
protected:
    // Table and key column are pasted into the statement as text, since SQL identifiers cannot be
    // bound as parameters, so pass only literals here. The two-string arg() fills %1 and %2 in one
    // go, and the id then takes %3.
    QString StoredMemo(const QString &table, const QString &key, int id)
    {
        return Text(QStringLiteral("select strMemo as v from %1 where %2 = %3").arg(table, key).arg(id));
    }
    // The text is bound as a parameter, so quotes and outer spaces reach the table unchanged; the
    // trimming test depends on that.
    void AddCommonMemo(const QString &text)
    {
        TqvSqlParams p;
        p.Add("strMemo", text, ftString);
        Exec("insert into OfnMemo (strMemo) values (:strMemo)", p);
    }
};

TEST_P(Memo, SavedInHouseAndCheckedOut)
{
    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    CheckInDbTest::WhenShown([] {
        TfrmKeFangMemo *d = frmKeFangMemo();
        // A fatal assertion returns from this lambda only. The test body goes on after
        // EditStayMemo and reports its own failures there.
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("旅客备注"));
        // Serial, room and guest name come from the loaded stay, so a wrong record shows up here
        // before anything is saved.
        EXPECT_EQ(vexotest::Find<QAction>(d, "tbnTitle")->text(),
                  QStringLiteral("流水号:1    房间号:102    旅客姓名:王建国"));
        vexotest::Find<QPlainTextEdit>(d, "Memo")->setPlainText(QStringLiteral("需要加床"));
        SnapshotWindow(d, QStringLiteral("memo"));
        vexotest::Find<QAction>(d, "tbnOk")->trigger();
    });
    EditStayMemo(nullptr, stay);
    EXPECT_EQ(StoredMemo("RuZhuDengJi", "djlsh", 1), QStringLiteral("需要加床"));

    // Closing with the close box stores nothing.
    CheckInDbTest::WhenShown([] {
        vexotest::Find<QPlainTextEdit>(frmKeFangMemo(), "Memo")->setPlainText(QStringLiteral("不要保存"));
        frmKeFangMemo()->reject();
    });
    EditStayMemo(nullptr, stay);
    // The text of the first pass must still be there. The check fails if the rejected text was
    // written and also if the column was emptied.
    EXPECT_EQ(StoredMemo("RuZhuDengJi", "djlsh", 1), QStringLiteral("需要加床"));

    // A checked-out stay shows its stored remark, not the caller's stale one.
    StayRow left;
    left.djlsh = 20, left.room = "301", left.guest = QStringLiteral("钱七");
    InsertStay(left, QStringLiteral("LvKeJieZhangJiLu"));
    Exec("update LvKeJieZhangJiLu set strMemo = '老客户' where djlsh = 20");
    TRoomOption old;
    // Only the serial is filled in. The record carries no remark of its own, so the text seen in
    // the dialog can come only from the row in the table.
    old.djlsh = 20;
    QString shown;
    CheckInDbTest::WhenShown([&] {
        shown = vexotest::Find<QPlainTextEdit>(frmKeFangMemo(), "Memo")->toPlainText();
        // The new text is built on what the dialog showed: 老客户 plus ，已退房 must be stored as
        // 老客户，已退房. Had the dialog opened empty, the stored value would lack its first part.
        vexotest::Find<QPlainTextEdit>(frmKeFangMemo(), "Memo")->setPlainText(shown + QStringLiteral("，已退房"));
        vexotest::Find<QAction>(frmKeFangMemo(), "tbnOk")->trigger();
    });
    EditCheckedOutMemo(nullptr, old);
    EXPECT_EQ(shown, QStringLiteral("老客户"));
    EXPECT_EQ(StoredMemo("LvKeJieZhangJiLu", "djlsh", 20), QStringLiteral("老客户，已退房"));
}

TEST_P(Memo, TeamsInHouseAndCheckedOut)
{
    TTuanDuiInfo team;
    team.LoadByTeamId(7, QStringLiteral("TuanDuiHuiYiDengJi"));
    CheckInDbTest::WhenShown([] {
        EXPECT_EQ(vexotest::Find<QAction>(frmKeFangMemo(), "tbnTitle")->text(),
                  QStringLiteral("接待对象:华东旅游团      团队编号:7"));
        vexotest::Find<QPlainTextEdit>(frmKeFangMemo(), "Memo")->setPlainText(QStringLiteral("导游住 203"));
        vexotest::Find<QAction>(frmKeFangMemo(), "tbnOk")->trigger();
    });
    EditTeamMemo(nullptr, team);
    EXPECT_EQ(StoredMemo("TuanDuiHuiYiDengJi", "Tuandui_id", 7), QStringLiteral("导游住 203"));
    // The second team goes straight into the checked-out table, so a save aimed at the in-house
    // table would leave its row without the text.
    InsertTeam(9, QStringLiteral("老年团"), QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    TTuanDuiInfo old;
    old.LoadByTeamId(9, QStringLiteral("TuanDuiHuiYiJieZhangJiLu"));
    CheckInDbTest::WhenShown([] {
        vexotest::Find<QPlainTextEdit>(frmKeFangMemo(), "Memo")->setPlainText(QStringLiteral("已结清"));
        vexotest::Find<QAction>(frmKeFangMemo(), "tbnOk")->trigger();
    });
    EditCheckedOutTeamMemo(nullptr, old);
    EXPECT_EQ(StoredMemo("TuanDuiHuiYiJieZhangJiLu", "Tuandui_id", 9), QStringLiteral("已结清"));
    // The caller's record is brought up to date along with the row, so the desk can go on using it
    // without loading it again.
    EXPECT_EQ(old.strMemo, QStringLiteral("已结清"));
}

TEST_P(Memo, CommonRemarkPickedTrimmedAndAppended)
{
    // The outer spaces are deliberate: the picker has to strip them before the text reaches the
    // memo.
    AddCommonMemo(QStringLiteral("  无烟房  "));
    TRoomOption stay;
    stay.LoadByDjlsh(1, QStringLiteral("RuZhuDengJi"));
    CheckInDbTest::WhenShown([] {
        TfrmKeFangMemo *d = frmKeFangMemo();
        // The inner callback is registered while the memo dialog is open and before tbnAddMemo is
        // triggered, because the picker appears during that trigger. When trigger() returns, the
        // picker is closed and the memo already holds the picked text.
        CheckInDbTest::WhenShown([] {
            TfrmOfnMemo *picker = frmOfnMemo();
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->windowTitle(), QStringLiteral("常用备注列表"));
            vexotest::Find<QToolButton>(picker, "tbnSel")->click();
        });
        vexotest::Find<QAction>(d, "tbnAddMemo")->trigger();
        const QString text =
            vexotest::Find<QPlainTextEdit>(d, "Memo")->toPlainText(); // an empty memo: starts with a line break
        EXPECT_TRUE(text.startsWith(QLatin1Char('\r')) || text.startsWith(QLatin1Char('\n')));
        EXPECT_EQ(text.trimmed(), QStringLiteral("无烟房"));
        vexotest::Find<QAction>(d, "tbnOk")->trigger();
    });
    EditStayMemo(nullptr, stay);
    // The leading line break is saved as part of the remark, so record and column are both
    // compared after trimming.
    EXPECT_EQ(stay.GuestInfo.strMemo.trimmed(), QStringLiteral("无烟房"));
    EXPECT_EQ(StoredMemo("RuZhuDengJi", "djlsh", 1).trimmed(), QStringLiteral("无烟房"));
}

TEST_P(Memo, PickerKeepsTheListAndPlacesItselfOnScreen)
{
    AddCommonMemo(QStringLiteral("叫早 7:00"));
    // A remark typed in the picker: only 应用 and 取消 can be pressed meanwhile.
    CheckInDbTest::WhenShown([&] {
        TfrmOfnMemo *picker = frmOfnMemo();
        ASSERT_NE(picker, nullptr);
        const QRect area = picker->screen()->availableGeometry();
        // The call below asks for position 100000, 100000, so these limits hold only if the picker
        // moved itself back. With a width of 1920 available, for example, a picker 440 wide may
        // start at 1480 at most.
        EXPECT_LE(picker->x() + picker->width(), area.width());
        EXPECT_LE(picker->y() + picker->height(), area.height());
        SnapshotWindow(picker, QStringLiteral("common_memo"));
        vexotest::Find<QToolButton>(picker, "tbnNew")->click();
        EXPECT_TRUE(vexotest::Find<QToolButton>(picker, "tbnApply")->isEnabled());
        EXPECT_TRUE(vexotest::Find<QToolButton>(picker, "tbnCancel")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QToolButton>(picker, "tbnSel")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QToolButton>(picker, "tbnClose")->isEnabled());
        // The text goes into the widget and into the field of the record being inserted, so both
        // hold the same remark when tbnApply is clicked.
        vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->setPlainText(QStringLiteral("加床一张"));
        vexotest::GridRows<TDBCtrlGrid>(picker, "DBCtrlGrid1")
            ->FieldByName(QStringLiteral("strMemo"))
            ->SetAsString(QStringLiteral("加床一张"));
        vexotest::Find<QToolButton>(picker, "tbnApply")->click();
        EXPECT_TRUE(vexotest::Find<QToolButton>(picker, "tbnSel")->isEnabled());
        EXPECT_FALSE(vexotest::Find<QToolButton>(picker, "tbnApply")->isEnabled());
        vexotest::Find<QToolButton>(picker, "tbnClose")->click();
    });
    // Leaving through tbnClose picks nothing, which the caller sees as an empty string.
    EXPECT_TRUE(SelectCommonMemo(nullptr, QPoint(100000, 100000)).isEmpty());
    // One remark added by the test and one typed in the picker make 2.
    EXPECT_EQ(Int(QStringLiteral("select count(*) from OfnMemo")), 2);
    // Deleting asks first.
    Prompt().answers = {true};
    CheckInDbTest::WhenShown([] {
        // The answer was queued beforehand, so the question is confirmed at once and the click
        // returns with the row deleted: 2 remarks become 1.
        vexotest::Find<QToolButton>(frmOfnMemo(), "tbnDel")->click();
        vexotest::Find<QToolButton>(frmOfnMemo(), "tbnClose")->click();
    });
    SelectCommonMemo(nullptr, QPoint(10, 10));
    ASSERT_FALSE(Prompt().questions.empty());
    EXPECT_EQ(Prompt().questions.back(), QStringLiteral("确认删除所选的常用备注吗"));
    EXPECT_EQ(Int(QStringLiteral("select count(*) from OfnMemo")), 1);
}

TEST_P(Memo, PickerShowsOneRemarkAPanelAndTypesInTheCurrentOne)
{
    AddCommonMemo(QStringLiteral("无烟房"));
    AddCommonMemo(QStringLiteral("叫早 7:00"));
    AddCommonMemo(QStringLiteral("需要发票，抬头见登记单"));
    QString picked;
    CheckInDbTest::WhenShown([&] {
        TfrmOfnMemo *picker = frmOfnMemo();
        ASSERT_NE(picker, nullptr);
        TDBCtrlGrid *grid = vexotest::Find<TDBCtrlGrid>(picker, "DBCtrlGrid1");
        // As many 46-pixel panels as fit, at least one.
        picker->resize(440, 300);
        QApplication::processEvents();
        // The division drops the part of a panel that does not fit: an area 260 high would give
        // 260 / 46 = 5 rows with 30 pixels left over. In the low window the quotient may be 0, and
        // the lower limit keeps one row.
        EXPECT_EQ(grid->RowCount(), std::max(1, grid->PanelArea().height() / TfrmOfnMemo::kDesignedPanelHeight));
        picker->resize(440, 60);
        QApplication::processEvents();
        EXPECT_EQ(grid->RowCount(), 1);
        picker->resize(440, 300);
        QApplication::processEvents();
        // The editable memo lies over the current panel only.
        TDataSet *table = vexotest::GridRows<TDBCtrlGrid>(picker, "DBCtrlGrid1");
        table->First();
        QApplication::processEvents();
        // repaint() draws at once, whereas update() would only queue the drawing, so the memo's
        // geometry can be read on the next line.
        grid->repaint();
        EXPECT_TRUE(vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->isVisible());
        EXPECT_TRUE(
            grid->PanelRect(grid->PanelIndex()).contains(vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->geometry()));
        EXPECT_EQ(vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->toPlainText(), QStringLiteral("无烟房"));
        table->Next();
        grid->repaint();
        // One step on from the first record is the second panel, index 1, and the memo has to have
        // moved there with it.
        EXPECT_TRUE(grid->PanelRect(1).contains(vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->geometry()));

        // A new remark being typed survives repaints of the other panels: it is neither posted nor lost.
        vexotest::Find<QToolButton>(picker, "tbnNew")->click();
        // The checks that follow make sense only while a record is being inserted, so the callback
        // stops here otherwise.
        ASSERT_EQ(table->State(), dsInsert);
        table->FieldByName(QStringLiteral("strMemo"))->SetAsString(QStringLiteral("加床一张"));
        vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->setPlainText(QStringLiteral("加床一张"));
        grid->repaint();
        // Still inserting and still 3 rows: drawing the other panels has neither posted the new
        // record nor dropped it.
        EXPECT_EQ(table->State(), dsInsert);
        EXPECT_EQ(Int(QStringLiteral("select count(*) from OfnMemo")), 3);
        SnapshotWindow(picker, QStringLiteral("common_memo_typing"));
        vexotest::Find<QToolButton>(picker, "tbnCancel")->click();
        EXPECT_EQ(table->State(), dsBrowse);
        EXPECT_EQ(Int(QStringLiteral("select count(*) from OfnMemo")), 3);

        // A double click on the remark picks it.
        table->First();
        grid->repaint();
        // A QPlainTextEdit receives its mouse events through the viewport, so the double click is
        // sent there and not to the memo itself.
        QTest::mouseDClick(vexotest::Find<TDBMemo>(picker, "DBMemoOfnMemo")->viewport(), Qt::LeftButton);
    });
    picked = SelectCommonMemo(nullptr, QPoint(10, 10));
    EXPECT_EQ(picked, QStringLiteral("无烟房"));
}

VEXO_HOTEL_DB_SUITE(Memo);

} // namespace
