#include "hotel/UAgreeReward.h"

#include "core/ULoginUser.h"
#include "hotel/UTuanDuiInfo.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"

TAgreeReward::TAgreeReward()
{
    if (g_LoginUser.IsLoggedIn())
        djYuan = g_LoginUser.GetOperatorIdOrName();
}

void TAgreeReward::AssignTeam(const TTuanDuiInfo &team)
{
    Tuandui_id = team.Tuandui_id;
    JDDX = team.JDDX;
    AgreementCode = team.AgreementCode;
}

void TAgreeReward::SetTeamAuditState(int rewardStyle, int oldState, int newState)
{
    TqvSqlParams p;
    p.Add(QStringLiteral("AgreementCode"), AgreementCode, ftString);
    g_SqlFunc->ExecSql(QStringLiteral(" Update AgreeReward Set ") +
                           QStringLiteral("        AuditState  = %1 ").arg(newState) +
                           QStringLiteral(" where Tuandui_id  = %1 ").arg(Tuandui_id) +
                           QStringLiteral("   and RewardStyle = %1 ").arg(rewardStyle) +
                           QStringLiteral("   and AuditState  = %1 ").arg(oldState) +
                           QStringLiteral("   and AgreementCode = :AgreementCode "),
                       p);
}
