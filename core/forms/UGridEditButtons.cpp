#include "core/forms/UGridEditButtons.h"

#include "core/UqvGuarded.h"
#include "platform/db/UDbCommon.h"
#include "platform/db/UField.h"
#include "ui/UDBGridEh.h"

#include <QAction>
#include <QWidget>

void ShowRowRefusal(TDBGridEh *grid, const QString &fieldName, const QString &text)
{
    if (!grid->ShowCellHint(fieldName, text) && (fieldName.isEmpty() || !grid->ShowCellHint(QString(), text)))
        ShowBalloon(grid, text);
}

namespace {

// The row being typed stored; false when it was refused (the refusal shown at its cell, the row kept).
bool PostGridRow(TDBGridEh *grid)
{
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!DataSetEditing(ds))
        return true;
    try {
        ds->Post();
        return true;
    } catch (const EAbort &) {
        return !DataSetEditing(ds); // dropped by its check, or stopped without a word
    } catch (const Exception &e) {  // a refusal, or the data layer's, names its field
        ShowRowRefusal(grid, e.Subject(), e.Message());
    } catch (const std::exception &e) {
        ShowRowRefusal(grid, QString(), FailureText(e));
    }
    return false;
}

} // namespace

// The part's own view of the data set: told of every change of its state, its rows and its current row.
class TqvGridEditButtons::TLink : public TDataLink {
public:
    explicit TLink(TqvGridEditButtons *owner) : m_owner(owner) {}

protected:
    void ActiveChanged() override { m_owner->Follow(false); }
    void EditingChanged() override { m_owner->Follow(false); }
    void DataSetChanged() override { m_owner->Follow(false); }
    void DataSetScrolled(int) override { m_owner->Follow(false); }

private:
    TqvGridEditButtons *m_owner;
};

TqvGridEditButtons::TqvGridEditButtons(QObject *owner, TDataSet *dataSet, const TqvGridButtons &buttons)
    : QObject(owner), m_add(buttons.Add), m_browse(Targets({buttons.Delete}, buttons.BrowseOnly)),
      m_edit(Targets({buttons.Apply, buttons.Cancel}, buttons.EditOnly)),
      m_notInserting(Targets({}, buttons.NotWhileInserting)), m_up(buttons.Up), m_down(buttons.Down),
      m_source(std::make_unique<TDataSource>()), m_link(std::make_unique<TLink>(this))
{
    setObjectName(QStringLiteral("qvGridEditButtons"));
    // The commands on the row being typed find it there, also a new one left empty (it is refused, not lost).
    for (const QPointer<QObject> &command : m_edit)
        if (auto *control = qobject_cast<QWidget *>(command.data()))
            KeepGridRowFor(control);
    m_link->SetDataSource(m_source.get());
    SetDataSet(dataSet);
}

TqvGridEditButtons::~TqvGridEditButtons()
{
    m_link.reset();
    m_source.reset(); // lets go of the data set
}

TDataSet *TqvGridEditButtons::DataSet() const
{
    return m_source->DataSet();
}

void TqvGridEditButtons::SetDataSet(TDataSet *dataSet)
{
    m_source->SetDataSet(dataSet);
    Follow(true);
}

TqvGridEditButtons::TTargets TqvGridEditButtons::Targets(std::initializer_list<QObject *> one,
                                                         const QList<QObject *> &more)
{
    TTargets targets;
    for (QObject *o : one)
        if (o)
            targets << o;
    for (QObject *o : more)
        if (o)
            targets << o;
    return targets;
}

void TqvGridEditButtons::Enable(const TTargets &targets, bool enabled)
{
    for (const QPointer<QObject> &o : targets) {
        if (auto *w = qobject_cast<QWidget *>(o.data()))
            w->setEnabled(enabled);
        else if (auto *a = qobject_cast<QAction *>(o.data()))
            a->setEnabled(enabled);
    }
}

void TqvGridEditButtons::Follow(bool always)
{
    const TDataSetState state = m_source->State();
    if (always || state != m_shown) {
        m_shown = state;
        switch (state) {
        case dsBrowse:
            Enable({m_add}, true);
            Enable(m_browse, true);
            Enable(m_edit, false);
            Enable(m_notInserting, true);
            break;
        case dsEdit:
        case dsInsert:
            Enable({m_add}, true); // it stores the row being typed first
            Enable(m_browse, false);
            Enable({m_up, m_down}, false);
            Enable(m_edit, true);
            Enable(m_notInserting, state == dsEdit);
            break;
        default: // closed: nothing can be applied or cancelled
            Enable(m_edit, false);
            break;
        }
    }
    if (state == dsBrowse && (m_up || m_down)) {
        TDataSet *rows = m_source->DataSet();
        const int count = rows->RecordCount();
        const int at = rows->RecNo();
        Enable({m_up}, count > 1 && at > 1);
        Enable({m_down}, count > 1 && at < count);
    }
}

TqvGridEditButtons *KeepGridButtons(QWidget *form, TDataSet *dataSet, const TqvGridButtons &buttons)
{
    return new TqvGridEditButtons(form, dataSet, buttons);
}

bool AppendGridRow(TDBGridEh *grid, const std::function<void(TDataSet *)> &fill)
{
    TDataSet *ds = grid ? grid->DataSet() : nullptr;
    if (!ds || !ds->Active() || !PostGridRow(grid))
        return false;
    grid->SelectedRows().Clear();
    ds->Append();
    if (fill) {
        TqvOnFailure drop([ds] { ds->Cancel(); }); // no half-filled row is left behind
        fill(ds);
    }
    grid->setFocus(); // what is typed next goes into the new row
    return true;
}
