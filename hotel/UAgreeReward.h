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

    int djlsh = 0;
    QString RoomNum;
    int Tuandui_id = 0;
    QString JDDX;
    QString AgreementCode;
    int ReturnPoints = 0;
    double AgreeReward = 0;
    QDateTime djTime;
    QString djYuan; // the logged-in operator
    int AuditState = 0;
    int RewardStyle = 0;
    QString Auditer;
    QDateTime AuditTime;
    QString strMemo;

    // Tuandui_id, JDDX and AgreementCode of the team.
    void AssignTeam(const TTuanDuiInfo &team);
    // AuditState := newState on the rows of the record's Tuandui_id and AgreementCode with that rebate style
    // and AuditState oldState. No transaction of its own.
    void SetTeamAuditState(int rewardStyle, int oldState, int newState);
};
