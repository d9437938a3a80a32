/*
 * Holds the check-out policy in memory, moves it to and from its single stored row, and rounds
 * money to the accuracy it names. A new policy takes its defaults first and then the stored row,
 * so whatever the table doesn't supply still has a usable value. Loading and saving both run
 * through one column table. The manager builds the shared policy when it is first asked for.
 */
#include "hotel/UqvJzPolicy.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/USettlementSchema.h"
#include "hotel/UStayDbHelpers.h"

#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"

#include <new>

TqvJzPolicyMgr g_JzPolicyMgr;

namespace {

QDateTime TimeOfDay(const char *text)
{
    // The date is day zero of the TDateTime count, so the value carries a time of day and no
    // calendar day.
    return QDateTime(QDate(1899, 12, 30), QTime::fromString(QLatin1String(text), QStringLiteral("HH:mm:ss")));
}

} // namespace

namespace jzpolicy {

// The policy's columns; the two added later are read and written only when the table has them.
using R = TqvJzPolicy;
using C = TRecordColumn<TqvJzPolicy>;
namespace col = settlementschema::policycol;
// Each accessor returns a reference to the member, so one entry serves both reading and writing. A
// new stored member needs an entry here and a default in SetDefaults.
const C kColumns[] = {
    C::Date(col::Morning_reg_time, [](R &r) -> QDateTime & { return r.Morning_reg_time; }),
    C::Date(col::Jiesuan_time1, [](R &r) -> QDateTime & { return r.Jiesuan_time1; }),
    C::Date(col::Jiesuan_time2, [](R &r) -> QDateTime & { return r.Jiesuan_time2; }),
    C::Float(col::Morning_day, [](R &r) -> double & { return r.Morning_day; }),
    C::Float(col::Add_day1, [](R &r) -> double & { return r.Add_day1; }),
    C::Float(col::Add_day2, [](R &r) -> double & { return r.Add_day2; }),
    C::Bool(col::BDanRiJieZhangAdd, [](R &r) -> bool & { return r.BDanRiJieZhangAdd; }),
    C::Bool(col::BGuoLvJuXiang, [](R &r) -> bool & { return r.BGuoLvJuXiang; }),
    C::Int(col::FangTaiAfterJieZhang, [](R &r) -> int & { return r.FangTaiAfterJieZhang; }),
    C::Int(
        col::MoneyAccuracyType, [](R &r) -> int & { return r.MoneyAccuracyType; }, cfOptional),
    C::Bool(
        col::BLockPhoneAfterLeave, [](R &r) -> bool & { return r.BLockPhoneAfterLeave; }, cfOptional),
};

} // namespace jzpolicy

double QvRoundMoney(double value, int moneyAccuracyType)
{
    int decimals = 2;
    if (moneyAccuracyType == 1)
        decimals = 1;
    else if (moneyAccuracyType == 2)
        decimals = 0;
    // With accuracy 1, 2.34 gives 2.3; with accuracy 2, 2.5 gives 3. With accuracy 1, -0.04 rounds
    // to -0.0, which compares equal to 0.0 and is returned as plain 0.0.
    const double rounded = dbfmt::RoundTo(value, decimals);
    return rounded == 0.0 ? 0.0 : rounded; // no negative zero
}

TqvJzPolicy::TqvJzPolicy()
{
    // Must run before Load, which leaves members untouched when there is no row or an optional
    // column is absent; they would otherwise be uninitialized.
    SetDefaults();
    Load();
}

void TqvJzPolicy::SetDefaults()
{
    Morning_reg_time = TimeOfDay("06:00:00");
    Morning_day = 1.0;
    Jiesuan_time1 = TimeOfDay("12:00:00");
    Add_day1 = 0.5;
    Jiesuan_time2 = TimeOfDay("18:00:00");
    Add_day2 = 1.0;
    BDanRiJieZhangAdd = true;
    FangTaiAfterJieZhang = 0;
    BLockPhoneAfterLeave = true;
    MoneyAccuracyType = 0;
    BGuoLvJuXiang = false;
}

void TqvJzPolicy::Load()
{
    ReadFirstRow(*hotelstay::NewQuery(), QStringLiteral(" select * from djjzshezhi limit 1 "),
                 [this](TDataSet *row) { LoadFromDataSet(row); });
}

void TqvJzPolicy::Save()
{
    ReplaceSingleRow(*hotelstay::NewQuery(), QLatin1String(settlementschema::kPolicy),
                     [this](TDataSet *row) { SaveToDataSet(row); });
}

void TqvJzPolicy::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(jzpolicy::kColumns, *this, ds);
}

void TqvJzPolicy::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(jzpolicy::kColumns, *this, ds);
}

TqvJzPolicy &TqvJzPolicyMgr::GetPolicy()
{
    if (!m_policy) {
        // Built in a local and moved into m_policy only after loading, so a load that throws
        // leaves the manager empty and the next call tries again.
        std::unique_ptr<TqvJzPolicy> policy;
        try {
            policy = std::make_unique<TqvJzPolicy>(); // defaults and the stored row
        } catch (const std::bad_alloc &) {
            throw Exception(QStringLiteral("Failed to alloc memory of type TqvJzPolicy"));
        }
        policy->Load();
        m_policy = std::move(policy);
    }
    return *m_policy;
}
