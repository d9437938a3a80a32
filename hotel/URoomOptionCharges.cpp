// The charge computation of a stay: room charge by the check-out policy's day rules or the hourly rent,
// room-change fees, phone charges from the call tables, consumption, deposits, the amount to pay and the
// check-out day's shares; and the recomputation of every in-house stay.
#include "hotel/URoomOption.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UHotelProgress.h"
#include "hotel/UHuanFangJiLu.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/UYaJinOption.h"
#include "hotel/UqvJzPolicy.h"

using namespace hotelstay;

namespace {

constexpr int kLastSecondMs = (23 * 3600 + 59 * 60 + 59) * 1000; // 23:59:59
constexpr qint64 kDayMs = 24LL * 3600 * 1000;

// The whole-row update of RuZhuDengJi without its condition (built once per recomputation run).
QString StayUpdateHead()
{
    return dmConnect->BuildUpdateSql(QStringLiteral("RuZhuDengJi"));
}

} // namespace

double CalcStayQtFei(int number)
{
    return SumStayConsumption(number);
}

double TRoomOption::CalcTodayPhoneCharges(const QString &room, const QDateTime &checkOutTime, const QDateTime &present,
                                          bool typed)
{
    const QDateTime from = OrDayZero(djTime).date() == OrDayZero(checkOutTime).date() ? djTime : DayStart(checkOutTime);
    const QDateTime now = typed || present.isValid() ? present : PresentMoment();
    return SumStayPhoneCharges(djlsh, room, djTime, StayTimeEnd(checkOutTime, typed, now), from, now);
}

int TRoomOption::CountRoomChanges()
{
    TqvSqlParams p;
    p.Add(QStringLiteral("RegNumber"), djlsh, ftInteger);
    hfCiShu = g_SqlFunc->QueryInt(QStringLiteral(" select Count(RegNumber) as hfCiShu from HuanFangJiLu ") +
                                      QStringLiteral(" where RegNumber = :RegNumber "),
                                  p);
    return hfCiShu;
}

double TRoomOption::CalcRoomChangeFees()
{
    CountRoomChanges();
    TqvSqlParams p;
    p.Add(QStringLiteral("RegNumber"), djlsh, ftInteger);
    hfFei = g_SqlFunc->QueryFloat(QStringLiteral(" select SUM(HuanFangFei) as sumhfFei from HuanFangJiLu ") +
                                      QStringLiteral(" where RegNumber = :RegNumber "),
                                  p);
    return hfFei;
}

double TRoomOption::CalcDeposit()
{
    if (Tuandui_id != 0)
        return 0;
    TYaJinOption deposit;
    deposit.AssignStay(*this);
    return deposit.GetDepositSum();
}

double TRoomOption::CalcHourlyPrice()
{
    const qint64 minutes = WallMsecs(djTime, jzTime) / 60000;
    qint64 hours = minutes / 60 + (minutes % 60 != 0 ? 1 : 0);
    if (hours == 0)
        hours = 1;
    THourRentOption &h = HourRentOpt;
    h.Hours = static_cast<int>(hours);
    if (h.Hours < h.sdHour)
        h.HourPrice = h.sdPrice;
    else if (h.Hours <= h.HourLimit)
        h.HourPrice = (h.Hours - h.sdHour) * h.PricePerHour + h.sdPrice;
    else
        h.HourPrice = zsFei;
    if (h.HourPrice > zsFei)
        h.HourPrice = zsFei;
    return h.HourPrice;
}

namespace {

// The early-morning day of a stay without room changes (both charge computations).
double MorningDay(const TRoomOption &stay, const TqvJzPolicy &policy)
{
    if (stay.hfCiShu == 0 && TimeOfDayMs(stay.djTime) <= TimeOfDayMs(policy.Morning_reg_time))
        return policy.Morning_day;
    return 0;
}

} // namespace

double TRoomOption::CalcRoomCharge()
{
    if (OrDayZero(jzTime) < OrDayZero(djTime))
        throw Exception(QStringLiteral("结帐时间不能小于登记时间。   "));
    const TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    zsDays = static_cast<double>(CalendarDays(djTime, jzTime));
    CountRoomChanges();
    zsDays += MorningDay(*this, policy);
    const int out = TimeOfDayMs(jzTime);
    const int t1 = TimeOfDayMs(policy.Jiesuan_time1);
    const int t2 = TimeOfDayMs(policy.Jiesuan_time2);
    if (t1 <= out && out <= t2)
        zsDays += policy.Add_day1;
    else if (t2 <= out && out <= kLastSecondMs)
        zsDays += policy.Add_day2;
    if (zsDays < 1.0 && policy.BDanRiJieZhangAdd)
        zsDays = 1.0;
    zsFei = zsDays * FangJia;
    if (RentStyle == 1) {
        CalcHourlyPrice();
        zsDays = HourRentOpt.Hours;
        zsFei = HourRentOpt.HourPrice;
    }
    return zsFei;
}

double TRoomOption::CalcRoomChangeCharge()
{
    if (OrDayZero(jzTime) < OrDayZero(djTime))
        throw Exception(QStringLiteral("换房时间不能小于登记时间。 "));
    const TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    zsDays = static_cast<double>(CalendarDays(djTime, jzTime));
    CountRoomChanges();
    zsDays += MorningDay(*this, policy);
    zsFei = zsDays * FangJia;
    if (RentStyle == 1) {
        CalcHourlyPrice();
        zsDays = HourRentOpt.Hours;
        zsFei = HourRentOpt.HourPrice;
    }
    return zsFei;
}

double TRoomOption::CalcTodayRoomChangeFees(int number, const QDateTime &checkOutTime)
{
    const QDateTime dayStart = DayStart(checkOutTime);
    const QDateTime dayEnd = DayEnd(checkOutTime);
    auto q = NewQuery();
    q->FetchBlockSize = 0;
    q->SQL.SetText(QStringLiteral(" select * from HuanFangJiLu ") +
                   QStringLiteral(" where RegNumber = :RegNumber and NewRegTime between :fromtime and :totime "));
    q->Parameters.ParamByName(QStringLiteral("RegNumber"))->Value = number;
    q->Parameters.ParamByName(QStringLiteral("fromtime"))->Value = dayStart;
    q->Parameters.ParamByName(QStringLiteral("totime"))->Value = dayEnd;
    q->Open();
    drhfFei = 0;
    THuanFangJiLu change;
    for (q->First(); !q->Eof(); q->Next()) {
        change.LoadFromDataSet(q.get());
        const qint64 wholeDays = WallMsecs(change.OldRegTime, change.NewRegTime) / kDayMs;
        drhfFei += (change.ZhuSuTS - static_cast<double>(wholeDays)) * change.OldFangJia;
        // The old room's calls of the day: those its bill holds that started on that day (from the check-in there
        // when that was on the day: the bill holds none from before its time).
        drhfFei += SumBillCalls({number, change.Id}, dayStart);
    }
    q->Close();
    return drhfFei;
}

namespace {

// How many rows of the table belong to stay `djlsh` (column djlsh) and what their column `money` comes to, in one
// statement (a sum over no rows is 0). `table` and `money` are the stay's tables and columns, never input.
TBillItem StayRows(const char *table, const char *money, int djlsh)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("djlsh"), djlsh, ftInteger);
    const QVariantList row =
        g_SqlFunc->QueryRow(QStringLiteral(" select count(*) as n, sum(%1) as total from %2 where djlsh = :djlsh ")
                                .arg(QLatin1String(money), QLatin1String(table)),
                            p);
    TBillItem item{0, 0.0};
    if (row.size() >= 2) {
        item.count = row[0].toInt();
        item.money = row[1].isNull() ? 0.0 : row[1].toDouble();
    }
    return item;
}

// With save, the stay's in-house row is taken first (in `room` when one is given) and the stay read again as
// stored; false, nothing written and the stay untouched, when it is not in house (there). The calls are those
// of the moment `present` (invalid: the present moment), which the stay keeps as the moment it was settled at;
// a check-out time nobody typed (`typed` false) counts them up to that moment.
bool CalcChargesWith(TRoomOption &s, bool save, const QDateTime &checkOutTime, const QString &updateHead,
                     const QString &room = QString(), const QDateTime &present = QDateTime(), bool typed = true)
{
    if (save) {
        if (!TakeInHouseStay(s.djlsh, room))
            return false;
        s.LoadByDjlsh(s.djlsh, QStringLiteral("RuZhuDengJi"));
    }
    TqvJzPolicy &policy = g_JzPolicyMgr.GetPolicy();
    policy.Load();
    auto R = [&policy](double value) { return policy.RoundMoney(value); };
    s.jzTime = checkOutTime;
    s.zsFei = R(s.CalcRoomCharge());
    // The deposits (CalcDeposit: a team stay's are the team's) and the consumption (CalcStayQtFei), each counted
    // with its sum.
    const TBillItem deposits = s.Tuandui_id != 0 ? TBillItem{0, 0.0} : StayRows("YaJinJiLu", "YaJin", s.djlsh);
    const TBillItem consumption = StayRows("QiTaShouFei", "xfMoney", s.djlsh);
    s.YaJin = R(deposits.money);
    s.hfFei = R(s.CalcRoomChangeFees());
    const QDateTime now = present.isValid() ? present : PresentMoment();
    const TCallsFigure calls = StayPhoneCalls(s.djlsh, s.RoomNum, s.djTime, StayTimeEnd(s.jzTime, typed, now), now);
    s.dhFei = R(calls.Money);
    s.qtFei = R(consumption.money);
    s.jzMoney = R(s.zsFei + s.hfFei + s.dhFei + s.qtFei);
    s.YingBu = R(s.jzMoney - s.YaJin);
    s.LeftYaJin = s.YingBu == 0 ? 0.0 : -s.YingBu;
    const QDateTime dayStart = DayStart(s.jzTime);
    const QDateTime dayEnd = DayEnd(s.jzTime);
    s.drzsFei = R(s.RentStyle == 0 ? s.FangJia : s.RentStyle == 1 ? s.zsFei : 0.0);
    s.drdhFei = R(s.CalcTodayPhoneCharges(s.RoomNum, s.jzTime, now, typed));
    s.drhfFei = R(s.CalcTodayRoomChangeFees(s.djlsh, s.jzTime));
    s.drqtFei = R(SumStayConsumptionBetween(s.djlsh, dayStart, dayEnd));
    s.drXiaoFei = R(s.drzsFei + s.drdhFei + s.drqtFei + s.drhfFei);
    if (s.Tuandui_id > 0) {
        s.YaJin = 0;
        s.LeftYaJin = 0;
    }
    s.Settled.At = now;
    s.Settled.Typed = typed;
    s.Settled.Calls = calls.Count;
    s.Settled.Phone = s.dhFei;
    s.Settled.Consumption = consumption.count;
    s.Settled.ConsumptionMoney = s.qtFei;
    s.Settled.Deposits = deposits.count;
    s.Settled.DepositMoney = s.YaJin;
    if (save) {
        TqvSqlParams p;
        s.SetSqlParams(p);
        g_SqlFunc->ExecSql(updateHead + QStringLiteral(" where djlsh = :djlsh "), p);
    }
    return true;
}

} // namespace

void TRoomOption::CalcCharges(bool save, const QDateTime &checkOutTime, bool typed)
{
    if (!save) {
        CalcChargesWith(*this, false, checkOutTime, QString(), QString(), QDateTime(), typed);
        return;
    }
    const QString updateHead = StayUpdateHead();
    const QString room = RoomNum.trimmed();
    QvTransaction([&] {
        if (!CalcChargesWith(*this, true, checkOutTime, updateHead, room, QDateTime(), typed))
            throw Exception(QStringLiteral("%1 房间已经不在入住房间中。").arg(room));
    });
}

bool RecalcInHouseStay(TRoomOption &stay, const QDateTime &checkOutTime, const QDateTime &present, bool typed)
{
    const QString updateHead = StayUpdateHead();
    TRoomOption now = stay;
    bool done = false;
    QvTransaction([&] { done = CalcChargesWith(now, true, checkOutTime, updateHead, QString(), present, typed); });
    if (done)
        stay = now;
    return done;
}

void RecomputeInHouseStays(const QDateTime &checkOutTime)
{
    auto q = NewQuery();
    q->FetchBlockSize = 0; // one read of every row; the rows are rewritten while the loop runs
    q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi Order By djlsh "));
    q->Open();
    auto progress = OpenHotelProgress(1, q->RecordCount(), false);
    const QString updateHead = StayUpdateHead();
    TRoomOption stay;
    for (q->First(); !q->Eof(); q->Next()) {
        stay.LoadFromDataSet(q.get());
        progress->Step(QStringLiteral("正在计算房间 %1 的消费,请稍候...").arg(stay.RoomNum), 1);
        // Each stay read again under its row, in a transaction of its own (a save point inside the caller's):
        // a stay checked out meanwhile is passed over, one moved is computed in its new room.
        QvTransaction([&] { CalcChargesWith(stay, true, checkOutTime, updateHead); });
    }
    q->Close();
}
