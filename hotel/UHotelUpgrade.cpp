#include "hotel/UHotelUpgrade.h"
#include "hotel/UqvJzPolicy.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "core/Uqvvexoappmgr.h"
#include "hotel/UDanWeiZhiChu.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/UQiTaShouFei.h"
#include "hotel/UStayCalls.h"
#include "hotel/UStaySchema.h"
#include "hotel/UYaJinOption.h"

void UpgradeRiBaoBiaoTable()
{
    const QString table = QStringLiteral("RiBaoBiao");
    if (!dmConnect->TableExists(table))
        return;
    dmConnect->AddFieldIfMissing(table, QStringLiteral("yyDataSrcType"), QStringLiteral(" int null "));
    dmConnect->AddFieldIfMissing(table, QStringLiteral("KindId"), QStringLiteral(" int null "));
    dmConnect->AddFieldIfMissing(table, QStringLiteral("WareKind"), HotelTextColumn());
    dmConnect->AddFieldIfMissing(table, QStringLiteral("WareId"), QStringLiteral(" int null "));
}

void UpgradeAgreeRewardTable()
{
    const QString table = QStringLiteral("AgreeReward");
    if (dmConnect->TableExists(table) && !dmConnect->FieldExists(table, QStringLiteral("RewardStyle")))
        g_SqlFunc->ExecSql(QStringLiteral(" Alter table %1 add %2 %3 ")
                               .arg(table, QStringLiteral("RewardStyle"), QStringLiteral(" int default 0 not null ")));
}

// The moments check-outs and room changes were written (UStayCalls.h): rows written before have none and end
// at their stated times.
void UpgradeBillClosingColumns()
{
    const QString dateTime = dmConnect->Dialect() == TSqlDialect::Postgres ? QStringLiteral(" timestamp(0) null ")
                                                                           : QStringLiteral(" datetime null ");
    const std::pair<const char *, const char *> columns[] = {
        {stayschema::kCheckedOut, stayschema::kCheckOutWritten},
        {stayschema::kRoomChanges, stayschema::roomchangecol::XieRuTime},
    };
    for (const auto &[table, column] : columns)
        if (dmConnect->TableExists(QLatin1String(table)))
            dmConnect->AddFieldIfMissing(QLatin1String(table), QLatin1String(column), dateTime);
}

void UpgradeHotelSchema()
{
    UpgradeRoomStateColumn();
    UpgradeYaJinJiLuTable();
    UpgradeQiTaShouFeiTable();
    UpgradeRiBaoBiaoTable();
    UpgradeAgreeRewardTable();
    UpgradeDanWeiZhiChuTable();
    UpgradeBillClosingColumns();
    // The calls of the bills closed before they were posted (UStayCalls.h), once.
    BuildBillCallsOnce();
}

void RegisterHotelUpgrade()
{
    // The upgrade runs whenever a database is opened (start-up, account-set switch): the policy cached from
    // the previous database goes with it.
    RegisterUpgradeStep(TqvUpgradeStep::Hotel, [] {
        UpgradeHotelSchema();
        g_JzPolicyMgr.Reset();
    });
}
