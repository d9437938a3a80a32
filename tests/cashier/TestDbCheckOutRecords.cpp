// The check-out records window (query, value list, reverse check-out, batch change, deletion with its
// dependants, the record information panel docked below the grid) and the payments after check-out (list,
// dialog, refusals, the docked stay panel), on SQLite and PostgreSQL.
#include "cashier/UJzRecords.h"
#include "cashier/forms/UfrmFuKuanJiLu.h"
#include "cashier/forms/UfrmJzChaXun.h"
#include "cashier/forms/UfrmTeamJzQuery.h"
#include "frontdesk/forms/UfrmRoomHint.h"
#include "platform/db/UADODataSet.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvPickerSources.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

// Fixture for the check-out tests. A test seeds checked-out stays with Out, works a window through
// its named controls, and then reads the grid or the tables back. The panel helpers serve the
// tests that dock the record information below a grid.
class CheckOutRecords : public CashierDbTest {
protected:
    // A checked-out stay of a room; the room is free again.
    void Out(int djlsh, const QString &room, const QString &guest, const QDateTime &jzTime, int team = 0,
             const QString &jddx = QStringLiteral("散客"))
    {
        TqvSqlParams r;
        r.Add("r", room, ftString);
        // The room is added only when it is not there yet, so a test may check out several stays
        // of one room or insert the room beforehand.
        if (Int("select count(*) from FangJianSheZhi where RoomNum = :r", r) == 0)
            InsertRoom(room);
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        s.guest = guest;
        s.teamId = team;
        s.jddx = jddx;
        // Naming LvKeJieZhangJiLu makes this a checked-out stay; the tests leave the table out
        // when they want a guest still in house.
        InsertStay(s, "LvKeJieZhangJiLu");
        TqvSqlParams p;
        p.Add("t", jzTime, ftDateTime).Add("d", djlsh, ftInteger);
        // The time and a fixed amount of 100 are set after the insert. Tests that need other
        // amounts update the row once more, as those for stays 51 and 71 do.
        Exec("update LvKeJieZhangJiLu set jzTime = :t, jzMoney = 100 where djlsh = :d", p);
    }
    // Fills in the condition as a user would and runs it. The field goes first because choosing it
    // can change the comparison, as it does for jzTime; an empty cmp keeps the comparison the
    // window has chosen.
    void Query(TfrmJzChaXun &f, const char *field, const QString &cmp, const QString &value, const QDate &day)
    {
        // Both ends of the period get the same day, so a query finds only the stays checked out on
        // that day.
        vexotest::Find<QDateEdit>(f, "DateTimePickerFrom")->setDate(day);
        vexotest::Find<QDateEdit>(f, "DateTimePickerTo")->setDate(day);
        // The column name is the item's user data, not its caption. MatchFixedString ignores case,
        // and a name that is not in the list gives -1, which clears the selection.
        vexotest::Find<QComboBox>(f, "ComboBoxField")
            ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboBoxField")
                                  ->findData(QString::fromLatin1(field), Qt::UserRole, Qt::MatchFixedString));
        if (!cmp.isEmpty())
            vexotest::Find<QComboBox>(f, "ComboBoxCompare")
                ->setCurrentIndex(vexotest::Find<QComboBox>(f, "ComboBoxCompare")->findText(cmp));
        vexotest::Find<QComboBox>(f, "ComboBoxValue")->setEditText(value);
        f.RunQuery();
    }
    // The server's clock and not the test machine's, for stays whose age matters.
    QDateTime Now() { return dmConnect->GetServerTime(); }

    // The front desk's docked room information panel, as the program installs it.
    static void OfferDockedPanel()
    {
        // Sets a link shared through HotelWindowLinks(), so the tests call this before they build
        // the window that is to dock a panel.
        HotelWindowLinks().CreateCheckedOutHintPanel = [](const TRoomOption &stay) {
            return CreateDockedCheckedOutHint(stay);
        };
    }
    // The hidden windows the docked panels come from.
    static int HintWindows()
    {
        // topLevelWidgets() also returns hidden windows, which is what makes these countable.
        // Tests take the number first and compare the difference, so a window that was already
        // there does no harm.
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += w->inherits("TfrmRoomHint") ? 1 : 0;
        return n;
    }
    static void ClickRow(TfrmJzChaXun &f, int row)
    {
        // Takes the cell in column 2 of the row. The rectangle is valid only for a cell that is
        // laid out, so the window has to be shown and the query run before this is called.
        const QRect cell = vexotest::Find<TDBGridEh>(f, "DBGridEh")
                               ->visualRect(vexotest::Find<TDBGridEh>(f, "DBGridEh")->model()->index(row, 2));
        ASSERT_TRUE(cell.isValid()) << row;
        // The click goes to the viewport because visualRect is in viewport coordinates and an item
        // view gets its mouse events there.
        QTest::mouseClick(vexotest::Find<TDBGridEh>(f, "DBGridEh")->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static QString HintText(QWidget *host)
    {
        // Searches inside PanelJzInfo only, so a RichEditHint elsewhere in the window is not
        // picked up. The result is empty when the panel or its text is missing.
        auto *panel = host->findChild<QWidget *>(QStringLiteral("PanelJzInfo"));
        auto *text = panel ? panel->findChild<QTextEdit *>(QStringLiteral("RichEditHint")) : nullptr;
        return text ? text->toPlainText() : QString();
    }
};

TEST_P(CheckOutRecords, QueryBindsTheValueAndDescribesTheCondition)
{
    const QDateTime t = At("2024-05-10 10:00:00");
    Out(1, "101", QStringLiteral("O'Neil"), t);
    Out(2, "102", QStringLiteral("张三"), t);
    Out(3, "103", QStringLiteral("100%纯"), t);
    Out(4, "104", QStringLiteral("李四"), At("2024-02-01 10:00:00")); // 99 days before the 10th of May
    Out(5, "105", QStringLiteral("王五"), At("2024-01-20 10:00:00")); // more than 100 days before

    TfrmJzChaXun f(nullptr, false);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("结帐查询、统计"));
    // An empty value puts no limit on the name: all three stays of the 10th are found, and the
    // condition text says so in words.
    Query(f, "LvKeName", QStringLiteral("包含"), QString(), t.date());
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEh")->Active());
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 3);
    EXPECT_TRUE(
        f.Option.ConditionText.startsWith(QStringLiteral("旅客姓名 包含 所有旅客姓名,结帐时间从2024-05-10 00:00:00")))
        << f.Option.ConditionText.toStdString();
    // The apostrophe would end a quoted SQL literal, so finding exactly this one guest shows that
    // the value reaches the query as a parameter.
    Query(f, "LvKeName", QStringLiteral("等于"), QStringLiteral("O'Neil"), t.date());
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
    // A wildcard typed is a character to find, not a pattern.
    Query(f, "LvKeName", QStringLiteral("包含"), QStringLiteral("%"), t.date());
    // Only 100%纯 holds a percent sign. Taken as a pattern it would have matched all three names of
    // the day.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
    Query(f, "LvKeName", QStringLiteral("包含"), QStringLiteral("_"), t.date());
    // No name holds an underscore. As a pattern it would stand for any one character and find all
    // three.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 0);
    Query(f, "djlsh", QStringLiteral("大于"), QStringLiteral("1"), t.date());
    // Stays 2 and 3. Numbers 4 and 5 are greater than 1 too, but were checked out on other days.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 2);
    Query(f, "LvKeName", QStringLiteral("包含"), QString(), t.date());
    Grab(&f, QStringLiteral("cashback_records_query"));
    Query(f, "jzTime", QString(), QString(), t.date());
    EXPECT_EQ(vexotest::Find<QComboBox>(f, "ComboBoxCompare")->currentText(), QStringLiteral("从"));
    // isVisibleTo asks whether the box would show if the window did, so the check does not depend
    // on the window being on screen.
    EXPECT_FALSE(vexotest::Find<QComboBox>(f, "ComboBoxValue")->isVisibleTo(&f));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 3);

    // A column outside the fixed list is refused.
    TJzQueryInput bad;
    // A column name cannot be bound like a value, so the name itself has to be checked. Put into
    // the statement as it stands, this text would make the condition true for every row.
    bad.FieldName = QStringLiteral("1=1 or djlsh");
    TSQLOption option;
    EXPECT_FALSE(Failure([&] { BuildJzQueryOption(bad, option); }).isEmpty());
    // The value list reaches 100 days back from the from-date.
    const QStringList names = JzFieldValues("LvKeName", t.date(), t.date());
    EXPECT_TRUE(names.contains(QStringLiteral("李四")));
    EXPECT_FALSE(names.contains(QStringLiteral("王五")));
    // A changed condition closes the result.
    vexotest::Find<QComboBox>(f, "ComboBoxValue")->setEditText(QStringLiteral("x"));
    // Runs the query again so that the result is open when the from-date moves; otherwise the text
    // typed just before could already have closed it and the check would prove nothing.
    Query(f, "LvKeName", QStringLiteral("包含"), QString(), t.date());
    vexotest::Find<QDateEdit>(f, "DateTimePickerFrom")->setDate(t.date().addDays(-1));
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridEh")->Active());
}

TEST_P(CheckOutRecords, ReverseCheckOutThroughTheModelsUndo)
{
    const QDateTime now = Now();
    // 25 hours and one hour ago fall on either side of the 24 hours within which a check-out can
    // be reversed.
    Out(7, "201", QStringLiteral("张三"), now.addSecs(-25 * 3600));
    Out(8, "202", QStringLiteral("李四"), now.addSecs(-3600), 9, QStringLiteral("会议团"));
    InsertTeam(9, QStringLiteral("会议团"), "TuanDuiHuiYiJieZhangJiLu");

    TfrmJzChaXun f(nullptr, true);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("结帐记录管理"));
    Query(f, "JDDX", QStringLiteral("包含"), QString(), now.date());
    Grab(&f, QStringLiteral("cashback_records_manage"));
    int logins = 0;
    // Counting the logins shows the order of the steps: the age of the record first, then the
    // question, and the login last.
    f.ConfirmLogin = [&] {
        ++logins;
        return true;
    };
    // The day is worked out from the same offset as the stay, because it need not be yesterday: at
    // 00:30, 25 hours back is 23:30 two days earlier.
    Query(f, "djlsh", QStringLiteral("等于"), "7", now.addSecs(-25 * 3600).date());
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
    Click(&f, "tbnReverse");
    EXPECT_EQ(Prompt().LastError(), QStringLiteral("对不起，反结帐操作只能结帐后24小时内进行。"));
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);

    // The team record: the team that had left comes back in house with its room.
    Query(f, "djlsh", QStringLiteral("等于"), "8", now.addSecs(-3600).date());
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
    // A single No, used up by the first click. The second click gets past the question and reaches
    // the login.
    Prompt().answers = {false};
    Click(&f, "tbnReverse");
    EXPECT_EQ(logins, 0);
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi"), 0);
    Click(&f, "tbnReverse");
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("202 房间反结帐完毕。 "));
    EXPECT_EQ(Count("select count(*) from RuZhuDengJi where djlsh = 8"), 1);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiDengJi where Tuandui_id = 9"), 1);
    // Here Count returns the value of RoomState itself, not a number of rows.
    EXPECT_EQ(Count("select RoomState from FangJianSheZhi where RoomNum = '202'"), 2);
    // The grid has been read again: stay 8 is back in house, so the condition that found it no
    // longer matches a record.
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 0);
}

TEST_P(CheckOutRecords, BatchStyleChangeAndDeletionInOneTransaction)
{
    const QDateTime t = At("2024-05-10 10:00:00");
    Out(11, "301", QStringLiteral("甲"), t, 5, QStringLiteral("会议团"));
    Out(12, "302", QStringLiteral("乙"), t, 5, QStringLiteral("会议团"));
    Out(13, "303", QStringLiteral("丙"), t);
    InsertTeam(5, QStringLiteral("会议团"), "TuanDuiHuiYiJieZhangJiLu");
    // The 300 belongs to team 5 and carries no stay number; the 100 belongs to stay 13 alone. The
    // payments below are split in the same way, so the deletions can show which rows follow the
    // team and which the stay.
    InsertDeposit(0, 300, 5);
    InsertDeposit(13, 100);
    Exec("insert into FuKuanJiLu (djlsh, TuanduiId, FuKuanMoney) values (11, 5, 50)");
    Exec("insert into FuKuanJiLu (djlsh, TuanduiId, FuKuanMoney) values (13, 0, 20)");
    Exec("insert into AgreeReward (Tuandui_id, AgreementCode, AuditState, RewardStyle) values (5, 'M', 0, 0)");
    // A call on each bill.
    Exec("insert into ZhangDanHuaDan (HdTable, HdId, djlsh, HuanFangId) select 'gjhd', djlsh, djlsh, 0 "
         "from LvKeJieZhangJiLu");

    TfrmJzChaXun f(nullptr, true);
    bool allow = true;
    // Captures allow by reference, so changing the flag later changes the answer of the login
    // already installed.
    f.ConfirmLogin = [&] { return allow; };
    // Takes the place of the value picker: it fills in the field and returns true, as if the user
    // had chosen.
    f.PickValue = [](QWidget *, TqvBatchField &field, QPoint) {
        field.SetValue(QStringLiteral("挂帐"));
        return true;
    };
    Query(f, "djlsh", QStringLiteral("等于"), "11", t.date());
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
    Click(&f, "tbnModifyJzStyle");
    // The condition finds stay 11 only, yet stay 12 changes with it: the change goes by the team
    // and not by the rows in the grid. The team's own record follows, and stay 13 keeps its style.
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where jzStyle = '挂帐'"), 2); // the whole team
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu where jzStyle = '挂帐'"), 1);
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu where djlsh = 13 and jzStyle = '挂帐'"), 0);

    // A cancelled login deletes nothing.
    Query(f, "JDDX", QStringLiteral("包含"), QString(), t.date());
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 3);
    allow = false;
    Click(&f, "tbnSelectAll");
    Click(&f, "tbnDelete");
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 3);

    // One room of the team goes, the team's rows stay; the individual stay goes with its own rows.
    allow = true;
    Query(f, "djlsh", QStringLiteral("小于"), "12", t.date());
    // Below 12 there is only stay 11, so this deletion takes one of the team's two rooms.
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 1);
    Click(&f, "tbnDelete");
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 2);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 1);
    // This payment was entered with stay 11, which is now gone, but it also carries the team's
    // number and so stays as long as the team has a room left.
    EXPECT_EQ(Count("select count(*) from FuKuanJiLu where TuanduiId = 5"), 1);
    // The last room of the team and the individual stay: everything that hangs on them goes.
    Query(f, "JDDX", QStringLiteral("包含"), QString(), t.date());
    Click(&f, "tbnSelectAll");
    Click(&f, "tbnDelete");
    // Stays 12 and 13 were the last ones. With 12 the team has no checked-out room left, so its
    // record, deposit, payment and reward go too.
    EXPECT_EQ(Count("select count(*) from LvKeJieZhangJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from TuanDuiHuiYiJieZhangJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from YaJinJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from FuKuanJiLu"), 0);
    EXPECT_EQ(Count("select count(*) from AgreeReward"), 0);
    EXPECT_TRUE(Prompt().questions.back().startsWith(QStringLiteral("删除记录前请先做好数据备份")));
    // The calls their bills held stay posted to them (they were billed once, and are on no other bill).
    EXPECT_EQ(Count("select count(*) from ZhangDanHuaDan where djlsh in (11, 12, 13)"), 3);
}

TEST_P(CheckOutRecords, PaymentsAfterCheckOut)
{
    Out(21, "401", QStringLiteral("张三"), At("2024-05-10 10:00:00"));
    Out(22, "402", QStringLiteral("甲"), At("2024-05-10 10:00:00"), 6, QStringLiteral("旅游团"));
    // The team is inserted as still in house, and room 403 below is its occupied room.
    InsertTeam(6, QStringLiteral("旅游团"));
    InsertRoom("403");
    StayRow inHouse;
    inHouse.djlsh = 23;
    inHouse.room = "403";
    inHouse.teamId = 6;
    inHouse.jddx = QStringLiteral("旅游团");
    InsertStay(inHouse);
    TRoomOption team;
    team.LoadByDjlsh(22, "LvKeJieZhangJiLu");
    // Stay 22 is checked out itself, but the payment is refused because another room of its team
    // is not.
    ShowFrmFuKuanJiLu(nullptr, team);
    EXPECT_EQ(Prompt().LastTold(), QStringLiteral("旅游团 尚有房间在住, 请将旅客付款作为押金处理。  "));

    TRoomOption stay;
    stay.LoadByDjlsh(21, "LvKeJieZhangJiLu");
    TfrmFuKuanJiLu list(nullptr, stay);
    TFuKuanJiLu record;
    TfrmAddFuKuanJiLu add(&list, record, stay);
    // The blanks around the text are there on purpose: the row is looked up below by the text
    // without them.
    vexotest::Find<QComboBox>(add, "ComboBoxFuKuanStyle")->setEditText(QStringLiteral("  内部转帐 "));
    vexotest::Find<QLineEdit>(add, "EditFuKuanRen")->setText(QStringLiteral("某公司"));
    vexotest::Find<QDateEdit>(add, "FuKuanDateTimePicker")->setDate(QDate(2024, 5, 12));
    // Three kinds of refusal: text that is no number, a zero however it is written, and an amount
    // below zero.
    struct Case {
        const char *amount;
        const char *balloon;
    } cases[] = {{"-", "请输入付款金额。  "},
                 {".", "请输入付款金额。  "},
                 {"0", "付款金额不能为零。  "},
                 {"0.00", "付款金额不能为零。  "},
                 {"-5", "付款金额必须大于 0 。"}};
    for (const Case &c : cases) {
        // Needed because neighbouring cases expect the same text: without it the balloon of "-"
        // would also satisfy the check for ".".
        ClearBalloon();
        vexotest::Find<QLineEdit>(add, "EditFuKuanMoney")->setText(QString::fromLatin1(c.amount));
        vexotest::Find<QPushButton>(add, "BitBtnAdd")->click();
        EXPECT_EQ(Balloon(), QString::fromUtf8(c.balloon)) << c.amount;
    }
    EXPECT_TRUE(vexotest::Find<QLineEdit>(add, "EditFuKuanMoney")->text().isEmpty() ||
                vexotest::Find<QLineEdit>(add, "EditFuKuanMoney")->text() == "-5");
    vexotest::Find<QLineEdit>(add, "EditFuKuanMoney")->setText("1280.5");
    Prompt().answers = {false};
    vexotest::Find<QPushButton>(add, "BitBtnAdd")->click();
    EXPECT_EQ(vexotest::Find<QLineEdit>(add, "EditFuKuanMoney")->text(),
              QStringLiteral("1280.5")); // No keeps every entry
    // The question shows the typed 1280.5 as money, with two decimals and a thousands separator.
    EXPECT_TRUE(Prompt().questions.back().contains(QStringLiteral("付款金额:￥1,280.50")));
    vexotest::Find<QPushButton>(add, "BitBtnAdd")->click();
    // The dialog is not run modally here, so its result is read directly after the click.
    EXPECT_EQ(add.result(), QDialog::Accepted);
    EXPECT_EQ(Count("select count(*) from FuKuanJiLu where djlsh = 21 and FuKuanStyle = '内部转帐'"), 1);
    TqvSqlParams day;
    // Midnight: the payment is stored with the chosen day and no time of day.
    day.Add("t", At("2024-05-12 00:00:00"), ftDateTime);
    EXPECT_EQ(Int("select count(*) from FuKuanJiLu where FuKuanTime = :t", day), 1);
    // The list was built before the payment, and the dialog was opened without the list's own
    // button, so it has to be loaded by hand.
    list.LoadStayPayments();
    EXPECT_EQ(vexotest::GridRows(list, "DBGridEh1")->RecordCount(), 1);
    Grab(&list, QStringLiteral("cashback_payments"), QSize(1040, 420));
    Grab(&add, QStringLiteral("cashback_payment_add"), QSize());
}

TEST_P(CheckOutRecords, TeamQueryByPeriodAndName)
{
    Out(31, "501", QStringLiteral("甲"), At("2024-05-10 10:00:00"), 40, QStringLiteral("华北%会议"));
    Out(32, "502", QStringLiteral("乙"), At("2024-05-12 09:00:00"), 40, QStringLiteral("华北%会议"));
    Out(33, "503", QStringLiteral("丙"), At("2024-05-12 09:30:00"), 41, QStringLiteral("南方旅游团"));
    InsertTeam(40, QStringLiteral("华北%会议"), "TuanDuiHuiYiJieZhangJiLu");
    InsertTeam(41, QStringLiteral("南方旅游团"), "TuanDuiHuiYiJieZhangJiLu");
    InsertRoom("504");
    StayRow inHouse;
    inHouse.djlsh = 34;
    inHouse.room = "504";
    inHouse.teamId = 41;
    inHouse.jddx = QStringLiteral("南方旅游团");
    InsertStay(inHouse);

    TfrmTeamJzQuery f(nullptr);
    EXPECT_EQ(f.windowTitle(), QStringLiteral("团队会议结帐查询"));
    // Returns the number of rows in the upper grid, which has one row for each team, not for each
    // room.
    auto query = [&](const QString &name, const QDate &from, const QDate &to) {
        vexotest::Find<QComboBox>(f, "ComboBoxJDDX")->setEditText(name);
        vexotest::Find<QDateEdit>(f, "DateFrom")->setDate(from);
        vexotest::Find<QDateEdit>(f, "DateTo")->setDate(to);
        vexotest::Click(f, "BitBtnQuery");
        return vexotest::GridRows(f, "DBGridJDDX")->RecordCount();
    };
    // Team 40 left on two days: room 501 finds it on the 10th, and room 502 finds it again on the
    // 12th, next to team 41 with room 503.
    EXPECT_EQ(query(QString(), QDate(2024, 5, 10), QDate(2024, 5, 10)), 1);
    EXPECT_EQ(query(QString(), QDate(2024, 5, 12), QDate(2024, 5, 12)), 2);
    EXPECT_EQ(query(QStringLiteral("旅游"), QDate(2024, 5, 1), QDate(2024, 5, 31)), 1);
    EXPECT_EQ(f.findChild<QLabel *>("LblZzCount")->text(), QStringLiteral("1"));
    // Team 41 has room 503 checked out and room 504 still in house. The label counts both, while
    // the rooms grid lists only the one checked out.
    EXPECT_EQ(f.findChild<QLabel *>("LblRoomCount")->text(), QStringLiteral("2"));
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhRooms")->RecordCount(), 1);
    // A typed % is a character to find.
    EXPECT_EQ(query(QStringLiteral("%"), QDate(2024, 5, 1), QDate(2024, 5, 31)), 1);
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhRooms")->RecordCount(), 2);
    vexotest::Find<QComboBox>(f, "ComboBoxJDDX")->setEditText(QStringLiteral("x"));
    EXPECT_FALSE(vexotest::GridRows(f, "DBGridJDDX")->Active());
    // The condition has just closed the result, so the button has no record to work on and reports
    // that instead of opening a window.
    Click(&f, "tbnYaJinJiLu");
    EXPECT_EQ(Prompt().LastError(), QStringLiteral("请先查询结帐记录。"));
    query(QString(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    Grab(&f, QStringLiteral("cashback_teamquery"), QSize(1280, 720));
}

TEST_P(CheckOutRecords, RecordPanelDocksBelowTheGridFollowsTheClickedRowAndGoesWithTheWindow)
{
    const QDateTime t = At("2024-05-10 10:00:00");
    Out(51, "601", QStringLiteral("欧阳明月"), t);
    Out(52, "602", QStringLiteral("司马长风"), t.addSecs(600), 12, QStringLiteral("华南医药会议"));
    InsertTeam(12, QStringLiteral("华南医药会议"), "TuanDuiHuiYiJieZhangJiLu");
    // The amounts agree with one another: 536 + 35.5 = 571.5, and less the deposit of 500 that
    // leaves 71.5, which is the payment inserted next.
    Exec("update LvKeJieZhangJiLu set zsFei = 536, qtFei = 35.5, jzMoney = 571.5, YaJin = 500, YingBu = 71.5, "
         "jzDanWei = '个人', jzStyle = '现金', jzYuan = '收银员甲' where djlsh = 51");
    Exec("insert into FuKuanJiLu (djlsh, TuanduiId, RoomNum, FuKuanMoney, FuKuanStyle, CaoZuoYuan) "
         "values (51, 0, '601', 71.5, '现金', '收银员甲')");
    OfferDockedPanel();
    const int before = HintWindows();

    // Created with new because the window deletes itself when closed. The QPointer turns null at
    // that moment, so the guard frees the window only if the test stops earlier.
    auto *f = new TfrmJzChaXun(nullptr, false);
    QPointer<TfrmJzChaXun> window(f);
    const auto cleanup = qScopeGuard([&] { delete window.data(); });
    f->resize(1200, 760);
    f->show();
    auto *info = f->findChild<QWidget *>(QStringLiteral("PanelJzInfo"));
    ASSERT_NE(info, nullptr);
    Query(*f, "LvKeName", QStringLiteral("包含"), QString(), t.date());
    ASSERT_EQ(vexotest::GridRows(f, "DBGridEh")->RecordCount(), 2);
    // Running a query does not open the panel; it takes a click on a row.
    EXPECT_FALSE(info->isVisible());

    // The first click docks the panel, a third of the grid's height, filled with the clicked record.
    ClickRow(*f, 0);
    ASSERT_TRUE(info->isVisible());
    QPointer<QWidget> panel = info->findChild<QWidget *>(QStringLiteral("PanelHint"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), info);
    // The panel sits in this window, but the hint window it was taken from still exists, hidden,
    // which accounts for the one more.
    EXPECT_EQ(HintWindows(), before + 1);
    auto *grid = f->findChild<QWidget *>(QStringLiteral("PanelGrid"));
    // A third of the two heights together, within 10 pixels: with 600 in all, anything from 190 to
    // 210 passes.
    EXPECT_NEAR(info->height(), (grid->height() + info->height()) / 3, 10);
    // The status bar stays with the grid, above the splitter.
    EXPECT_LT(f->findChild<QStatusBar *>(QStringLiteral("StatusBar1"))->mapTo(f, QPoint()).y(),
              info->mapTo(f, QPoint()).y());
    EXPECT_FALSE(panel->findChild<QWidget *>(QStringLiteral("sbtnClose"))->isVisible());
    EXPECT_TRUE(panel->findChild<QWidget *>(QStringLiteral("sbtnPrint"))->isVisible());
    QString text = HintText(f);
    EXPECT_TRUE(text.contains(QStringLiteral("欧阳明月"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("房 间 号:601")));
    EXPECT_TRUE(text.contains(QStringLiteral("￥71.50"))); // the payment after check-out
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("LabelTitle"))->text(), QStringLiteral(" 散客结帐信息(51)"));
    // Lets pending layout and scrolling happen first, so the check sees where the text comes to
    // rest: at its top.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->findChild<QTextEdit *>(QStringLiteral("RichEditHint"))->verticalScrollBar()->value(), 0);
    Grab(f, QStringLiteral("cashback_records_docked"));

    // Another row: the same panel shows the team record's team.
    ClickRow(*f, 1);
    // The pointer and the number of hint windows are unchanged, so the panel is filled again and
    // not replaced by a new one.
    EXPECT_EQ(info->findChild<QWidget *>(QStringLiteral("PanelHint")), panel.data());
    EXPECT_EQ(HintWindows(), before + 1);
    text = HintText(f);
    EXPECT_TRUE(text.contains(QStringLiteral("华南医药会议"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("欧阳明月")));
    EXPECT_EQ(panel->findChild<QLabel *>(QStringLiteral("LabelTitle"))->text(), QStringLiteral(" 团队结帐信息"));
    // A changed condition closes the result; the panel keeps the last record until another is clicked.
    Query(*f, "djlsh", QStringLiteral("等于"), "51", t.date());
    EXPECT_TRUE(info->isVisible());
    ClickRow(*f, 0);
    EXPECT_TRUE(HintText(f).contains(QStringLiteral("欧阳明月")));

    // Closing frees the panel and its window.
    f->close();
    // deleteLater takes effect only when its event is delivered. No event loop runs here, so the
    // deferred deletions are sent by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(HintWindows(), before);
}

TEST_P(CheckOutRecords, WithoutTheDockedPanelAClickShowsTheFloatingOne)
{
    const QDateTime t = At("2024-05-10 10:00:00");
    Out(61, "701", QStringLiteral("张三"), t);
    std::vector<std::pair<int, int>> floating;
    // OfferDockedPanel is not called in this test, which leaves the window this link to show the
    // record with. The lambda notes the calls in a local vector.
    HotelWindowLinks().ShowCheckedOutHint = [&](const TRoomOption &stay, int show, QPoint) {
        floating.emplace_back(stay.djlsh, show);
    };
    TfrmJzChaXun f(nullptr, false);
    f.resize(1200, 760);
    f.show();
    Query(f, "LvKeName", QStringLiteral("包含"), QString(), t.date());
    ClickRow(f, 0);
    // Exactly one call for one click, carrying the number of the clicked stay.
    EXPECT_EQ(floating, (std::vector<std::pair<int, int>>{{61, 1}}));
    EXPECT_FALSE(f.findChild<QWidget *>(QStringLiteral("PanelJzInfo"))->isVisible());
    EXPECT_EQ(f.findChild<QWidget *>(QStringLiteral("PanelHint")), nullptr);
    EXPECT_TRUE(Prompt().errors.empty());
}

TEST_P(CheckOutRecords, PaymentListDocksTheStayPanelAndShowsTheNewTotal)
{
    Out(71, "801", QStringLiteral("诸葛孔明"), At("2024-05-10 10:00:00"));
    // 980 less the deposit of 500 leaves 480, the amount that is paid through the dialog further
    // down.
    Exec("update LvKeJieZhangJiLu set jzMoney = 980, YaJin = 500, YingBu = 480 where djlsh = 71");
    TRoomOption stay;
    stay.LoadByDjlsh(71, "LvKeJieZhangJiLu");

    // Without the front desk's panel: the short text of the window's own.
    {
        // Lives in a block of its own, so this list is gone before the link is set and the hint
        // windows are counted.
        TfrmFuKuanJiLu list(nullptr, stay);
        auto *own = list.findChild<QTextEdit *>(QStringLiteral("RichEditHint"));
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->toPlainText().contains(QStringLiteral("诸葛孔明")));
        EXPECT_EQ(list.findChild<QWidget *>(QStringLiteral("PanelHint")), nullptr);
    }

    OfferDockedPanel();
    const int before = HintWindows();
    auto list = std::make_unique<TfrmFuKuanJiLu>(nullptr, stay);
    auto *info = list->findChild<QWidget *>(QStringLiteral("PanelJzInfo"));
    QPointer<QWidget> panel = info->findChild<QWidget *>(QStringLiteral("PanelHint"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), info);
    // The window's own text, found by the same name in the block above, has given way to the
    // docked one.
    EXPECT_EQ(list->findChildren<QTextEdit *>(QStringLiteral("RichEditHint")).size(), 1); // only the docked one
    EXPECT_EQ(HintWindows(), before + 1);
    QString text = HintText(list.get());
    EXPECT_TRUE(text.contains(QStringLiteral("诸葛孔明"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("房 间 号:801")));

    // A payment entered through the dialog: the panel shows it and the new total.
    vexotest::OnNextModal([](QWidget *) {
        TfrmAddFuKuanJiLu *add = FrmAddFuKuanJiLu();
        ASSERT_NE(add, nullptr);
        vexotest::Find<QComboBox>(add, "ComboBoxFuKuanStyle")->setEditText(QStringLiteral("转帐"));
        vexotest::Find<QLineEdit>(add, "EditFuKuanRen")->setText(QStringLiteral("蜀汉贸易公司"));
        vexotest::Find<QLineEdit>(add, "EditFuKuanMoney")->setText(QStringLiteral("480"));
        vexotest::Find<QPushButton>(add, "BitBtnAdd")->click();
    });
    vexotest::Click(list, "tbnAdd");
    // No loading by hand here: a payment added through the list's own button brings the grid and
    // the panel up to date.
    EXPECT_EQ(vexotest::GridRows(list, "DBGridEh1")->RecordCount(), 1);
    text = HintText(list.get());
    EXPECT_TRUE(text.contains(QStringLiteral("转帐"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("￥480.00")));
    EXPECT_EQ(info->findChild<QWidget *>(QStringLiteral("PanelHint")), panel.data());
    Grab(list.get(), QStringLiteral("cashback_payments_docked"), QSize(1040, 720));

    // Destroying the list must also free the docked panel and the hidden window it came from,
    // which brings the count back to where it began.
    list.reset();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(HintWindows(), before);
}

VEXO_HOTEL_DB_SUITE(CheckOutRecords);
