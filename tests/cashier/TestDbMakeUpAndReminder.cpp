// Make-up charges of a checked-out stay (and their refusal once the check-out is undone), and the in-house
// reminder list with seeded consumption and deposits.
#include "cashier/forms/UfrmBuZhang.h"
#include "cashier/forms/UfrmJddxXiaoFeiInfo.h"
#include "core/Uqvmessages.h"
#include "hotel/UInHouseDataSets.h"
#include "hotel/USQLOption.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UParameters.h"
#include "tests/cashier/CashierDbFixture.h"
#include "tests/support/ModalSteps.h"
#include "tests/support/WindowControls.h"
#include "ui/UDBGridEh.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>

// Drives the cashier's make-up window, its entry dialog, the money input check and the query
// option object, then the in-house reminder list, against a seeded hotel database. Each test seeds
// rooms, stays and money rows, opens a real window, clicks its buttons and compares grid rows with
// what the tables hold. The make-up tests need a stay that has already been settled, so the
// fixture first takes one through the whole check-out. The reminder tests leave their stays in
// house and also watch the registration desk's shared query, which the list must not disturb.
class MakeUpCharges : public CashierDbTest {
protected:
    // Seeds the room and an in-house stay, reloads the stay from RuZhuDengJi, prices it up to
    // 11:00 on 2 March and checks it out. The result is loaded afresh from LvKeJieZhangJiLu by
    // djlsh, so callers get what was stored, not the object that did the check-out.
    TRoomOption CheckedOut(const QString &room, int djlsh)
    {
        InsertRoom(room);
        StayRow s;
        s.djlsh = djlsh;
        s.room = room;
        InsertStay(s);
        TRoomOption stay;
        EXPECT_TRUE(stay.LoadByRoomNum(room, "RuZhuDengJi"));
        stay.CalcCharges(true, At("2024-03-02 11:00:00"));
        stay.jzYuan = QStringLiteral("收银员");
        stay.jzStyle = QStringLiteral("现金");
        // Settling an hour before the server's clock leaves the check-out in the past for
        // everything the test does afterwards.
        stay.jzTime = dmConnect->GetServerTime().addSecs(-3600);
        stay.CheckOut();
        TRoomOption record;
        record.LoadByDjlsh(djlsh, "LvKeJieZhangJiLu");
        return record;
    }
};

TEST_P(MakeUpCharges, AChargeAfterCheckOutAndItsRefusalAfterAnUndo)
{
    SetPolicy(0, 5);
    TRoomOption stay = CheckedOut("101", 31);
    InsertConsumption(31, 10.0, At("2024-03-01 20:00:00")); // entered while in house: not listed
    // The 10.0 row was inserted after the check-out, so the stored YingBu read here does not
    // include it. The recalculation further down picks up both charges, which is why the amount
    // owed must grow by 10.0 + 12.5 = 22.5 and not by 12.5 alone.
    const double owedBefore = Money("select YingBu from LvKeJieZhangJiLu where djlsh = :d", 31);

    TfrmBuZhang f(nullptr, stay);
    // Stands in for the entry dialog: it fills the item and returns true as if the clerk had
    // confirmed, so no modal window opens. The total is set by hand here; the dialog's own
    // multiplication is tested separately below.
    f.EnterCharge = [](QWidget *, TQiTaShouFei &item) {
        item.xfMingCheng = QStringLiteral("洗衣");
        item.UnitCount = 2;
        item.UnitPrice = 6.25;
        item.xfMoney = 12.5;
        return true;
    };
    EXPECT_EQ(vexotest::Find<QTabBar>(f, "TabControlLvKeInfo")->tabText(0), QStringLiteral("旅客消费信息"));
    Click(&f, "tbnNew");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    // The seeded consumption and the make-up charge are both in the table, though the grid shows
    // just one of them.
    EXPECT_EQ(Count("select count(*) from QiTaShouFei where djlsh = 31"), 2);
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhBuZhang")->RecordCount(), 1); // only the make-up charge
    EXPECT_EQ(vexotest::GridRows(f, "DBGridEhBuZhang")->FieldByName("xfMingCheng")->AsString(), QStringLiteral("洗衣"));
    EXPECT_TRUE(vexotest::GridRows(f, "DBGridEhBuZhang")->FieldByName("BChongZhang")->AsBoolean());
    // The click alone already brings qtFei up to date: 10.0 + 12.5 = 22.5. YingBu is compared only
    // after RecalcAfterMakeUp.
    EXPECT_DOUBLE_EQ(Money("select qtFei from LvKeJieZhangJiLu where djlsh = :d", 31), 22.5);
    Grab(&f, QStringLiteral("makeup"));

    // Closing the window recomputes the record: the charge is owed.
    TJieZhangLogic().RecalcAfterMakeUp(stay);
    EXPECT_NEAR(Money("select YingBu from LvKeJieZhangJiLu where djlsh = :d", 31), owedBefore + 22.5, 1e-9);

    // The check-out is undone: a further make-up charge is refused and nothing is written.
    TRoomOption record;
    // The undo goes through a second object, so the open window is not told of it and has to
    // discover at the next click that its record is gone.
    record.LoadByDjlsh(31, "LvKeJieZhangJiLu");
    record.UndoCheckOut();
    Click(&f, "tbnNew");
    ASSERT_EQ(Prompt().errors.size(), 1u);
    EXPECT_TRUE(Prompt().errors[0].contains(QStringLiteral("结帐记录不存在"))) << Prompt().errors[0].toStdString();
    EXPECT_EQ(Count("select count(*) from QiTaShouFei where djlsh = 31"), 2);
}

TEST_P(MakeUpCharges, TypedAmountsAreChecked)
{
    SetPolicy(0);
    double v = -1;
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // The cases sit on the edges of the rule: two decimals at most, 10000000 still accepted but
    // 10000000.01 not, negative amounts allowed, and blanks around the number ignored.
    for (const Case &c : {Case{"", false, 0}, Case{"abc", false, 0}, Case{"1.234", false, 0},
                          Case{"10000000.01", false, 0}, Case{"12.5", true, 12.5}, Case{"-20", true, -20},
                          Case{"10000000", true, 10000000}, Case{" 3.10 ", true, 3.1}}) {
        // An empty answer means the text was accepted and v holds the amount; otherwise the answer
        // is the refusal text, and v is not looked at.
        const QString refusal = CheckMoneyInput(QString::fromLatin1(c.text), v);
        EXPECT_EQ(refusal.isEmpty(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    SetPolicy(2); // whole yuan
    EXPECT_FALSE(CheckMoneyInput(QStringLiteral("5.5"), v).isEmpty());
    // Still under the whole-yuan policy, yet two decimals are printed: the setting restricts what
    // may be typed, not this format. The minus goes before the currency sign, and 1234567.891 is
    // rounded to .89.
    EXPECT_EQ(FormatYuan(-20), QStringLiteral("-￥20.00"));
    EXPECT_EQ(FormatYuan(1234567.891), QStringLiteral("￥1,234,567.89"));
}

TEST_P(MakeUpCharges, TheEntryDialogRefusesBadAmountsAndKeepsTheInput)
{
    SetPolicy(0);
    TQiTaShouFei item;
    std::vector<QString> balloons;
    // Registered before EnterMakeUpCharge, because that call returns only once the dialog has
    // closed; these steps run while it is open.
    vexotest::OnNextModal([&](QWidget *) {
        QDialog *d = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("frmAddBuZhang"))
                d = qobject_cast<QDialog *>(w);
        ASSERT_NE(d, nullptr);
        auto *name = d->findChild<QLineEdit *>("EditXfMingCheng");
        auto *price = d->findChild<QLineEdit *>("EditUnitPrice");
        auto *ok = d->findChild<QDialogButtonBox *>("buttons")->button(QDialogButtonBox::Ok);
        name->setText(QStringLiteral("洗衣"));
        // Four different reasons to refuse: nothing typed, no number, three decimals, and more
        // than 10000000.
        for (const char *bad : {"", "abc", "1.234", "20000000"}) {
            // Cleared each round, so the balloon collected after the click belongs to this input
            // and is not left from the one before.
            ClearBalloon();
            price->setText(QString::fromLatin1(bad));
            ok->click();
            balloons.push_back(Balloon());
            EXPECT_TRUE(d->isVisible()) << bad;
            EXPECT_EQ(price->text(), QString::fromLatin1(bad)); // the input is kept
        }
        // The same dialog must still accept a good amount after four refusals.
        price->setText(QStringLiteral("6.25"));
        d->findChild<QSpinBox *>("EditUnitCount")->setValue(2);
        Grab(d, QStringLiteral("makeup_entry"), QSize());
        ok->click();
    });
    ASSERT_TRUE(EnterMakeUpCharge(nullptr, item));
    ASSERT_EQ(balloons.size(), 4u);
    for (const QString &b : balloons)
        EXPECT_FALSE(b.isEmpty());
    EXPECT_EQ(item.xfMingCheng, QStringLiteral("洗衣"));
    // The total was never typed: the dialog derives it from the price and the count, 6.25 * 2 =
    // 12.5.
    EXPECT_DOUBLE_EQ(item.xfMoney, 12.5);
    EXPECT_EQ(item.UnitCount, 2);
}

TEST_P(MakeUpCharges, QueryOptionCopiesAreIndependent)
{
    TSQLOption a;
    a.SQL = QStringLiteral(
        "select * from LvKeJieZhangJiLu jz where jz.jzTime between :time1 and :time2 and jz.RoomNum = :r");
    a.Condition = QStringLiteral(" jz.jzTime between :time1 and :time2");
    a.Params().Add(QStringLiteral("r"), QStringLiteral("101"), ftString);
    a.SetPeriod(QDate(2024, 3, 1), QDate(2024, 3, 2));
    a.ConditionText = QStringLiteral("结帐日期为 2024-03-01");
    TSQLOption b(a);
    // Changing the copy's value must leave the source at 101, so the copy needs parameters of its
    // own rather than a shared set.
    b.Params().Params()->ParamByName(QStringLiteral("r"))->Value = QStringLiteral("102");
    b.ConditionText.clear();
    EXPECT_EQ(a.Params().Params()->ParamByName(QStringLiteral("r"))->Value.toString(), QStringLiteral("101"));
    EXPECT_EQ(a.ConditionText, QStringLiteral("结帐日期为 2024-03-01"));
    // The period runs to the last second of its final day, so a stay settled on the afternoon of 2
    // March still falls within it.
    EXPECT_EQ(a.ToTime, QDateTime(QDate(2024, 3, 2), QTime(23, 59, 59)));
    // Self-assignment must not clear the object: the statement, period and values of a are used
    // for the query below.
    a = a;
    EXPECT_EQ(a.SQL, b.SQL);

    // A receiver binds the period and the named values: a typed room never enters the statement text.
    SetPolicy();
    InsertRoom("101");
    StayRow s;
    s.djlsh = 5;
    InsertStay(s, "LvKeJieZhangJiLu");
    // No where clause is needed with a single record in the table; the time is placed inside the
    // period set above.
    Exec("update LvKeJieZhangJiLu set jzTime = '2024-03-01 12:00:00'");
    TADOQuery q(dmConnect->ADOConnection.get());
    q.SQL.SetText(a.SQL);
    // Spliced into the statement, this text would make the condition true for every row and find
    // the record. Bound as a value, it is compared as one odd room number and finds none.
    a.Params().Params()->ParamByName(QStringLiteral("r"))->Value = QStringLiteral("101' or '1'='1");
    a.BindTo(&q.Parameters);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 0);
    q.Close();
    // The same statement and period with a plain room number finds the record, which shows that
    // the zero above came from the value and not from the dates.
    a.Params().Params()->ParamByName(QStringLiteral("r"))->Value = QStringLiteral("101");
    a.BindTo(&q.Parameters);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
}

class ReminderList : public CashierDbTest {};

TEST_P(ReminderList, ShowsSeededConsumptionAndDepositsAndMarksLowDeposits)
{
    SetPolicy();
    InsertRoom("101");
    InsertRoom("102");
    InsertRoom("201");
    StayRow a;
    a.djlsh = 41;
    // Counted back from now, so the stay is one day old whenever the test runs and a day's room
    // charge is due.
    a.djTime = QDateTime::currentDateTime().addDays(-1);
    InsertStay(a);
    // Copies of the first stay keep its check-in time, so the guests differ only in the fields set
    // below.
    StayRow b = a;
    b.djlsh = 42;
    b.room = QStringLiteral("102");
    b.guest = QStringLiteral("王五");
    InsertStay(b);
    InsertTeam(9, QStringLiteral("培训班"));
    StayRow t = a;
    t.djlsh = 43;
    t.room = QStringLiteral("201");
    t.teamId = 9;
    t.jddx = QStringLiteral("培训班");
    InsertStay(t);
    InsertConsumption(41, 88.0, QDateTime::currentDateTime());
    InsertDeposit(41, 1000.0);
    InsertDeposit(42, 50.0);

    TfrmJddxXiaoFeiInfo *f = ShowFrmJddxXiaoFeiInfo(nullptr, false);
    ASSERT_NE(f, nullptr);
    vexotest::Click(f, "BtnReFresh");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    TDataSet *master = vexotest::GridRows(f, "DBGridEhJDDXMaster");
    // Three stays make two rows: the two single guests share the 散客 row, and the team has its own.
    ASSERT_EQ(master->RecordCount(), 2);
    master->First();
    EXPECT_EQ(master->FieldByName("JDDX")->AsString(), QStringLiteral("散客"));
    EXPECT_EQ(master->FieldByName("RoomCnt")->AsInteger(), 2);
    // The row sums its guests: deposits 1000 + 50 = 1050, and consumption 88 from stay 41 alone.
    EXPECT_DOUBLE_EQ(master->FieldByName("YaJin")->AsFloat(), 1050.0);
    EXPECT_DOUBLE_EQ(master->FieldByName("qtFei")->AsFloat(), 88.0);

    TDataSet *rooms = vexotest::GridRows(f, "DBGridEhRooms");
    // The room grid follows the current master row, so the team's room 201 is absent while 散客 is
    // selected.
    ASSERT_EQ(rooms->RecordCount(), 2);
    ASSERT_TRUE(rooms->Locate("djlsh", 41));
    EXPECT_DOUBLE_EQ(rooms->FieldByName("qtFei")->AsFloat(), 88.0);
    EXPECT_DOUBLE_EQ(rooms->FieldByName("YaJin")->AsFloat(), 1000.0);
    const double left41 = rooms->FieldByName("LeftYaJin")->AsFloat();
    ASSERT_TRUE(rooms->Locate("djlsh", 42));
    const double left42 = rooms->FieldByName("LeftYaJin")->AsFloat();
    EXPECT_GT(left41, 100.0);
    EXPECT_LT(left42, 0.0); // a day's room exceeds the deposit of 50
    // With the threshold 100 the second guest is red, the first not; team rooms never.
    vexotest::Find<QLineEdit>(f, "EditLeftYaJin")->setText(QStringLiteral("100"));
    EXPECT_TRUE(TJieZhangLogic::IsDepositLow(0, left42, f->Threshold()));
    EXPECT_FALSE(TJieZhangLogic::IsDepositLow(0, left41, f->Threshold()));
    // The limit itself counts as low: 0.0 against 0.0 is marked, 0.01 is not. The first argument
    // is the team id, and with 9 even -500 stays unmarked.
    EXPECT_TRUE(TJieZhangLogic::IsDepositLow(0, 0.0, 0.0));
    EXPECT_FALSE(TJieZhangLogic::IsDepositLow(0, 0.01, 0.0));
    EXPECT_FALSE(TJieZhangLogic::IsDepositLow(9, -500.0, 0.0));
    // A threshold that is no number counts as 0 and becomes "0" at the refresh.
    vexotest::Find<QLineEdit>(f, "EditLeftYaJin")->setText(QStringLiteral("abc"));
    EXPECT_EQ(f->Threshold(), 0.0);
    vexotest::Click(f, "BtnReFresh");
    EXPECT_EQ(vexotest::Find<QLineEdit>(f, "EditLeftYaJin")->text(), QStringLiteral("0"));
    Grab(f, QStringLiteral("reminder"));

    // WM_QV_LOCATESTAY finds the team's stay: the team row, then its room.
    TRoomOption team;
    // Only the stay number and the team id are filled in; the list needs no more to find the stay.
    team.djlsh = 43;
    team.Tuandui_id = 9;
    TqvMessageEvent locate(WM_QV_LOCATESTAY, 0, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(&team)));
    // sendEvent delivers before it returns, so the local stay is still alive when its address is
    // used and Result can be read at once.
    QCoreApplication::sendEvent(f, &locate);
    EXPECT_EQ(locate.Result, 1);
    EXPECT_EQ(master->FieldByName("Tuandui_id")->AsInteger(), 9);
    EXPECT_EQ(rooms->FieldByName("djlsh")->AsInteger(), 43);
    // The guest search carries the address as a pointer: the list finds the stay all the same.
    master->First();
    // The master was moved back to its first row, so ending on the team again is the work of this
    // message and not a leftover of the last one.
    TqvMessageEvent fromSearch(WM_QV_LOCATESTAY, 0, QVariant::fromValue<void *>(&team));
    QCoreApplication::sendEvent(f, &fromSearch);
    EXPECT_EQ(fromSearch.Result, 1);
    EXPECT_EQ(master->FieldByName("Tuandui_id")->AsInteger(), 9);
    EXPECT_EQ(rooms->FieldByName("djlsh")->AsInteger(), 43);
}

// The list embedded in the registration desk reads the rooms with a query of its own: the desk's in-house
// stays keep their statement, master, filter, rows and current row while the list is open and after it
// is gone.
TEST_P(ReminderList, LeavesTheDesksStaysAsTheyWere)
{
    SetPolicy();
    InsertRoom("101");
    InsertRoom("201");
    InsertRoom("202");
    StayRow single;
    single.djlsh = 41;
    single.djTime = QDateTime::currentDateTime().addDays(-1);
    InsertStay(single);
    InsertTeam(9, QStringLiteral("培训班"));
    StayRow team = single;
    team.teamId = 9;
    team.jddx = QStringLiteral("培训班");
    for (const auto &[djlsh, room] : {std::pair{43, "201"}, std::pair{44, "202"}}) {
        team.djlsh = djlsh;
        team.room = QLatin1String(room);
        InsertStay(team);
    }

    // The desk's team page: the in-house teams and the rooms of the current one, here narrowed by a filter.
    OpenInHouseTeams();
    OpenInHouseStays(TInHouseStays::TeamRooms, QStringLiteral("RoomNum"));
    TADOQuery *stays = dmtolq->tbzhusudengji.get();
    // Hides stay 43 and leaves 44, so the desk shows one room where the list must show two; a
    // query shared by both would be noticed.
    stays->SetFilter(QStringLiteral("djlsh > 43"));
    stays->SetFiltered(true);
    // Takes a snapshot of the desk's query as strings: open state, statement, master, filter and
    // filter switch, then the current stay and the visible rooms. A closed query ends after the
    // first five, as it has no fields to read.
    const auto deskStays = [stays] {
        QStringList seen{stays->Active() ? QStringLiteral("open") : QStringLiteral("closed"), stays->SQL.Text(),
                         stays->DataSource() == dmtolq->dstuanduihuiyidengji.get() ? QStringLiteral("team master")
                                                                                   : QStringLiteral("other master"),
                         stays->Filter(), stays->Filtered() ? QStringLiteral("filtered") : QStringLiteral("all")};
        if (!stays->Active())
            return seen;
        const int at = stays->FieldByName("djlsh")->AsInteger();
        seen << QStringLiteral("at %1").arg(at);
        for (stays->First(); !stays->Eof(); stays->Next())
            seen << stays->FieldByName("RoomNum")->AsString().trimmed();
        // Walking the rows moved the cursor; without this return the snapshot itself would change
        // the current row it is meant to compare.
        stays->Locate("djlsh", at);
        return seen;
    };
    const QStringList before = deskStays();
    // Skips the first four entries and checks the rest, so the later comparisons start from a
    // known state: filter on, standing at stay 44, room 202 the only one visible.
    ASSERT_EQ(before.mid(4), QStringList({"filtered", "at 44", "202"}));

    TfrmJddxXiaoFeiInfo *f = ShowFrmJddxXiaoFeiInfo(nullptr, false);
    ASSERT_NE(f, nullptr);
    vexotest::Click(f, "BtnReFresh");
    ASSERT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
    ASSERT_TRUE(vexotest::GridRows(f, "DBGridEhJDDXMaster")->Locate("Tuandui_id", 9));
    TDataSet *rooms = vexotest::GridRows(f, "DBGridEhRooms");
    ASSERT_TRUE(rooms->Active());
    EXPECT_EQ(rooms->RecordCount(), 2); // both rooms of the team, unfiltered
    EXPECT_EQ(vexotest::Find<TDBGridEh>(f, "DBGridEhRooms")->DataSource()->DataSet(), rooms);
    // Id 0 is the 散客 row; moving there must make the list's rooms follow, while the desk's query
    // stays on the team.
    vexotest::GridRows(f, "DBGridEhJDDXMaster")->Locate("Tuandui_id", 0);
    EXPECT_EQ(rooms->FieldByName("djlsh")->AsInteger(), 41);
    EXPECT_EQ(deskStays(), before);
    // A new threshold empties the list's rooms, not the desk's.
    vexotest::Find<QLineEdit>(f, "EditLeftYaJin")->setText(QString());
    // setText does not emit textEdited, which Qt keeps for the user's own typing, so the signal is
    // sent by hand to reach the list's handler.
    emit vexotest::Find<QLineEdit>(f, "EditLeftYaJin")->textEdited(QString());
    EXPECT_FALSE(rooms->Active());
    EXPECT_EQ(deskStays(), before);

    // Turns null by itself when the window is destroyed, so the loop can watch for the deletion
    // without touching a dead object.
    QPointer<TfrmJddxXiaoFeiInfo> gone(f);
    f->close();
    // processEvents alone may leave deferred deletions pending, so they are sent explicitly. The
    // 500 rounds are a bound: a window that is never deleted fails the assertion below instead of
    // hanging the test.
    for (int i = 0; i < 500 && gone; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ASSERT_TRUE(gone.isNull());
    EXPECT_EQ(deskStays(), before);
    EXPECT_TRUE(Prompt().errors.empty()) << Prompt().LastError().toStdString();
}

// TEST_P bodies run only for an instantiated suite, so a further fixture class needs a line of its
// own here.
VEXO_HOTEL_DB_SUITE(MakeUpCharges);
VEXO_HOTEL_DB_SUITE(ReminderList);
