#pragma once
// The buttons of a settings grid kept in step with its data set (part of the window kit). What a grid's
// add, delete, move, apply and cancel buttons may do depends only on whether a row is being typed and where
// the current row stands, so a window names its buttons once, by what they are, and keeps only what is
// really its own (a count in its status bar, a tool tip, a page that switches its tools off):
//
//  - browsing: Delete and the BrowseOnly commands enabled; Up while there is a row above the current
//    one, Down while there is one below it; Apply, Cancel and the EditOnly commands disabled;
//    NotWhileInserting enabled;
//  - a row edited: the reverse, Up and Down disabled, NotWhileInserting enabled;
//  - a new row inserted: the same, and NotWhileInserting disabled too;
//  - closed: Apply, Cancel and the EditOnly commands disabled, the others as they were.
// Apply, Cancel and the EditOnly commands work on the row being typed: the grid keeps a new row nothing was
// typed into when the focus goes to one of them (KeepGridRowFor), so "应用" refuses an empty row at its cell.
// Add ("增加") stays enabled whatever the state: it stores the row being typed before it begins the next one
// (AppendGridRow below); a command that begins a row only from browsing is one of the BrowseOnly commands.
// The states follow every change of the data set's state and, where there is an up or a down button, every
// move of its current row (and every change of its rows). A button is a widget or an action (a tool bar's
// entry); one the window does not have stays null; one that goes away is passed over. The part lives as a
// child of the window and lets go of the data set when either goes.
//
// Usage:
//     TfrmX::TfrmX(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmX>())
//     {
//         ui->setupUi(this);
//         … the query opened …
//         KeepGridButtons(this, AdoStyles.get(),
//                         {.Add = ui->btnAdd, .Delete = ui->btnDelete, .Up = ui->btnMoveRecordPrior,
//                          .Down = ui->btnMoveRecordNext, .Apply = ui->btnApply, .Cancel = ui->btnCancel});
//         KeepGridButtons(this, tbSalesMember.get(), {.Apply = ui->tbnApply}); // a window with "应用" alone
//         KeepGridButtons(this, tbCustomers.get(),
//                         {.Add = ui->tbnAdd, …, .BrowseOnly = {ui->tbnRefresh, ui->tbnPrint},
//                          .NotWhileInserting = {ui->DBGridPrices}}); // the new row has no prices yet
//     }
//     // One set of buttons over the tables of several pages: they follow the table shown.
//     TqvGridEditButtons *buttons = KeepGridButtons(this, Table(page), {…});
//     source->OnStateChange = [buttons](TDataSource *s) { buttons->SetDataSet(s->DataSet()); };
//
// A settings grid's "增加", alike in every window (the row being typed stored first, typing lands in the new row):
//     void TfrmX::btnAddClick() { AppendGridRow(DBGridEh1, [](TDataSet *ds) { TStyle().SaveToDataSet(ds); }); }
#include "platform/db/UDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QWidget;
class TDBGridEh;

// True while the data set is open with a row being edited or inserted.
inline bool DataSetEditing(const TDataSet *dataSet)
{
    return dataSet && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
}

// The buttons of a grid, by what they are (each a widget or an action; null: the window has none).
struct TqvGridButtons {
    QObject *Add = nullptr;
    QObject *Delete = nullptr;
    QObject *Up = nullptr;   // moves the current row one place up
    QObject *Down = nullptr; // moves the current row one place down
    QObject *Apply = nullptr;
    QObject *Cancel = nullptr;
    QList<QObject *> BrowseOnly = {};        // further commands usable only while no row is typed
    QList<QObject *> EditOnly = {};          // further commands usable only while a row is typed
    QList<QObject *> NotWhileInserting = {}; // off while a new row is typed (the new row's details)
};

class TqvGridEditButtons : public QObject {
public:
    TqvGridEditButtons(QObject *owner, TDataSet *dataSet, const TqvGridButtons &buttons);
    ~TqvGridEditButtons() override;
    TqvGridEditButtons(const TqvGridEditButtons &) = delete;
    TqvGridEditButtons &operator=(const TqvGridEditButtons &) = delete;

    TDataSet *DataSet() const;
    // The buttons follow another data set from now on (one set of buttons over the tables of several pages),
    // set for its state at once.
    void SetDataSet(TDataSet *dataSet);

private:
    class TLink;
    using TTargets = QList<QPointer<QObject>>;
    static TTargets Targets(std::initializer_list<QObject *> one, const QList<QObject *> &more = {});
    static void Enable(const TTargets &targets, bool enabled);
    // The buttons for the data set as it stands: all of them when asked or when the state changed, the move
    // buttons whenever a browsing data set reports.
    void Follow(bool always);

    QPointer<QObject> m_add;
    TTargets m_browse, m_edit, m_notInserting;
    QPointer<QObject> m_up, m_down;
    TDataSetState m_shown = dsInactive;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TLink> m_link; // after the source it watches
};

// Keeps the form's buttons in step with the data set for the form's lifetime; the part (a child of the form).
TqvGridEditButtons *KeepGridButtons(QWidget *form, TDataSet *dataSet, const TqvGridButtons &buttons);

// A refusal of the grid's row (a row being typed that could not be stored) as the program's balloon at the
// cell of the field it names in the current row, that cell made current and the grid focused (the current
// cell when the grid shows no such field; the grid itself when no cell is in sight). ShowRefusal
// (core/UqvGuarded.h) finds the grid of a window itself.
void ShowRowRefusal(TDBGridEh *grid, const QString &fieldName, const QString &text);

// A settings grid's "增加": the row being typed stored first (the data set's post; a row its own check drops
// without a word is gone), then a row appended to the grid's data set, `fill` giving it its starting values,
// and the grid focused on the new row's first editable cell, so that what is typed next goes into the new
// row. A refused row stays as typed and no row is begun: the refusal shows as the program's balloon at the
// grid's cell of the field it names (an EqvRefused whose control is a field of the row, a required field left
// empty), else at the grid's current cell. False when no row was begun. A failure of the append or of `fill` raises
// (the window's guard shows it) and leaves no new row.
bool AppendGridRow(TDBGridEh *grid, const std::function<void(TDataSet *)> &fill = {});
