#include "hotel/UqvJzPolicy.h"

#include "core/UdmConnect.h"
#include "hotel/UStayDbHelpers.h"
#include "hotel/Udmtolq.h"
#include "core/Uqvsqlfunc.h"

#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"

#include <new>

TqvJzPolicyMgr g_JzPolicyMgr;

namespace {

QDateTime TimeOfDay(const char *text)
{
    return QDateTime(QDate(1899, 12, 30), QTime::fromString(QLatin1String(text), QStringLiteral("HH:mm:ss")));
}

} // namespace

double QvRoundMoney(double value, int moneyAccuracyType)
{
    int decimals = 2;
    if (moneyAccuracyType == 1)
        decimals = 1;
    else if (moneyAccuracyType == 2)
        decimals = 0;
    const double rounded = dbfmt::RoundTo(value, decimals);
    return rounded == 0.0 ? 0.0 : rounded; // no negative zero
}

TqvJzPolicy::TqvJzPolicy()
{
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
    ReplaceSingleRow(*hotelstay::NewQuery(), QStringLiteral("djjzshezhi"),
                     [this](TDataSet *row) { SaveToDataSet(row); });
}

void TqvJzPolicy::LoadFromDataSet(TDataSet *ds)
{
    Morning_reg_time = ds->FieldByName(QStringLiteral("Morning_reg_time"))->AsDateTime();
    Jiesuan_time1 = ds->FieldByName(QStringLiteral("Jiesuan_time1"))->AsDateTime();
    Jiesuan_time2 = ds->FieldByName(QStringLiteral("Jiesuan_time2"))->AsDateTime();
    Morning_day = ds->FieldByName(QStringLiteral("Morning_day"))->AsFloat();
    Add_day1 = ds->FieldByName(QStringLiteral("Add_day1"))->AsFloat();
    Add_day2 = ds->FieldByName(QStringLiteral("Add_day2"))->AsFloat();
    BDanRiJieZhangAdd = ds->FieldByName(QStringLiteral("BDanRiJieZhangAdd"))->AsBoolean();
    BGuoLvJuXiang = ds->FieldByName(QStringLiteral("BGuoLvJuXiang"))->AsBoolean();
    FangTaiAfterJieZhang = ds->FieldByName(QStringLiteral("FangTaiAfterJieZhang"))->AsInteger();
    if (TField *f = ds->FindField(QStringLiteral("MoneyAccuracyType")))
        MoneyAccuracyType = f->AsInteger();
    if (TField *f = ds->FindField(QStringLiteral("BLockPhoneAfterLeave")))
        BLockPhoneAfterLeave = f->AsBoolean();
}

void TqvJzPolicy::SaveToDataSet(TDataSet *ds) const
{
    ds->FieldByName(QStringLiteral("Morning_reg_time"))->SetAsDateTime(Morning_reg_time);
    ds->FieldByName(QStringLiteral("Jiesuan_time1"))->SetAsDateTime(Jiesuan_time1);
    ds->FieldByName(QStringLiteral("Jiesuan_time2"))->SetAsDateTime(Jiesuan_time2);
    ds->FieldByName(QStringLiteral("Morning_day"))->SetAsFloat(Morning_day);
    ds->FieldByName(QStringLiteral("Add_day1"))->SetAsFloat(Add_day1);
    ds->FieldByName(QStringLiteral("Add_day2"))->SetAsFloat(Add_day2);
    ds->FieldByName(QStringLiteral("BDanRiJieZhangAdd"))->SetAsBoolean(BDanRiJieZhangAdd);
    ds->FieldByName(QStringLiteral("BGuoLvJuXiang"))->SetAsBoolean(BGuoLvJuXiang);
    ds->FieldByName(QStringLiteral("FangTaiAfterJieZhang"))->SetAsInteger(FangTaiAfterJieZhang);
    if (TField *f = ds->FindField(QStringLiteral("MoneyAccuracyType")))
        f->SetAsInteger(MoneyAccuracyType);
    if (TField *f = ds->FindField(QStringLiteral("BLockPhoneAfterLeave")))
        f->SetAsBoolean(BLockPhoneAfterLeave);
}

TqvJzPolicy &TqvJzPolicyMgr::GetPolicy()
{
    if (!m_policy) {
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
