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
    p.Add(QStringLiteral("newState"), newState, ftInteger);
    p.Add(QStringLiteral("Tuandui_id"), Tuandui_id, ftInteger);
    p.Add(QStringLiteral("RewardStyle"), rewardStyle, ftInteger);
    p.Add(QStringLiteral("oldState"), oldState, ftInteger);
    g_SqlFunc->ExecSql(QStringLiteral(" Update AgreeReward Set ") + QStringLiteral("        AuditState  = :newState ") +
                           QStringLiteral(" where Tuandui_id  = :Tuandui_id ") +
                           QStringLiteral("   and RewardStyle = :RewardStyle ") +
                           QStringLiteral("   and AuditState  = :oldState ") +
                           QStringLiteral("   and AgreementCode = :AgreementCode "),
                       p);
}
