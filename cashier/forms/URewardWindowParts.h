#pragma once
// What the rebate and the commission windows share: the check list of the four audit states and the
// filter built from the period, the chosen person or member and the checked states into the audit
// window's report option; the statement of an application form; the refusal to change an audited
// application.
#include "hotel/USQLOption.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QListWidget;
class QWidget;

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

// Runs `preview` with the window out of sight, and shows it again afterwards (also when it fails).
void PreviewHidden(QWidget *window, const std::function<void()> &preview);

} // namespace rewardwin
