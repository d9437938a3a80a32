#pragma once
// Member rebate applications (table AgreeReward): the record, its loading and saving, the value operations
// that enter an application and change its state, the member's points, the team check-out's step that
// cashes approved deductions, the clean-up of stale applications and the captions of application lists.
// Audit states: 0 waiting, 1 to be changed, 2 approved, 3 paid out; rebate styles: 0 deducted from the
// team's bill at check-out, 1 handled separately. Grid set-up and cell colours belong to the windows.
#include <QDateTime>
#include <QString>

class TTuanDuiInfo;
class TDataSet;
class TqvSqlParams;

// The state's name ("未知状态" outside 0..3) and the style's name ("未知方式" outside 0..1).
QString AgreeAuditStateName(int state);
QString RewardStyleName(int style);

class TField;
namespace hoteltext {
// Display texts of an application list's AuditState and RewardStyle (the names above, left aligned; empty
// for editing and in an empty data set).
void AuditStateGetText(TField *Sender, QString &Text, bool DisplayText);
void RewardStyleGetText(TField *Sender, QString &Text, bool DisplayText);
} // namespace hoteltext

class TAgreeReward {
public:
    TAgreeReward();
    // Copies the stored fields, not the point totals.
    TAgreeReward(const TAgreeReward &other);
    TAgreeReward &operator=(const TAgreeReward &other);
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

    // Computed by CalcPoints, never stored or copied.
    int TotalPoints = 0;
    int ApprovedPoints = 0;
    int PendingPoints = 0;
    int AvailablePoints = 0;

    // Stored fields of the current row (RewardStyle 0 when the column is missing); nothing for a missing or
    // closed data set.
    void LoadFromDataSet(TDataSet *dataSet);
    void SaveToDataSet(TDataSet *dataSet) const;
    void AppendToDataSet(TDataSet *dataSet) const;
    void UpdateDataSet(TDataSet *dataSet) const;
    void SetSqlParams(TqvSqlParams &params) const;
    // Refuses an application without member code, with points or an amount below 0, with neither points
    // nor amount, or with an unknown style.
    void Validate() const;
    // Checks and inserts the application (state 0, djTime the server time) in one transaction.
    void Insert();

    // Points of the member (AgreementCode): settled money of checked-out stays, rounded to whole points
    // (ties to even); points of approved (>= 2) and pending (< 2) applications; the points left.
    int CalcTotalPoints();
    int CalcApprovedPoints();
    int CalcPendingPoints();
    void CalcPoints();
    // The team (Tuandui_id, AgreementCode) is checked out and not in house.
    bool IsTeamCheckedOut() const;

    // Tuandui_id, JDDX and AgreementCode of the team.
    void AssignTeam(const TTuanDuiInfo &team);
    // AuditState := newState on the rows of the record's Tuandui_id and AgreementCode with that rebate style
    // and AuditState oldState. No transaction of its own.
    void SetTeamAuditState(int rewardStyle, int oldState, int newState);
};

// Sets the audit state of application `id` with the auditor and time in one transaction; state 3 by hand is
// refused for style 0 (it is cashed by the team's check-out).
void SetAgreeRewardState(int id, int state, const QString &auditor, const QDateTime &at);
// The clean-up: deletes the unapproved (state < 2) applications of teams that have left (checked out and
// not in house) and the applications, in any state, whose team is in neither team table. One transaction;
// returns the number of applications deleted. The caller asks first, naming both.
int CleanUpAgreeRewards();
void SetAgreeRewardCaptions(TDataSet *dataSet);

// The applicant's and the auditor's operations on one stored application (its Id), each one transaction
// that takes what it checks before it reads it — the member's point account for a new or changed
// application, the application's row for a change, deletion or audit — so two desks cannot both win: the
// second waits for the first and then checks what the first stored. Each raises the refusal's text and
// then writes nothing.
// A new application (state 0, djTime the server time): member code set, points and amount above 0, the
// points not above the member's available points (total - approved - pending). Returns its Id (the key the
// insert returned).
int ApplyAgreeReward(TAgreeReward &reward);
// The applicant's change of application `id` (back to state 0, djTime and djYuan new): only in states 0 and
// 1; the same checks as a new one, against the points available with this application's stored points
// still counted as pending.
void ModifyAgreeReward(int id, TAgreeReward &reward);
// The applicant's deletion: only in states 0 and 1.
void DeleteAgreeReward(int id);
// The audit of application `id` to audited.AuditState with audited's Auditer, AuditTime and strMemo (djlsh 0
// and RoomNum empty for a team's). Needs the right NAgreeRewardAudit; refused when the stored state, auditor
// or audit time differ from `loaded` (another desk audited it meanwhile), for state 3 of style 0 and for a
// style-0 application whose team has been checked out.
void AuditAgreeReward(int id, const TAgreeReward &loaded, const TAgreeReward &audited);
