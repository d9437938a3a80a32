#pragma once
// What the member, rebate, salesman and commission windows share: the grid set-ups of rebate and commission
// lists with their state colours, the pop-up menu made from a window's tool bar, a pick list on a grid
// column, and the state list of the audit dialogs.
#include <QPoint>
#include <QString>
#include <QStringList>

class QListWidget;
class QWidget;
class TDBGridEh;

// Rebate applications: one footer row with the count of AgreementCode and the sums of ReturnPoints and
// AgreeReward; the state cells coloured (DrawAuditStateCell).
void SetupAgreeRewardGrid(TDBGridEh *grid);
// Commission applications: the columns with two-level titles, one footer row with the count and the sum of
// Reward; the state cells coloured (DrawRewardStateCell).
void SetupRewardJiLuGrid(TDBGridEh *grid);
// The state colours of a grid column: 0 and 1 navy with cream text, 2 fuchsia with navy text, 3 red with
// navy text.
void DrawAuditStateCell(TDBGridEh *grid, const QString &stateField);
inline void DrawRewardStateCell(TDBGridEh *grid)
{
    DrawAuditStateCell(grid, QStringLiteral("RewardState"));
}

// The grid's pop-up menu offers exactly the tool bar's buttons (rebuilt at each opening).
void AttachToolBarMenu(TDBGridEh *grid, QWidget *toolBar);
// A drop-down list of names on the grid column of the field: the column's "…" button (or Alt+Down) offers
// the names, and the chosen one is written into the field (the row goes into edit).
void SetColumnPickList(TDBGridEh *grid, const QString &field, const QStringList &names);

// The four state names in an audit dialog's list: at least 24 pixels high, each drawn on the dialog's
// colour with the picture of AuditStateImageIndex at its left.
void FillStateList(QListWidget *list, const QString *names, int current);
// The menu picture of a state in that list: 64 (a set item) for the selected state, 65 for the others.
int AuditStateImageIndex(bool selected);

// The screen point at the left edge just below a widget (the points window and the hints open there).
QPoint BelowLeft(QWidget *w);
