#pragma once
// What the rebate and the commission windows share: the check list of the four audit states and the
// filter built from the period, the chosen person or member and the checked states into the audit
// window's report option; the statement of an application form; the refusal to change an audited
// application; the audit window's list (opening it, the current application, storing an audit) and the
// hint of a team's application.
#include "core/UdmConnect.h"
#include "hotel/USQLOption.h"
#include "platform/Exception.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QListWidget;
class QPoint;
class QWidget;
class TADOQuery;
class TRoomOption;

namespace rewardwin {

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

} // namespace rewardwin
