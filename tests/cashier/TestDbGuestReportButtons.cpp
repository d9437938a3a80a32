// The guest-file and room-change buttons of the cashier's windows open their print-outs in the preview
// for the stay they show: the check-out records (both pages), the team check-out query, the check-out
// window and the in-house consumption list.
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "cashier/forms/UfrmJieZhang.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "cashier/forms/UfrmTeamJzQuery.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpLvKeInfo.h"
#include "reports/UpfrmPreview.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/Uqvdatetimepicker.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QTimer>

namespace {

// What the preview showed.
struct Seen {
    // Stays empty until a preview is caught; ClickForPreview polls it to know when to stop
    // waiting.
    QString title;
    // Keeps -1 for a report of neither known type, so it cannot match the stay a test expects.
    int djlsh = -1;
    // Filled for the guest file only; for a room-change list it stays -1.
    int kind = -1;
};

// Closes the next preview once it shows, as a step of the test (tests/support/ModalSteps.h), and tells what
// it showed; the number drops the step.
int CatchNextPreview(Seen *seen)
{
    // The step takes the first window that is a preview and already has its report; other windows,
    // and a preview still without one, are passed over. It writes through seen, so the caller must
    // keep that object alive until the step has run or been dropped.
    return vexotest::OnNextWindowWhere(
        [](QWidget *w) {
            auto *p = qobject_cast<Tpfrmpreview *>(w);
            return p && p->Report();
        },
        [seen](QWidget *w) {
            // Needs no null check, because the condition above has already held for this window.
            auto *p = qobject_cast<Tpfrmpreview *>(w);
            seen->title = p->Report()->ReportTitle;
            // The two print-outs share only the title, so the stay number is read from the
            // concrete report type.
            if (auto *file = dynamic_cast<TPLvKeInfo *>(p->Report().get())) {
                seen->djlsh = file->djlsh;
                seen->kind = file->Kind;
            } else if (auto *list = dynamic_cast<TpHuanFangJiLuBiao *>(p->Report().get())) {
                seen->djlsh = list->djlsh;
            }
            // Everything wanted has been copied into seen by now, so nothing is read from the
            // window after it closes.
            p->FinishLayout();
            p->close();
        });
}

} // namespace

class GuestReportButtons : public CashierDbTest {
protected:
    // Clicks the button and returns what the preview showed.
    Seen ClickForPreview(QWidget *w, const char *button)
    {
        Seen seen;
        // Registered before the click, because a preview opened modally would keep the click from
        // returning until something closes it.
        const int catching = CatchNextPreview(&seen);
        Click(w, button);
        // For a preview that opens only after the click has returned: at most 20 rounds of the
        // event loop, ending as soon as a title arrives.
        for (int i = 0; i < 20 && seen.title.isEmpty(); ++i)
            QCoreApplication::processEvents();
        // Dropped even if no preview came, since the step points to the local seen. The untouched
        // defaults then make the caller's comparisons fail.
        vexotest::DropModalStep(catching);
        return seen;
    }
    // Plants a stay that is already settled, writing it straight to LvKeJieZhangJiLu without going
    // through the check-out window. The settlement time is fixed at 2024-05-10 10:00, so a test
    // that queries by date must cover that day.
    void OutStay(int djlsh, const QString &room, int team = 0, const QString &jddx = QStringLiteral("散客"))
    {
        InsertRoom(room);
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        s.teamId = team;
        s.jddx = jddx;
        s.guest = QStringLiteral("钱六");
        InsertStay(s, "LvKeJieZhangJiLu");
        TqvSqlParams p;
        p.Add("t", At("2024-05-10 10:00:00"), ftDateTime).Add("d", djlsh, ftInteger);
        Exec("update LvKeJieZhangJiLu set jzTime = :t where djlsh = :d", p);
    }
};

TEST_P(GuestReportButtons, CheckOutRecordsPrintTheGuestFileAndRoomChangesOfTheRecord)
{
    OutStay(21, "601");
    // Recorded under 21 like the stay, which is what links the change to the check-out record.
    InsertRoomChange(21, QStringLiteral("600"), At("2024-05-08 10:00:00"), At("2024-05-09 10:00:00"), 1, 180, 180,
                     QStringLiteral("601"));
    // The window has two modes whose buttons bear different names; each pass builds a fresh window
    // and must open the same print-outs.
    for (bool manage : {false, true}) {
        SCOPED_TRACE(manage);
        TfrmJzChaXun f(nullptr, manage);
        vexotest::Find<QDateEdit>(f, "DateTimePickerFrom")->setDate(QDate(2024, 5, 10));
        vexotest::Find<QDateEdit>(f, "DateTimePickerTo")->setDate(QDate(2024, 5, 10));
        f.RunQuery();
        // With a single row the current row is certain, so no Locate is needed before the buttons.
        ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
        Seen file = ClickForPreview(&f, manage ? "ToolButton2" : "tbnLvKeZiLiao");
        EXPECT_EQ(file.title, QStringLiteral("旅客资料"));
        EXPECT_EQ(file.djlsh, 21);
        EXPECT_EQ(file.kind, 1);
        Seen changes = ClickForPreview(&f, manage ? "ToolButton5" : "tbnHuanFangJiLu");
        EXPECT_EQ(changes.title, QStringLiteral("换房记录表"));
        EXPECT_EQ(changes.djlsh, 21);
        EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    }
}

TEST_P(GuestReportButtons, TeamCheckOutQueryPrintsTheGuestFileAndRoomChangesOfTheRoom)
{
    // The stay and the team row below share the number 40; both go to the tables of settled
    // records.
    OutStay(31, "701", 40, QStringLiteral("秋季会议"));
    InsertTeam(40, QStringLiteral("秋季会议"), "TuanDuiHuiYiJieZhangJiLu");
    TfrmTeamJzQuery f(nullptr);
    // Emptied so that the name does not narrow the query and the dates alone have to find the
    // team.
    vexotest::Find<QComboBox>(f, "ComboBoxJDDX")->setEditText(QString());
    vexotest::Find<QDateEdit>(f, "DateFrom")->setDate(QDate(2024, 5, 10));
    vexotest::Find<QDateEdit>(f, "DateTo")->setDate(QDate(2024, 5, 10));
    vexotest::Click(f, "BitBtnQuery");
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEhRooms")->RecordCount(), 1);
    Seen file = ClickForPreview(&f, "ToolButtonLvKeZiLiao");
    EXPECT_EQ(file.title, QStringLiteral("旅客资料"));
    EXPECT_EQ(file.djlsh, 31);
    EXPECT_EQ(file.kind, 1);
    // No room change was planted for this stay; the list must open for it all the same.
    Seen changes = ClickForPreview(&f, "tbnHuanFangJiLu");
    EXPECT_EQ(changes.title, QStringLiteral("换房记录表"));
    EXPECT_EQ(changes.djlsh, 31);
}

TEST_P(GuestReportButtons, CheckOutWindowPrintsTheRoomChangesOfTheSettledStay)
{
    SetPolicy();
    InsertRoom("101");
    StayRow s;
    s.djlsh = 11;
    // Goes to InsertStay's default table, unlike OutStay, because this stay has still to be
    // settled by the window.
    InsertStay(s);
    TfrmJieZhang *f = ShowFrmJieZhang(nullptr);
    ASSERT_NE(f, nullptr);
    // Not settled yet: refused at the settle button.
    Click(f, "tbnSKHuanFangJiLu");
    // The four trailing blanks are part of the message, and the comparison is exact.
    EXPECT_EQ(Balloon(), QStringLiteral("请先结算费用.    "));
    // Set before settling, so that a login asked for on the way is answered without a dialog.
    f->ConfirmLogin = [] { return true; };
    vexotest::Find<QComboBox>(f, "ComboBoxSanKeRoom")->setEditText(QStringLiteral("101"));
    vexotest::Find<TqvDateTimePicker>(f, "SanKeDtPicker")->SetDateTime(At("2024-03-03 11:00:00"));
    Click(f, "tbnSanKeJieSuan");
    // The button refused above now opens the list, so settling is what made the difference.
    Seen changes = ClickForPreview(f, "tbnSKHuanFangJiLu");
    EXPECT_EQ(changes.title, QStringLiteral("换房记录表"));
    EXPECT_EQ(changes.djlsh, 11);
}

TEST_P(GuestReportButtons, InHouseConsumptionListPrintsTheRoomChangesOfTheRoom)
{
    SetPolicy();
    InsertRoom("101");
    StayRow s;
    s.djlsh = 41;
    InsertStay(s);
    TfrmJddxXiaoFeiInfo *f = ShowFrmJddxXiaoFeiInfo(nullptr, false);
    ASSERT_NE(f, nullptr);
    vexotest::Click(f, "BtnReFresh");
    // Locate needs an open dataset, so a refresh that opened none stops the test here.
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhRooms")->Active());
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhRooms")->Locate("djlsh", 41));
    Seen changes = ClickForPreview(f, "tbnHuanFangJiLu");
    EXPECT_EQ(changes.title, QStringLiteral("换房记录表"));
    EXPECT_EQ(changes.djlsh, 41);
}

VEXO_HOTEL_DB_SUITE(GuestReportButtons);
