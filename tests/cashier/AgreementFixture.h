/*
 * Gives each test a seeded database, a scripted prompt and a clean set of window links. SetUp
 * builds on CashierStayTest, installs the prompt, then replaces the global HotelWindowLinks;
 * TearDown undoes this in reverse before the base cleans up. In between, the Add helpers write
 * rows with bound parameters, and those for applications return the new Id, which Stored, State
 * and TwoAuditorsAtOnce take to read or audit the row. The null or set state of prompts tells
 * TearDown whether SetUp got past the base.
 */
#pragma once
// The fixture of the member, rebate, salesman and commission window tests: the cashier's stay fixture plus
// members, settled stays that earn points, member teams in house and checked out, rebate and commission
// applications written straight into their tables, a prompt that answers and records, and grabbing a
// window to PNG (under $VEXO_GRAB_DIR when that folder is named).
#include "core/Uqvprompt.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "tests/cashier/CashierStayFixture.h"
#include "tests/hotel/SecondDesk.h"
#include "tests/support/PromptScope.h"

#include <QAbstractButton>
#include <QLabel>
#include <deque>
#include <vector>

// Stands in for the message boxes, so that no test waits for a click. Questions, notices and
// errors are kept in separate lists in the order they came, which lets a test check that a refusal
// was not shown as an error, for instance.
class MemberPrompt : public TqvPrompt {
public:
    bool Ask(const QString &text, const QString &, TqvMsgButtons, TqvMsgIcon) override
    {
        questions.push_back(text);
        // With no answer queued the reply is Yes. After answers = {false}, the first question gets
        // No and the next one Yes.
        if (answers.empty())
            return true;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void Tell(const QString &text, const QString &, TqvMsgIcon) override { told.push_back(text); }
    void ShowError(const QString &text) override { errors.push_back(text); }
    QString LastTold() const { return told.empty() ? QString() : told.back(); }
    QString LastError() const { return errors.empty() ? QString() : errors.back(); }

    std::deque<bool> answers;
    std::vector<QString> questions;
    std::vector<QString> told;
    std::vector<QString> errors;
};

class AgreementTest : public CashierStayTest {
protected:
    void SetUp() override
    {
        CashierStayTest::SetUp();
        // A skip or failure inside the base's SetUp only returns from that function, so it has to
        // be checked here. GoogleTest still calls TearDown afterwards.
        if (IsSkipped() || HasFailure())
            return;
        prompts = std::make_unique<TPromptScope<MemberPrompt>>();
        savedLinks = HotelWindowLinks();
        HotelWindowLinks() = THotelWindowLinks();
        OfferNoFrontDeskPanels();
    }
    void TearDown() override
    {
        if (prompts)
            HotelWindowLinks() = savedLinks;
        prompts.reset();
        CashierStayTest::TearDown();
    }
    // Usable only once SetUp has run through, as prompts is null until then.
    MemberPrompt &Prompt() { return *prompts->prompt; }

    void AddCustomer(const QString &code, const QString &name, const QString &salesMan = QStringLiteral("李销售"))
    {
        // The one parameter n fills both JDDX and jzDanWei, so the customer's name and its unit
        // are the same text.
        TqvSqlParams p;
        p.Add("c", code, ftString).Add("n", name, ftString).Add("s", salesMan, ftString);
        Exec("insert into AgreementCustomer (AgreementCode, JDDX, SalesMan, lxRen, lxPhone, jzDanWei, Address) values "
             "(:c, :n, :s, '赵经理', '0571-88886666', :n, '杭州市西湖区文三路 100 号')",
             p);
    }
    void AddPrice(const QString &code, const QString &level, double price)
    {
        TqvSqlParams p;
        p.Add("c", code, ftString).Add("l", level, ftString).Add("f", price, ftCurrency);
        Exec("insert into AgreementRoomPrice (AgreementCode, RoomLevel, FangJia) values (:c, :l, :f)", p);
    }
    // A checked-out stay of the member with its settled amount (the points it earns).
    void AddSettled(int djlsh, const QString &code, double money, int teamId = 0)
    {
        // The stay is inserted first and then given its member code and amount by an update that
        // goes by djlsh, so each settled stay needs a djlsh of its own.
        StayRow row;
        row.djlsh = djlsh;
        row.room = QStringLiteral("8101");
        row.teamId = teamId;
        row.jddx = QStringLiteral("会员");
        InsertStay(row, QStringLiteral("LvKeJieZhangJiLu"));
        TqvSqlParams p;
        p.Add("c", code, ftString).Add("m", money, ftCurrency).Add("d", djlsh, ftInteger);
        Exec("update LvKeJieZhangJiLu set AgreementCode = :c, jzMoney = :m where djlsh = :d", p);
    }
    void AddMemberTeam(int teamId, const QString &name, const QString &code,
                       const QString &table = QStringLiteral("TuanDuiHuiYiDengJi"))
    {
        // The table name is put into the statement text because a bound parameter can stand only
        // for a value. Insert and update must name the same table, or the code would land on no
        // row.
        InsertTeam(teamId, name, table);
        TqvSqlParams p;
        p.Add("c", code, ftString).Add("t", teamId, ftInteger);
        Exec(QStringLiteral("update %1 set AgreementCode = :c where Tuandui_id = :t").arg(table), p);
    }
    // An application written straight into AgreeReward; its Id.
    int AddReward(const QString &code, int teamId, int points, double amount, int state, int style = 1,
                  const QString &jddx = QStringLiteral("华东科技年会"),
                  const QDateTime &at = QDateTime::currentDateTime().addSecs(-3600))
    {
        TqvSqlParams p;
        p.Add("c", code, ftString).Add("t", teamId, ftInteger).Add("p", points, ftInteger);
        p.Add("a", amount, ftCurrency).Add("s", state, ftInteger).Add("y", style, ftInteger);
        // The time is cut to the whole minute, so 14:25:37 is stored as 14:25:00. The default lies
        // an hour back, which shortly after midnight is the previous day.
        p.Add("j", jddx, ftString)
            .Add("d", QDateTime(at.date(), QTime(at.time().hour(), at.time().minute())), ftDateTime);
        Exec("insert into AgreeReward (djlsh, RoomNum, Tuandui_id, JDDX, AgreementCode, ReturnPoints, AgreeReward, "
             "djTime, djYuan, AuditState, RewardStyle, Auditer, strMemo) values (0, '', :t, :j, :c, :p, :a, :d, "
             "'前台一', :s, :y, '', '年会返点')",
             p);
        // Gives the row just inserted as long as Ids grow and nothing else inserts into the table
        // in between.
        return Int("select max(Id) from AgreeReward");
    }
    int AddClaim(int djlsh, const QString &room, int teamId, const QString &rewarder, double amount, int state,
                 const QString &jddx = QStringLiteral("王小明"))
    {
        TqvSqlParams p;
        p.Add("d", djlsh, ftInteger).Add("r", room, ftString).Add("t", teamId, ftInteger);
        p.Add("w", rewarder, ftString).Add("a", amount, ftCurrency).Add("s", state, ftInteger);
        p.Add("j", jddx, ftString).Add("at", QDateTime::currentDateTime().addSecs(-3600), ftDateTime);
        Exec("insert into RewardJiLu (djlsh, RoomNum, Tuandui_id, JDDX, Rewarder, Reward, djTime, djYuan, "
             "RewardState, Auditer, strMemo) values (:d, :r, :t, :j, :w, :a, :at, '前台一', :s, '', '')",
             p);
        return Int("select max(Id) from RewardJiLu");
    }
    void AddSalesMan(const QString &name, const QString &department = QStringLiteral("销售部"))
    {
        TqvSqlParams p;
        p.Add("n", name, ftString).Add("d", department, ftString);
        Exec("insert into SalesMember (SalesMan, Department, strMemo) values (:n, :d, '')", p);
    }
    // Application `id` of the table as stored (TAgreeReward of AgreeReward, TRewardJiLu of RewardJiLu).
    template <class Record> Record Stored(const char *table, int id)
    {
        // Record can't be deduced from the arguments, so the caller names it, and it has to be the
        // type that fits the table's columns.
        TADOQuery q(dmConnect->ADOConnection.get());
        q.SQL.SetText(QStringLiteral("select * from %1 where Id = :Id").arg(QLatin1String(table)));
        q.Parameters.ParamByName(QStringLiteral("Id"))->Value = id;
        q.Open();
        Record r;
        r.LoadFromDataSet(&q);
        return r;
    }
    // Two auditors audit application `id` at once from the row as stored: the first ("审核一") to state 2 in
    // a transaction held open, the second ("审核二") to state 1. Expects the second to wait for the first;
    // returns its failure text.
    template <class Record>
    QString TwoAuditorsAtOnce(const char *table, int id, int Record::*state,
                              void (*audit)(int, const Record &, const Record &))
    {
        // Both audits start from this same copy, as two clerks would who opened the application
        // before either decided. The state field is passed as a member pointer because its name
        // differs between the record types, while Auditer and AuditTime must exist in both.
        const Record loaded = Stored<Record>(table, id);
        Record approve = loaded, reject = loaded;
        approve.*state = 2;
        approve.Auditer = QStringLiteral("审核一");
        approve.AuditTime = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
        reject.*state = 1;
        reject.Auditer = QStringLiteral("审核二");
        reject.AuditTime = QDateTime(QDate(2024, 5, 2), QTime(9, 1));
        TSecondDesk auditor;
        QvTransaction([&] {
            audit(id, loaded, approve);
            auditor.Start([&] { audit(id, loaded, reject); });
            // Checked while the transaction is still open, since its end lets the second auditor
            // go on.
            EXPECT_TRUE(auditor.SeenWaiting()) << "the second auditor did not wait for the first";
        });
        // Must stay outside the transaction: waiting for the second auditor inside it would wait
        // on a lock that the same block still holds.
        return auditor.Finish();
    }
    int State(const char *table, const char *column, int id)
    {
        TqvSqlParams p;
        p.Add("i", id, ftInteger);
        return Int(QStringLiteral("select %1 from %2 where Id = :i").arg(QLatin1String(column), QLatin1String(table)),
                   p);
    }

    template <class T = QAbstractButton> static T *Child(QWidget *w, const char *name)
    {
        // EXPECT and not ASSERT, since ASSERT can't be used in a function that returns a value. A
        // missing control is therefore reported and returned as null, which callers have to check,
        // as LabelText does.
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static QString LabelText(QWidget *w, const char *name)
    {
        auto *l = Child<QLabel>(w, name);
        return l ? l->text() : QString();
    }

    std::unique_ptr<TPromptScope<MemberPrompt>> prompts;
    THotelWindowLinks savedLinks;
};
