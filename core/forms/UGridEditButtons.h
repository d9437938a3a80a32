#pragma once
// The buttons of a settings grid kept in step with its data set (part of the window kit). What a grid's
// add, delete, move, apply and cancel buttons may do depends only on whether a row is being typed and where
// the current row stands, so a window names its buttons once, by what they are, and keeps only what is
// really its own (a count in its status bar, a tool tip, a page that switches its tools off):
//
//  - browsing: Add, Delete and the BrowseOnly commands enabled; Up while there is a row above the current
//    one, Down while there is one below it; Apply, Cancel and the EditOnly commands disabled;
//    NotWhileInserting enabled;
//  - a row edited: the reverse, Up and Down disabled, NotWhileInserting enabled;
//  - a new row inserted: the same, and NotWhileInserting disabled too;
//  - closed: Apply, Cancel and the EditOnly commands disabled, the others as they were.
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
#include "platform/db/UDataSet.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

class QWidget;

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

    TTargets m_browse, m_edit, m_notInserting;
    QPointer<QObject> m_up, m_down;
    TDataSetState m_shown = dsInactive;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TLink> m_link; // after the source it watches
};

// Keeps the form's buttons in step with the data set for the form's lifetime; the part (a child of the form).
TqvGridEditButtons *KeepGridButtons(QWidget *form, TDataSet *dataSet, const TqvGridButtons &buttons);
