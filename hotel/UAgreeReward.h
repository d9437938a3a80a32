#pragma once
// Member rebate applications (table AgreeReward): the record as far as the team check-out needs it —
// taking the team over and moving its applications of one rebate style from one audit state to another.
// Audit states: 0 waiting, 1 to be changed, 2 approved, 3 paid out; rebate styles: 0 deducted from the
// team's bill at check-out, 1 handled separately.
#include <QDateTime>
#include <QString>

class TTuanDuiInfo;

class TAgreeReward {
public:
    TAgreeReward();
    TAgreeReward(const TAgreeReward &) = default;
    TAgreeReward &operator=(const TAgreeReward &) = default;
    virtual ~TAgreeReward() = default;

    int djlsh = 0;          // 登记流水号: the stay
    QString RoomNum;        // room number
    int Tuandui_id = 0;     // 团队 id: the team
    QString JDDX;           // 接待对象: party received
    QString AgreementCode;  // agreement (member) customer code
    int ReturnPoints = 0;   // 返点: rebate points
    double AgreeReward = 0; // 返点金额: rebate amount
    QDateTime djTime;       // 登记时间: time entered
    QString djYuan;         // 登记员: operator — the logged-in operator
    int AuditState = 0;     // 审核状态: audit state
    int RewardStyle = 0;    // 返点方式: rebate kind
    QString Auditer;        // 审核人: auditor
    QDateTime AuditTime;    // 审核时间: audit time
    QString strMemo;        // memo

    // Tuandui_id, JDDX and AgreementCode of the team.
    void AssignTeam(const TTuanDuiInfo &team);
    // AuditState := newState on the rows of the record's Tuandui_id and AgreementCode with that rebate style
    // and AuditState oldState. No transaction of its own.
    void SetTeamAuditState(int rewardStyle, int oldState, int newState);
};
