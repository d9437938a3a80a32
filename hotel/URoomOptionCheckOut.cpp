// Check-out of a stay, the recomputation of a checked-out stay and the phone lock after check-out.
#include "hotel/URoomOption.h"

#include "core/UdmConnect.h"
#include "core/UqvJfThreadControl.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UStayEdit.h"
#include "hotel/UStaySchema.h"
#include "hotel/UqvJzPolicy.h"
#include "rating/UHuaDanStore.h"
#include "rating/UPhoneUser.h"
#include "rating/URatingSchema.h"

#include <QSet>
#include <QStringList>

using namespace hotelstay;

namespace {

std::function<bool(int, const QString &)> &DialRightSetter()
{
    static std::function<bool(int, const QString &)> setter;
    return setter;
}

} // namespace

namespace {

// What a check-out writes of its own over the stay as it was settled: the check-out's clerk and style, and for a
// team's room the team's reception object, customer and paying details (AssignTeam).
const QSet<QString> &SetAtCheckOut(bool teamRoom)
{
    static const QSet<QString> single = {QStringLiteral("jzstyle"), QStringLiteral("jzyuan")};
    static const QSet<QString> team =
        single + QSet<QString>{QStringLiteral("agreementcode"), QStringLiteral("salesman"),  QStringLiteral("ydnumber"),
                               QStringLiteral("jddx"),          QStringLiteral("leavedate"), QStringLiteral("jzdanwei"),
                               QStringLiteral("fromwhere"),     QStringLiteral("towhere")};
    return teamRoom ? team : single;
}

} // namespace

void TRoomOption::CheckRegistrationAsSettled() const
{
    TRoomOption stored;
    stored.LoadByDjlsh(djlsh, QStringLiteral("RuZhuDengJi"));
    for (const QString &column : ChangedRegistrationColumns(stored, *this))
        if (!SetAtCheckOut(Tuandui_id > 0).contains(column.toLower()))
            throw ESettledBillMoved(
                QStringLiteral("%1 房间的旅客登记信息在结算后有变动，请重新结算费用。").arg(RoomNum.trimmed()));
}

void TRoomOption::CheckSettledRegistration() const
{
    if (!TakeInHouseStay(djlsh, RoomNum.trimmed()))
        return; // gone or moved: MoveToCheckedOut refuses it
    CheckRegistrationAsSettled();
}

void TRoomOption::MoveToCheckedOut(const QString &insertSql, int roomState)
{
    // The stay as settled is the stay as stored (another desk may have edited its registration, its check-in
    // time say, since the bill was settled: the record would write over it).
    CheckSettledRegistration();
    // The stay leaves the in-house table first, and only when exactly its one row goes: a second desk
    // checking out the same stay (or a stay moved to another room meanwhile) is refused before anything
    // else is written.
    TqvSqlParams key;
    key.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    key.Add(QStringLiteral("RoomNum"), RoomNum.trimmed(), ftString);
    const int rows =
        ExecSqlRows(QStringLiteral(" delete from RuZhuDengJi where djlsh = :djlsh and RoomNum = :RoomNum "), key);
    if (rows != 1)
        throw Exception(QStringLiteral("%1 房间已经不在入住房间中。").arg(RoomNum.trimmed()));
    TqvSqlParams p;
    SetSqlParams(p);
    // When the bill closed: written once it has read the calls (StampCheckOutClosed).
    p.Add(QLatin1String(stayschema::kCheckOutWritten), QVariant(), ftDateTime);
    g_SqlFunc->ExecSql(insertSql, p);
    SetRoomState(RoomNum, roomState);
}

void TRoomOption::CheckOut()
{
    try {
        const QString insertSql = GetCheckOutInsertSql();
        const int stateAfter = GetFangTaiAfterJieZhang();
        QvTransaction([&] {
            MoveToCheckedOut(insertSql, stateAfter);
            LockCallsForBill(nullptr);
            const QDateTime closed = BillClosingMoment();
            CheckSettledFigures(PostCheckOutCalls(closed));
            StampCheckOutClosed(djlsh, closed);
        });
    } catch (const ESettledBillMoved &) {
        throw;
    } catch (const Exception &e) {
        throw Exception(e.Message() + QStringLiteral("\r\n\r\n请稍后再试一次。"));
    }
}

TCallsFigure TRoomOption::PostCheckOutCalls(const QDateTime &closed) const
{
    return PostBillCalls({djlsh, 0}, RoomNum, djTime, StayTimeEnd(jzTime, Settled.Typed, closed), closed,
                         Settled.At.isValid() ? Settled.At : closed);
}

void TRoomOption::CheckSettledFigures(const TCallsFigure &posted) const
{
    // What the stay's rows and the bill's calls hold now (the consumption and deposits of other desks and
    // the calls stored since the bill was settled included), rounded as the charge computation rounds them.
    TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    auto R = [&policy](double value) { return policy.RoundMoney(value); };
    TRoomOption now = *this;
    const double hf = R(now.CalcRoomChangeFees());
    TqvSqlParams key;
    key.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    const TBillItem consumption = {
        g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from QiTaShouFei where djlsh = :djlsh "), key),
        R(CalcStayQtFei(djlsh))};
    // A team stay's deposits are the team's (its figure is 0).
    const TBillItem deposits = {
        Tuandui_id != 0
            ? 0
            : g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from YaJinJiLu where djlsh = :djlsh "), key),
        R(now.CalcDeposit())};
    const TBillItem calls = {posted.Count, R(posted.Money)};
    // Each item against the record's figure and, where this desk settled the bill, against what it counted then.
    QStringList moved;
    const auto item = [&moved](const QString &what, const QString &unit, double figure, int settledCount,
                               double settledMoney, const TBillItem &now) {
        const bool known = settledCount >= 0;
        if (MoneyMoved(figure, now.money) ||
            (known && (settledCount != now.count || MoneyMoved(settledMoney, now.money))))
            moved << MovedItemLine(what, unit, known ? TBillItem{settledCount, settledMoney} : TBillItem{-1, figure},
                                   now);
    };
    item(QStringLiteral("话单"), QStringLiteral("条"), dhFei, Settled.Calls, Settled.Phone, calls);
    item(QStringLiteral("消费"), QStringLiteral("笔"), qtFei, Settled.Consumption, Settled.ConsumptionMoney,
         consumption);
    item(QStringLiteral("押金"), QStringLiteral("笔"), YaJin, Settled.Deposits, Settled.DepositMoney, deposits);
    if (hfCiShu != now.hfCiShu || MoneyMoved(hfFei, hf))
        moved << MovedItemLine(QStringLiteral("换房"), QStringLiteral("次"), {hfCiShu, hfFei}, {now.hfCiShu, hf});
    if (moved.isEmpty() &&
        (MoneyMoved(jzMoney, R(zsFei + hfFei + dhFei + qtFei)) || MoneyMoved(YingBu, R(jzMoney - YaJin))))
        moved << QStringLiteral("结帐金额：%1，应补 %2，与各项费用不符。").arg(YuanText(jzMoney), YuanText(YingBu));
    if (!moved.isEmpty())
        throw ESettledBillMoved(QStringLiteral("%1 房间的消费、押金、换房或话单记录在结算后有变动，请重新结算费用。")
                                    .arg(RoomNum.trimmed()) +
                                QStringLiteral("\r\n\r\n") + moved.join(QStringLiteral("\r\n")));
}

void TRoomOption::CheckFiguresAsSettled() const
{
    // The calls the bill would take now, as its check-out would post them: those of its time up to the moment it
    // was settled at and those stamped after it.
    const QDateTime settled = Settled.At.isValid() ? Settled.At : PresentMoment();
    CheckSettledFigures(StayPhoneCalls(djlsh, RoomNum, djTime, StayTimeEnd(jzTime, Settled.Typed, settled), settled));
}

void TRoomOption::RecalcCheckOutRecord(int number)
{
    QDateTime written; // when the check-out was written: the row keeps it
    {
        const auto q = NewQuery();
        q->SQL.SetText(QStringLiteral(" select * from LvKeJieZhangJiLu where djlsh = :djlsh "));
        q->Parameters.ParamByName(QStringLiteral("djlsh"))->Value = number;
        q->Open();
        if (q->IsEmpty())
            throw Exception(QStringLiteral("流水号 %1  的旅客结帐记录不存在。").arg(number));
        LoadFromDataSet(q.get());
        if (TField *f = Opt(q.get(), stayschema::kCheckOutWritten))
            written = ReadDateTime(f);
    }
    // The totals are rounded as the bill's are. What was settled at check-out stays as it was: zsFei, dhFei,
    // LeftYaJin (the deposit left over or paid back then) and the check-out day's fields keep their stored
    // values; a make-up charge shows in YingBu.
    TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    policy.Load();
    auto R = [&policy](double value) { return policy.RoundMoney(value); };
    hfFei = R(CalcRoomChangeFees());
    qtFei = R(CalcStayQtFei(djlsh));
    jzMoney = R(zsFei + dhFei + hfFei + qtFei);
    YaJin = R(CalcDeposit());
    YingBu = R(jzMoney - YaJin);
    TqvSqlParams p;
    SetSqlParams(p);
    p.Add(QLatin1String(stayschema::kCheckOutWritten), DateOrNull(written), ftDateTime);
    g_SqlFunc->ExecSql(
        dmConnect->BuildUpdateSql(QStringLiteral("LvKeJieZhangJiLu")) + QStringLiteral(" where djlsh = :djlsh "), p);
}

// --- phone lock after check-out ------------------------------------------------------------------------------

bool PhoneCmdQueueServed()
{
    // The exchange's commands are sent by the call-record threads of the capture side.
    return JfThreadsRunning();
}

void SetRoomDialRightSetter(std::function<bool(int, const QString &)> setter)
{
    DialRightSetter() = std::move(setter);
}

bool SetRoomPhoneDialRight(int dialRight, const QString &roomNum)
{
    return DialRightSetter() && DialRightSetter()(dialRight, roomNum.trimmed());
}

bool SaveStayPhoneSettings(int djlsh, int dialRight, bool yaJinControl)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("DialRight"), dialRight, ftInteger);
    p.Add(QStringLiteral("bYaJinControl"), yaJinControl, ftBoolean);
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    return ExecSqlRows(QStringLiteral(" update RuZhuDengJi set DialRight = :DialRight , bYaJinControl = :bYaJinControl "
                                      " where djlsh = :djlsh "),
                       p) == 1;
}

bool ApplyRoomPhoneRights(const QString &roomNum)
{
    const bool commands = g_App && (g_App->HasRunOpt(roCallBilling) || g_App->HasRunOpt(roComComponent));
    const bool billingBox = g_App && g_App->HasRunOpt(roBillingBox);
    if (!commands && !billingBox)
        return false;
    if (!commands)
        return DialRightSetter() && DialRightSetter()(3, roomNum);
    auto q = NewQuery();
    q->FetchBlockSize = 0;
    q->SQL.SetText(QStringLiteral(" select * from JiXiangPeiZhi where UserName = :UserName "));
    q->Parameters.ParamByName(QStringLiteral("UserName"))->Value = roomNum;
    q->Open();
    bool locked = true;
    const bool served = PhoneCmdQueueServed();
    TPhoneUser user;
    for (q->First(); !q->Eof(); q->Next()) {
        user.LoadFromDataSet(q.get());
        try {
            const QString command = BuildPhoneServiceCmd(user, user.CmdFormat().CmdOpt.cmdLockPhoneFormat);
            if (command.isEmpty() || !served)
                locked = false;
        } catch (const EPhoneCmdRefused &) {
            locked = false;
        }
    }
    q->Close();
    return locked;
}

namespace {

// Whether any extension's phone user is the room.
bool RoomHasPhones(const QString &roomNum)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("UserName"), roomNum, ftString);
    return g_SqlFunc->QueryInt(QStringLiteral(" select count(*) from %1 where UserName = :UserName ")
                                   .arg(QLatin1String(ratingschema::kPhoneUsers)),
                               p) > 0;
}

} // namespace

QStringList ApplyPhoneRightsAfterCheckOut(const TqvStrItems<TRoomOption> &rooms)
{
    const bool billingBox = g_App && g_App->HasRunOpt(roBillingBox);
    if (billingBox)
        StopJfThreads();
    QStringList notLocked;
    {
        TqvWaitCursor wait;
        try {
            for (int i = 0; i < rooms.Count(); ++i) {
                const QString room = rooms.GetItem(i)->RoomNum.trimmed();
                // A room without extensions has no phone to lock, whatever the edition.
                if (!ApplyRoomPhoneRights(room) && RoomHasPhones(room))
                    notLocked << room;
            }
        } catch (...) {
            if (billingBox)
                StartJfThreads();
            throw;
        }
    }
    if (billingBox)
        StartJfThreads();
    return notLocked;
}
