#pragma once
// Salesman commission claims (table RewardJiLu): the record, its loading and saving, the value operations
// that enter and change a claim, the list of salesmen with claims and the captions of claim lists.
// States (RewardState): 0 等待审核, 1 需修改申请, 2 审核已通过, 3 提成已兑现 (g_SalesRewardStatDesc).
// Grid set-up and the state cell's colours belong to the windows.
#include <QDateTime>
#include <QString>
#include <QStringList>

class TDataSet;
class TRoomOption;
class TqvSqlParams;

class TRewardJiLu {
public:
    int djlsh = 0;       // 登记流水号: registration serial of the stay
    QString RoomNum;     // room number
    int Tuandui_id = 0;  // 团队 id: the stay's team
    QString JDDX;        // 接待对象: reception object
    QString Rewarder;    // salesman who receives the commission
    double Reward = 0;   // commission amount
    QDateTime djTime;    // time of the claim
    QString djYuan;      // 登记员: operator who entered it
    int RewardState = 0; // 审核状态: audit state (0..3)
    QString Auditer;     // 审核人: auditor
    QDateTime AuditTime; // 审核时间: audit time
    QString strMemo;     // memo

    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    // Append (or edit) a row, save, post.
    void AppendToDataSet(TDataSet *dataSet) const;
    void UpdateDataSet(TDataSet *dataSet) const;
    void AssignStay(TRoomOption stay);
    void SetSqlParams(TqvSqlParams &params) const;
    // Refuses a claim without salesman and an amount that is not above 0.
    void Validate() const;
    // Checks and inserts the claim (state 0, djTime the server time, djYuan the operator) in one transaction.
    void Insert();
};

// Changes claim `id` to the record's values while it is still pending (state 0 or 1), in one transaction.
void UpdateRewardClaim(int id, const TRewardJiLu &claim);
// Sets the state of claim `id` (0..3) with the auditor and time, in one transaction.
void SetRewardClaimState(int id, int state, const QString &auditor, const QDateTime &at);
// Every salesman with claims, once each, trimmed.
void FillRewarderNames(QStringList &names);
void SetRewardJiLuCaptions(TDataSet *dataSet);

// The applicant's deletion of claim `id`: only in states 0 and 1, one transaction.
void DeleteRewardClaim(int id);
// The audit of claim `id` to audited.RewardState with audited's Auditer, AuditTime and strMemo (djlsh 0 and
// RoomNum empty for a team's), in one transaction. Needs the right NRewardAudit; refused for a claim in state
// 3 and when the stored state, auditor or audit time differ from `loaded` (audited meanwhile by another desk).
void AuditRewardClaim(int id, const TRewardJiLu &loaded, const TRewardJiLu &audited);
// The applicant's change of claim `id` while it is pending (states 0 and 1): salesman, amount (above 0) and
// memo, back to state 0 with djTime the server time and djYuan the operator (written back into the claim).
void ModifyRewardClaim(int id, TRewardJiLu &claim);
