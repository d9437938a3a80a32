// The cashier's desk: a guest checks out at a time typed before the room was chosen (the deposit records
// looked at on the way) and the bill is saved as a PDF file and read back; a check-out
// taken back in 结帐记录管理; the shift hands its cash over to the next operator (财务交接).
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyGrids.h"
#include "tests/journey/JourneyHotelData.h"
#include "tests/journey/JourneyReports.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvInstallSettings.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/URoomOption.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// A window that a menu item opens; its absence is the finding that the item opens nothing.
void OpenByMenu(TJourney &j, const QStringList &path, const QString &shownControl, const char *caption)
{
    j.Menu(path);
    if (!j.Within([&] { return TJourney::FindVisible(shownControl) != nullptr; }, 5000)) {
        j.Note(QStringLiteral("%1 opened nothing").arg(QString::fromUtf8(caption)));
        j.Fail(
            QStringLiteral("结帐查询、统计, 结帐记录管理 and 财务交接 open nothing from the menu, the keyboard or the "
                           "control panel"));
    }
}

} // namespace

TEST(JourneyCheckOut, AGuestLeavesAndTheBillIsSavedAsPdf)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        const int djlsh = SeedStay(j, QStringLiteral("8103"), QStringLiteral("李娜"), 2);
        j.CheckMainWindow(QStringLiteral("login"));

        // 旅客结帐: the guest left yesterday at noon; the clerk types that time first, then chooses the room. The
        // time typed stays, and the room is settled (结算费用) at it.
        j.ToolButton(QStringLiteral("tbnLvKeJieZhang"));
        j.WaitShown(QStringLiteral("ComboBoxSanKeRoom"));
        const QDateTime left = j.OnMain([] {
            QDateTime t = dmConnect->GetServerTime().addDays(-1);
            t.setTime(QTime(12, 0));
            return t;
        });
        // The time the picker shows, to the second (on the main thread; the field may keep the milliseconds of its
        // first value).
        const QString typed = left.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const auto shownTime = [] {
            auto *picker = qobject_cast<QDateTimeEdit *>(TJourney::FindVisible(QStringLiteral("SanKeDtPicker")));
            return picker ? picker->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
        };
        const auto pickerTime = [&j, &shownTime] { return j.OnMain(shownTime); };
        j.ClickOn(QStringLiteral("SanKeDtPicker"), QPoint(8, j.OnMain([] {
                      QWidget *w = TJourney::FindVisible(QStringLiteral("SanKeDtPicker"));
                      return w ? w->height() / 2 : 0;
                  })));
        j.Type(left.toString(QStringLiteral("yyyyMMddHHmmss"))); // a full section moves on to the next one
        if (!j.Within([&] { return shownTime() == typed; }, 3000))
            j.Fail(QStringLiteral("结算时间 shows %1 after %2 was typed").arg(pickerTime(), typed));
        j.Pick(QStringLiteral("ComboBoxSanKeRoom"), QStringLiteral("8103"));
        if (pickerTime() != typed)
            j.Fail(
                QStringLiteral("choosing the room put 结算时间 %1 in place of the %2 typed").arg(pickerTime(), typed));
        j.ClickOn(QStringLiteral("tbnSanKeJieSuan"));
        double total = 0;
        j.WaitFor(QStringLiteral("the stay settled: its bill total in its row"), [&] {
            total = g_SqlFunc->QueryFloat(QStringLiteral("select jzMoney from RuZhuDengJi where djlsh = :d"),
                                          TqvSqlParams().Add(QStringLiteral("d"), djlsh));
            return total > 0;
        });
        const QDateTime settledAt = j.OnMain([djlsh] {
            TRoomOption stay;
            stay.LoadByDjlsh(djlsh, QStringLiteral("RuZhuDengJi"));
            return stay.jzTime;
        });
        if (settledAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) != typed)
            j.Fail(QStringLiteral("the stay was settled at %1, not at the %2 typed")
                       .arg(settledAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), typed));

        // 押金记录: " 散客押金记录" opens whole on the screen and centred on the window it came from, not in the
        // corner of the screen where the settle button is.
        j.ClickOn(QStringLiteral("tbnYaJinJiLu"));
        j.WaitShown(QStringLiteral("frmYaJinJiLu"));
        QString placed;
        const auto placement = [&placed] {
            placed = QStringLiteral("no window");
            QWidget *records = TJourney::FindVisible(QStringLiteral("frmYaJinJiLu"));
            QWidget *owner = records && records->parentWidget() ? records->parentWidget()->window() : nullptr;
            if (!records || !owner || !records->screen())
                return false;
            const QRect r = records->frameGeometry(), o = owner->frameGeometry();
            placed = QStringLiteral("at %1,%2 %3x%4, its owner at %5,%6 %7x%8")
                         .arg(r.x())
                         .arg(r.y())
                         .arg(r.width())
                         .arg(r.height())
                         .arg(o.x())
                         .arg(o.y())
                         .arg(o.width())
                         .arg(o.height());
            return records->screen()->availableGeometry().contains(r) &&
                   (r.center() - o.center()).manhattanLength() <= 24;
        };
        if (!j.Within(placement, 3000))
            j.Fail(QStringLiteral("\" 散客押金记录\" is not centred on the window it came from: %1").arg(placed));
        j.Shot(QStringLiteral("deposit-records"));
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("frmYaJinJiLu"));
        j.Pick(QStringLiteral("ComboSanKeJzStyle"), QStringLiteral("挂帐"));
        j.Shot(QStringLiteral("settled"));

        // 确认结帐, confirmed by a new login.
        j.ClickOn(QStringLiteral("tbnSanKeJieZhang"));
        j.AnswerBox(QStringLiteral("确认要给该旅客结帐吗"));
        j.LoginAgain();
        // 8103 has no extension: the message says nothing of locking its phones.
        const QString done = j.AnswerBox(QStringLiteral("8103 结帐完毕"));
        if (done.contains(QStringLiteral("电话")))
            j.Fail(QStringLiteral("the check-out of a room without extensions ends with \"%1\"").arg(done));
        if (SqlInt(j, QStringLiteral("select count(*) from LvKeJieZhangJiLu where djlsh = :d"), {{"d", djlsh}}) != 1 ||
            SqlInt(j, QStringLiteral("select count(*) from RuZhuDengJi where djlsh = :d"), {{"d", djlsh}}) != 0)
            j.Fail(QStringLiteral("the stay %1 was not checked out").arg(djlsh));
        total = SqlFloat(j, QStringLiteral("select jzMoney from LvKeJieZhangJiLu where djlsh = :d"), {{"d", djlsh}});

        // The bill in the preview, saved as a PDF file and read back.
        if (!j.Within(
                [] {
                    // In front, where the clerk sees it: its buttons are not covered.
                    QWidget *saveAs = TJourney::FindVisible(QStringLiteral("tbnSaveAs"));
                    return saveAs && TJourney::OnTop(saveAs, TJourney::GlobalRect(saveAs).center());
                },
                10000)) {
            j.Note(QStringLiteral("after 确认结帐 the current window is %1").arg(j.CurrentMdiChild()));
            j.Fail(QStringLiteral("after 确认结帐 no bill is shown"));
        }
        j.Shot(QStringLiteral("bill"));
        QTemporaryDir out;
        const QString bill = SavePreviewAsPdf(j, out.filePath(QStringLiteral("x.pdf")));
        const QString amount = QString::number(total, 'f', 2);
        for (const QString &expected : {QStringLiteral("8103"), QStringLiteral("李娜"), amount})
            if (!bill.contains(expected))
                j.Fail(QStringLiteral("the saved bill lacks \"%1\":\n%2").arg(expected, bill.left(3000)));
        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("Tpfrmpreview"));

        j.ClickOn(QStringLiteral("tbnSanKeClose"));
        j.WaitGone(QStringLiteral("ComboBoxSanKeRoom"));
        j.CheckMainWindow(QStringLiteral("check-out"));
        j.ExitProgram();
    });
}

TEST(JourneyCheckOut, ACheckOutTakenBackInTheRecords)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        j.Login();
        const int djlsh = SeedCheckedOutStay(j, QStringLiteral("8104"), QStringLiteral("赵强"), 1);
        j.CheckMainWindow(QStringLiteral("login"));

        // 结帐记录管理: today's check-outs (the period starts and ends today).
        OpenByMenu(j, {QStringLiteral("NJieZhangChaXun"), QStringLiteral("NJieZhangJiLuGuanLi")},
                   QStringLiteral("tbnJzMgrChaXun"), "结帐记录管理");
        j.ClickOn(QStringLiteral("tbnJzMgrChaXun"));
        j.WaitFor(QStringLiteral("one check-out listed"), [] { return RowsOf(QStringLiteral("DBGridEh")) == 1; });
        j.ClickCell(QStringLiteral("DBGridEh"), 0, 1);
        j.Shot(QStringLiteral("check-out-records"));

        // 反结帐: the stay back in house after a new login.
        j.ClickOn(QStringLiteral("tbnReverse"));
        j.AnswerBox(QStringLiteral("确定要将该结帐记录恢复为在住记录吗"), kYesButtons);
        j.LoginAgain();
        j.AnswerBox(QStringLiteral("8104 房间反结帐完毕"));
        if (SqlInt(j, QStringLiteral("select count(*) from RuZhuDengJi where djlsh = :d"), {{"d", djlsh}}) != 1 ||
            SqlInt(j, QStringLiteral("select RoomState from FangJianSheZhi where RoomNum = '8104'")) != 1)
            j.Fail(QStringLiteral("the stay %1 is not back in house in 8104").arg(djlsh));

        j.ClickOn(QStringLiteral("ToolButton16"));
        j.WaitGone(QStringLiteral("tbnJzMgrChaXun"));
        j.CheckMainWindow(QStringLiteral("check-out-records"));
        j.ExitProgram();
    });
}

TEST(JourneyCheckOut, TheShiftHandsTheCashOver)
{
    RunProgram({}, [](TJourney &j) {
        SeedHotel(j);
        SeedOperator(j, QStringLiteral("王芳"), QStringLiteral("wf2024"));
        j.Login();
        j.CheckMainWindow(QStringLiteral("login"));

        OpenByMenu(j, {QStringLiteral("NZhuSuDengJi"), QStringLiteral("NMoneyHandOver")},
                   QStringLiteral("tbnAddHandOver"), "财务交接");
        j.ClickOn(QStringLiteral("tbnAddHandOver"));
        j.WaitShown(QStringLiteral("TfrmMoneyHandOverVerify"));

        // One item: 1200 in 人民币.
        j.ClickOn(QStringLiteral("btnNew"));
        j.WaitShown(QStringLiteral("TfrmHandOverItem"));
        j.Fill(QStringLiteral("EditHandOverMoney"), QStringLiteral("1200"));
        j.Pick(QStringLiteral("ComboBoxMoneyKind"), QStringLiteral("人民币"));
        j.ClickOn(QStringLiteral("btnOk"));
        j.WaitGone(QStringLiteral("TfrmHandOverItem"));

        // The administrator hands over, 王芳 takes over; both prove who they are.
        j.Fill(QStringLiteral("ComboBoxHandOverPerson"), BuiltInAdministratorName());
        j.Fill(QStringLiteral("EditHandOverPassword"), qvinstall::AdminInitialPassword());
        j.ClickOn(QStringLiteral("btnHandOverVerfy"));
        j.WaitFor(QStringLiteral("the hand-over verified"), [] {
            auto *label = qobject_cast<QLabel *>(TJourney::FindVisible(QStringLiteral("lblHandOverResult")));
            return label && label->text() == QStringLiteral("通过验证.");
        });
        j.Fill(QStringLiteral("ComboBoxTakeOverPerson"), QStringLiteral("王芳"));
        j.Fill(QStringLiteral("EditTakeOverPassword"), QStringLiteral("wf2024"));
        j.Shot(QStringLiteral("hand-over"));
        j.ClickOn(QStringLiteral("btnTakeOverVerfy"));
        j.AnswerBox(QStringLiteral("是否确认进行本次交接"), kYesButtons);
        j.AnswerBox(QStringLiteral("财务交接完毕"));
        j.WaitGone(QStringLiteral("TfrmMoneyHandOverVerify"));
        if (SqlFloat(j, QStringLiteral("select HandOverMoney from MoneyHandOver where TakeOverPerson = '王芳'")) !=
            1200.0)
            j.Fail(QStringLiteral("the hand-over of 1200 to 王芳 was not stored"));
        j.WaitFor(QStringLiteral("the hand-over listed"),
                  [] { return RowsOf(QStringLiteral("DBGridEhHandOver")) == 1; });
        j.Shot(QStringLiteral("hand-over-list"));

        j.ClickOn(QStringLiteral("tbnClose"));
        j.WaitGone(QStringLiteral("tbnAddHandOver"));
        j.CheckMainWindow(QStringLiteral("hand-over"));
        j.ExitProgram();
    });
}
