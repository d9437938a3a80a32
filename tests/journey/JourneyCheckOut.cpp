// The cashier's desk: a guest checks out and the bill is saved as a PDF file and read back; a check-out
// taken back in 结帐记录管理; the shift hands its cash over to the next operator (财务交接).
#include "tests/journey/JourneyDriver.h"
#include "tests/journey/JourneyGrids.h"
#include "tests/journey/JourneyHotelData.h"
#include "tests/journey/JourneyReports.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvInstallSettings.h"
#include "core/Uqvsqlfunc.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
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

        // 旅客结帐: the room chosen and settled (结算费用).
        j.ToolButton(QStringLiteral("tbnLvKeJieZhang"));
        j.WaitShown(QStringLiteral("ComboBoxSanKeRoom"));
        j.Pick(QStringLiteral("ComboBoxSanKeRoom"), QStringLiteral("8103"));
        j.ClickOn(QStringLiteral("tbnSanKeJieSuan"));
        double total = 0;
        j.WaitFor(QStringLiteral("the stay settled: its bill total in its row"), [&] {
            total = g_SqlFunc->QueryFloat(QStringLiteral("select jzMoney from RuZhuDengJi where djlsh = :d"),
                                          TqvSqlParams().Add(QStringLiteral("d"), djlsh));
            return total > 0;
        });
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
