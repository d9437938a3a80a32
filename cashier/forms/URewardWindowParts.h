#pragma once
// What the rebate and the commission windows share: the list of applications (its query, grid and memo);
// the audit window's conditions (the person or member, the period and the check list of the four audit
// states, any change querying again) and the filter built from them into its report option; the statement
// of an application form; the refusal to change an audited application, and changing or deleting one that
// may still change; the audit window's list (opening it, the current application, storing an audit); the
// frame of the audit dialogs; and the hint of a team's application.
#include "core/UdmConnect.h"
#include "hotel/UAgreeReward.h"
#include "hotel/URewardJiLu.h"
#include "hotel/USQLOption.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QDialog;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPoint;
class QPushButton;
class QSplitter;
class QWidget;
class TADOQuery;
class TDBGridEh;
class TDBMemo;
class TDataSource;
class TRoomOption;

namespace rewardwin {

// The list of a reward window: the window's own query on the program's connection (`captions` set each time
// it opens) and its data source, shown in the grid (set up by `setUpGrid`) over the memo (strMemo) of the
// current application, the grid four parts of the splitter and the memo one, the splitter taking the
// window's height; the grid's pop-up menu offers the tool bar's buttons, and a double click on a row runs
// `open` through the guard. Released (the grid and the memo let go, the query closed) by ReleaseList.
struct TListView {
    TDBGridEh *Grid;
    TDBMemo *Memo;
    QWidget *ToolBar;
    QSplitter *Splitter;
    QBoxLayout *Layout;
};
void BuildList(const TListView &view, std::unique_ptr<TADOQuery> &query, std::unique_ptr<TDataSource> &source,
               void (*captions)(TDataSet *), void (*setUpGrid)(TDBGridEh *), std::function<void()> open);
void ReleaseList(TDBGridEh *grid, TDBMemo *memo, TADOQuery *query);

// The conditions of an audit window: the person box with `all` first and then `names` (the first chosen),
// both dates today on the server's clock, every state checked. Any change of them, and Return in an editable
// person box, runs `query` again through the guard (the state list left without a current row) unless
// `building` is set.
struct TAuditConditionView {
    QComboBox *Who;
    QDateEdit *From, *To;
    QListWidget *States;
};
void SetUpAuditConditions(const TAuditConditionView &view, const QString &all, const QStringList &names,
                          const QString (&states)[4], const bool &building, std::function<void()> query);

// A date-time as the condition text shows it: the date alone at midnight.
QString DateTimeText(const QDateTime &t);
// Fills the list with the four state names, all checked, sized to show them whole.
void FillStateChecks(QListWidget *list, const QString (&names)[4]);

// The filter: `select` (" select * from … where … djTime between :fromtime and :totime") with the clause
// " and <stateColumn> in(-1,<checked states>)" and the order by djTime; :fromtime and :totime bound to the
// day bounds of `first` and `last`, and `keyName` (when not empty) to `keyValue`. The condition text is
// `who` + "\r\n\r\n" + `periodCaption` + " 从<from>至<to>\r\n\r\n审核状态包含: " and each checked state.
struct TAuditFilter {
    QString select;
    QString stateColumn;
    QString keyName, keyValue;
    QString who;
    QString periodCaption;
};
TSQLOption BuildAuditOption(const TAuditFilter &filter, const QListWidget *states, const QString (&names)[4],
                            const QDate &first, const QDate &last);

// The application form's statement: the team's applications in `table` (AgreeReward, RewardJiLu), or,
// with `byStay` and no team, the stay's.
TSQLOption ApplicationFormOption(const QString &table, int teamId, bool byStay = false, int djlsh = 0);
// An application audited (state 2 "审核已通过" or 3) is no longer changed: tells "当前审核状态为:" + the
// state's name + `refusal` and returns true; false for the other states.
bool RefuseAudited(int state, const QString &stateName, const QString &refusal);

// The name of a commission application's state ("未知状态" outside 0..3).
QString SalesRewardStateName(int state);
// The audit state of an application and the state's name: a rebate's AuditState, a commission's RewardState.
inline int AuditState(const TAgreeReward &reward)
{
    return reward.AuditState;
}
inline QString AuditStateName(const TAgreeReward &reward)
{
    return AgreeAuditStateName(reward.AuditState);
}
inline int AuditState(const TRewardJiLu &claim)
{
    return claim.RewardState;
}
inline QString AuditStateName(const TRewardJiLu &claim)
{
    return SalesRewardStateName(claim.RewardState);
}
// A number of points as the rebate windows show it: "<n>点".
QString PointsText(int value);

// Runs the filter's statement on the audit window's list again.
void ReopenAuditList(TADOQuery *list, const TSQLOption &option);
// The list's current application loaded into `application`, and its Id; 0 when the list is empty.
template <class Application> int LoadCurrentApplication(TDataSet *list, Application &application)
{
    if (IsDataSetEmpty(list))
        return 0;
    application.LoadFromDataSet(list);
    return list->FieldByName(QStringLiteral("Id"))->AsInteger();
}
// The list's current application when it may still change: loaded into `application`, and its Id; 0 when
// the list is empty or the application is audited (refused with `refusal`, RefuseAudited).
template <class Application>
int LoadChangeableApplication(TDataSet *list, Application &application, const QString &refusal)
{
    const int id = LoadCurrentApplication(list, application);
    if (id <= 0 || RefuseAudited(AuditState(application), AuditStateName(application), refusal))
        return 0;
    return id;
}
// Changes the list's current application while it may still change: a copy edited by `edit` (false when the
// operator gave up), stored by `store(id, copy)`, then the current application, and the list refreshed.
template <class Application, class Edit, class Store>
void ModifyApplication(TDataSet *list, Application &current, const QString &refusal, Edit edit, Store store)
{
    const int id = LoadChangeableApplication(list, current, refusal);
    if (id <= 0)
        return;
    Application entry = current;
    if (!edit(entry))
        return;
    store(id, entry);
    current = entry;
    RefreshDataSet(list);
}
// Deletes the list's current application while it may still change, after the question "确认删除当前记录吗？",
// through `remove(id)`, and refreshes the list.
bool ConfirmDeleteApplication();
template <class Application, class Remove>
void DeleteApplication(TDataSet *list, Application &current, const QString &refusal, Remove remove)
{
    const int id = LoadChangeableApplication(list, current, refusal);
    if (id <= 0 || !ConfirmDeleteApplication())
        return;
    remove(id);
    RefreshDataSet(list);
}
// Stores an audit through `store` and refreshes the list; when the store fails, `application` goes back to
// `loaded` and the list is refreshed before the failure goes on.
template <class Application, class Store>
void StoreAudit(TDataSet *list, Application &application, const Application &loaded, Store store)
{
    try {
        store();
    } catch (const Exception &) {
        application = loaded;
        RefreshDataSet(list);
        throw;
    }
    RefreshDataSet(list);
}
// The hint of a team's application at `at`: the team's while it is in the house, the checked-out team's
// otherwise ("团队信息" not available when the hint is not there).
void ShowTeamApplicationHint(const TRoomOption &stay, const QPoint &at);

// Runs `preview` with the window out of sight, and shows it again afterwards (also when it fails).
void PreviewHidden(QWidget *window, const std::function<void()> &preview);

// "确认" (btnOk, running `ok` through the guard) and "取消" (btnCancel, rejecting) at the right of a new row
// at the foot of the dialog's layout.
struct TDialogButtons {
    QPushButton *Ok, *Cancel;
};
TDialogButtons AddDialogButtons(QDialog *dialog, QBoxLayout *layout, std::function<void()> ok);

// The frame of an audit dialog (an application's state set by the auditor): its object name and caption,
// the title in bold (tbnTitle) over a row of the dialog's own boxes followed by the result box "审核结果"
// with the state list (`listName`: the state names, the application's `state` current), and the buttons
// (AddDialogButtons).
struct TAuditDialogFrame {
    QLabel *Title;
    QListWidget *States;
    TDialogButtons Buttons;
};
TAuditDialogFrame BuildAuditDialog(QDialog *dialog, const char *objectName, const QString &caption,
                                   const QString &title, std::initializer_list<QWidget *> boxes, const char *listName,
                                   const QString (&names)[4], int state, std::function<void()> ok);

} // namespace rewardwin
