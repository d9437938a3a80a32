/*
 * Turns tables of TqvFormAction rows into tool bars, menus and bound buttons, copies bars into
 * pop-up menus, and sets up grid columns and text boxes from column data. Each row other than a
 * separator passes through ApplyCommon, which names the control, records its enabling condition in
 * a TqvFormActions child of the window and connects its handler through the guard.
 * UpdateFormActions later runs the recorded conditions again. A menu named as a drop-down must be
 * built before the row that names it. Bar pop-ups hold no lasting items: they are refilled through
 * a TqvMenuMgr whenever they open.
 */
#include "core/forms/UFormKit.h"

#include "core/UdmConnect.h"
#include "platform/Exception.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UDeclaredLengths.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvimagelist.h"
#include "ui/Uqvmenumgr.h"
#include "ui/Uqvtoolbarmgr.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

const QString kSeparator = QStringLiteral("-");

// The window's record of its entries' enabling conditions (a child of the window, found by its name).
class TqvFormActions : public QObject {
public:
    explicit TqvFormActions(QWidget *form) : QObject(form) { setObjectName(QStringLiteral("qvFormActions")); }

    // Looks among direct children only, so the record of a window nested inside this one is not
    // mistaken for its own. The class has no Q_OBJECT macro, hence dynamic_cast rather than
    // qobject_cast. Without create the result is null for a window that has no conditions.
    static TqvFormActions *Of(QWidget *form, bool create)
    {
        auto *found = dynamic_cast<TqvFormActions *>(
            form->findChild<QObject *>(QStringLiteral("qvFormActions"), Qt::FindDirectChildrenOnly));
        if (!found && create)
            found = new TqvFormActions(form);
        return found;
    }

    // The condition must not be empty, because Update calls it unchecked; ApplyCommon adds only
    // rows that have one.
    void Add(QObject *control, std::function<bool()> enabled)
    {
        m_entries.push_back({QPointer<QObject>(control), std::move(enabled)});
    }

    void Update()
    {
        // A deleted control leaves a null QPointer, and its condition is no longer run. A
        // condition must not build further entries for the same window, since a growing vector
        // would invalidate this loop.
        for (const TEntry &e : m_entries) {
            if (!e.Control)
                continue;
            const bool on = e.Enabled();
            if (auto *action = qobject_cast<QAction *>(e.Control.data()))
                action->setEnabled(on);
            else if (auto *widget = qobject_cast<QWidget *>(e.Control.data()))
                widget->setEnabled(on);
        }
    }

private:
    struct TEntry {
        QPointer<QObject> Control;
        std::function<bool()> Enabled;
    };
    std::vector<TEntry> m_entries;
};

TqvImageList *MenuImages16()
{
    return dmImageList ? dmImageList->ImageListMenu16 : nullptr;
}

// The handler of an entry as the click of its control (the menu manager's copies share it): through the guard,
// pointed at the control the command came from.
void SetGuardedClick(QWidget *form, QObject *control, const TqvActionHandler &handler)
{
    if (!handler)
        return;
    // Held as QPointers because the click function may outlive both objects: with the window gone
    // the click does nothing, with only the control gone the handler gets the window.
    const QPointer<QWidget> window(form);
    const QPointer<QObject> source(control);
    SetOnClick(control, [window, source, handler](QObject *) {
        if (!window)
            return;
        // An action is no widget, so the tool button showing it is looked up at click time. An
        // item that appears only in a menu has none, and the handler then receives the window.
        QWidget *at = qobject_cast<QWidget *>(source.data());
        if (auto *action = qobject_cast<QAction *>(source.data()))
            at = ActionButton(window, action);
        RunGuarded(window.data(), [&] { handler(at ? at : window.data()); });
    });
}

// Sets the first enabled state from this row's condition alone; calling Update here would run the
// earlier rows' conditions again for each new row. A row without a condition keeps the control's
// state as it is.
void ApplyCommon(QWidget *form, QObject *control, const TqvFormAction &entry)
{
    control->setObjectName(entry.Name);
    if (entry.Enabled) {
        TqvFormActions::Of(form, true)->Add(control, entry.Enabled);
        const bool on = entry.Enabled();
        if (auto *action = qobject_cast<QAction *>(control))
            action->setEnabled(on);
        else if (auto *widget = qobject_cast<QWidget *>(control))
            widget->setEnabled(on);
    }
    SetGuardedClick(form, control, entry.Handler);
}

// A missing menu raises an exception while the window is being built, so a misspelt name or a
// wrong building order shows at once instead of leaving a button without its menu.
QMenu *DropDownOf(QWidget *form, const TqvFormAction &entry)
{
    if (entry.Menu.isEmpty())
        return nullptr;
    auto *menu = form->findChild<QMenu *>(entry.Menu);
    if (!menu)
        throw Exception(QStringLiteral("The window has no menu %1 for %2.").arg(entry.Menu, entry.Name));
    return menu;
}

QAction *NewAction(QWidget *form, const TqvFormAction &entry)
{
    // Owned by the window rather than by the bar or menu, and so found by FormAction among the
    // window's children.
    auto *action = new QAction(entry.Caption, form);
    if (!entry.Hint.isEmpty())
        action->setToolTip(entry.Hint);
    if (!entry.Shortcut.isEmpty())
        action->setShortcut(entry.Shortcut);
    action->setCheckable(entry.Options & faCheckable);
    if (entry.Image >= 0)
        SetImageIndex(action, entry.Image);
    return action;
}

} // namespace

QToolButton *ActionButton(const QWidget *form, const QAction *action)
{
    if (!form || !action)
        return nullptr;
    // Searches bars at any depth and stops at the first that shows the action, so an action placed
    // on two bars yields one button.
    for (QToolBar *bar : form->findChildren<QToolBar *>())
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(const_cast<QAction *>(action))))
            return button;
    return nullptr;
}

namespace {

// Adds the table's entries to the tool bar or menu; true when an entry has an image.
bool AddEntries(QWidget *form, QWidget *container, const std::vector<TqvFormAction> &table)
{
    bool anyImage = false;
    for (const TqvFormAction &entry : table) {
        if (entry.Name == kSeparator) {
            auto *separator = new QAction(container);
            separator->setSeparator(true);
            container->addAction(separator);
            continue;
        }
        QAction *action = NewAction(form, entry);
        QMenu *dropDown = DropDownOf(form, entry);
        if (dropDown)
            action->setMenu(dropDown);
        // The bar creates the tool button as the action is added, so widgetForAction below finds
        // nothing before this call.
        container->addAction(action);
        ApplyCommon(form, action, entry);
        if (auto *bar = qobject_cast<QToolBar *>(container))
            if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
                // Button and action share one name; lookups stay distinct because findChild also
                // goes by type.
                button->setObjectName(entry.Name);
                if (dropDown)
                    button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        anyImage = anyImage || entry.Image >= 0;
    }
    return anyImage;
}

} // namespace

QToolBar *BuildToolBar(QWidget *form, const QString &barName, const std::vector<TqvFormAction> &table,
                       Qt::ToolButtonStyle style, TqvImageList *images)
{
    auto *bar = new QToolBar(form);
    bar->setObjectName(barName);
    bar->setToolButtonStyle(style);
    bar->setMovable(false);
    const bool anyImage = AddEntries(form, bar, table);
    // The default list is taken only when some row has an image: a table with every Image at -1
    // and no list given leaves the bar without one. A list passed by the caller is set in either
    // case.
    if (!images && anyImage)
        images = MenuImages16();
    if (images)
        SetToolBarImages(bar, images);
    return bar;
}

QMenu *BuildMenu(QWidget *form, const QString &menuName, const std::vector<TqvFormAction> &table)
{
    auto *menu = new QMenu(form);
    menu->setObjectName(menuName);
    // AddEntries must stay the left operand: it builds the items, and they are needed even when
    // there is no image list.
    if (AddEntries(form, menu, table) && MenuImages16())
        SetMenuImages(menu, MenuImages16());
    return menu;
}

// Rows are bound in turn, so those before a missing button stay bound when the exception leaves.
// Separators have no meaning here: a "-" row is looked up as a button name and raises too.
void BindButtons(QWidget *form, const std::vector<TqvFormAction> &table)
{
    for (const TqvFormAction &entry : table) {
        auto *button = form->findChild<QAbstractButton *>(entry.Name);
        if (!button)
            throw Exception(QStringLiteral("The window has no button %1.").arg(entry.Name));
        if (!entry.Caption.isEmpty())
            button->setText(entry.Caption);
        if (!entry.Hint.isEmpty())
            button->setToolTip(entry.Hint);
        // Has to follow setText, which replaces the button's shortcut with the one its text
        // defines, or clears it when the text has no '&' mnemonic.
        if (!entry.Shortcut.isEmpty())
            button->setShortcut(entry.Shortcut);
        if (entry.Options & faCheckable)
            button->setCheckable(true);
        if (entry.Image >= 0) {
            SetImageIndex(button, entry.Image);
            if (TqvImageList *images = MenuImages16())
                button->setIcon(images->Icon(entry.Image));
        }
        // Only a tool button can take the menu with an arrow beside it; on another button the menu
        // is looked up, and must exist, but is not attached.
        if (QMenu *dropDown = DropDownOf(form, entry))
            if (auto *tool = qobject_cast<QToolButton *>(button)) {
                tool->setMenu(dropDown);
                tool->setPopupMode(QToolButton::MenuButtonPopup);
            }
        ApplyCommon(form, button, entry);
    }
}

QAction *FormAction(const QWidget *form, const QString &name)
{
    return form ? form->findChild<QAction *>(name) : nullptr;
}

void UpdateFormActions(QWidget *form)
{
    if (TqvFormActions *actions = form ? TqvFormActions::Of(form, false) : nullptr)
        actions->Update();
}

namespace {

// The copy of a button at the end of the pop-up, named as the button; a hidden button gives none. A tool
// button gives its image, a push button its image index.
void AddButtonCopy(TqvMenuMgr &manager, QMenu *popup, QAbstractButton *button)
{
    // Tests isHidden, not isVisible: a button that is merely inside a parent not on screen is
    // still copied.
    if (button->isHidden())
        return;
    // Comparing the counts keeps the name off an older item: with 3 items before and still 3
    // after, nothing was added and the third keeps its own name.
    const qsizetype before = popup->actions().size();
    if (auto *tool = qobject_cast<QToolButton *>(button))
        manager.AddSpeedButtonToMenu(popup, tool);
    else
        manager.AddButtonToMenu(popup, button);
    if (popup->actions().size() > before)
        popup->actions().last()->setObjectName(button->objectName());
}

// A frame drawn as a line between the buttons of a bar.
bool IsSeparatorLine(const QWidget *widget)
{
    const auto *frame = qobject_cast<const QFrame *>(widget);
    return frame && !qobject_cast<const QAbstractButton *>(widget) &&
           (frame->frameShape() == QFrame::VLine || frame->frameShape() == QFrame::HLine);
}

// A pop-up menu of the form with a menu manager of its own, filled anew through the guard as it opens.
QMenu *NewBarPopup(QWidget *form, const QString &popupName, std::function<QList<QWidget *>()> bars)
{
    auto *popup = new QMenu(form);
    popup->setObjectName(popupName);
    auto *manager = new TqvMenuMgr(form);
    if (TqvImageList *images = MenuImages16()) {
        manager->SetMenu(popup);
        manager->SetImageList(images);
    }
    // The window is the connection's context, so the raw manager and popup pointers, both owned by
    // it, are not used after it is destroyed.
    QObject::connect(popup, &QMenu::aboutToShow, form, [manager, popup, bars = std::move(bars)] {
        RunGuarded([&] { FillPopupFromBars(*manager, popup, bars()); });
    });
    return popup;
}

} // namespace

void FillPopupFromBars(TqvMenuMgr &manager, QMenu *popup, const QList<QWidget *> &bars)
{
    manager.SetMenu(popup);
    ClearMenu(popup);
    AddBarCopies(manager, popup, bars);
}

QMenu *AttachBarPopup(QWidget *form, const QString &popupName, std::function<QList<QWidget *>()> bars)
{
    QMenu *popup = NewBarPopup(form, popupName, std::move(bars));
    form->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(form, &QWidget::customContextMenuRequested, popup,
                     [form, popup](const QPoint &at) { popup->exec(form->mapToGlobal(at)); });
    return popup;
}

QMenu *AttachControlPopup(QWidget *form, const QList<QWidget *> &controls, const QString &popupName,
                          std::function<QList<QWidget *>()> bars)
{
    QMenu *popup = NewBarPopup(form, popupName, std::move(bars));
    for (QWidget *control : controls) {
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(control, &QWidget::customContextMenuRequested, popup, [control, popup](const QPoint &at) {
            // A scrolling control reports the click in its viewport.
            auto *area = qobject_cast<QAbstractScrollArea *>(control);
            popup->exec((area ? area->viewport() : control)->mapToGlobal(at));
        });
    }
    return popup;
}

void AddBarCopies(TqvMenuMgr &manager, QMenu *popup, const QList<QWidget *> &bars)
{
    // Set here as well because this function may be called on its own to append to a menu.
    manager.SetMenu(popup);
    enum { Nothing, Button, Line, Bar } last = Nothing; // what the previous entry was
    for (QWidget *bar : bars) {
        if (!bar)
            continue;
        auto *button = qobject_cast<QAbstractButton *>(bar);
        const bool line = !button && IsSeparatorLine(bar);
        // Separates this entry from the previous one unless there is none, that one was a line, or
        // both are buttons. For {bar, A, B, line, C} the result is the bar's items, separator, A,
        // B, separator, C. A leading line adds nothing, and two lines in a row add one separator.
        // Items already in the pop-up do not count, so none is put between them and the first
        // copy.
        if (last != Nothing && last != Line && !(button && last == Button))
            manager.NewBottomLine(popup);
        last = button ? Button : line ? Line : Bar;
        if (button || line) {
            if (button)
                AddButtonCopy(manager, popup, button);
            continue;
        }
        if (auto *toolBar = qobject_cast<QToolBar *>(bar)) {
            manager.AddToolBarToMenu(popup, toolBar, false);
            continue;
        }
        for (QToolButton *child : bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly))
            AddButtonCopy(manager, popup, child);
    }
}

void AddGridColumns(TDBGridEh *grid, std::span<const TqvColumnSpec> specs)
{
    for (const TqvColumnSpec &spec : specs) {
        // A width of 0 or less is passed as -1, which leaves the width to the grid.
        TColumnEh *column =
            grid->Columns().Add(QString::fromLatin1(spec.Field), ColumnCaption(spec), spec.Width > 0 ? spec.Width : -1);
        // One alignment applies, with left before right before centre if several flags are set;
        // with none the column's alignment is not touched.
        if (spec.Options & colLeft)
            column->SetAlignment(taLeftJustify);
        else if (spec.Options & colRight)
            column->SetAlignment(taRightJustify);
        else if (spec.Options & colCenter)
            column->SetAlignment(taCenter);
        if (spec.Options & colHidden)
            column->SetVisible(false);
        if (spec.Options & colSum)
            column->Footer().ValueType = fvtSum;
        if (spec.Options & colSortUp)
            column->Title.SetSortMarker(smUpEh);
    }
}

// --- Text boxes of a column -------------------------------------------------------------------------------

namespace {

// The characters the column holds: as the program's connection reads the table, else as the scripts declare.
int ColumnLength(const QString &table, const QString &column)
{
    if (dmConnect && dmConnect->ADOConnection) {
        const TTableInfo info = dmConnect->ADOConnection->CachedTableInfo(table);
        // A column found with a type other than ftString gives 0, meaning no limit; a column not
        // found falls through to the declared length.
        if (const TColumnInfo *c = info.Find(column))
            return c->type == ftString ? c->size : 0;
    }
    return dblength::DeclaredTextLength(table, column);
}

// The caption given, else the text of the label whose buddy the box is ("操 作 员：" gives 操作员).
QString BoxCaption(QWidget *box, const QString &caption)
{
    if (!caption.isEmpty() || !box)
        return caption;
    for (const QLabel *label : box->window()->findChildren<QLabel *>()) {
        if (label->buddy() != box)
            continue;
        QString text = label->text();
        text.remove(QLatin1Char('&'));
        // Blanks go before the colons, so one after the colon cannot stop the loop below: "&Area :
        // " becomes "Area:" and then "Area". Blanks inside go as well: "Room No:" gives "RoomNo".
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        while (text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':')))
            text.chop(1);
        return text;
    }
    return caption;
}

} // namespace

int LimitToColumn(QLineEdit *edit, const QString &table, const QString &column, const QString &caption)
{
    const int size = ColumnLength(table, column);
    LimitTypedText(edit, size);
    MarkColumnBox(edit, table, column, BoxCaption(edit, caption), size);
    return size;
}

int LimitToColumn(QComboBox *box, const QString &table, const QString &column, const QString &caption)
{
    const int size = ColumnLength(table, column);
    // A combo box that is not editable has no line edit, so no typing limit is set and the box is
    // only marked.
    if (box && box->lineEdit())
        if (TqvTextLengthLimit *limit = LimitTypedText(box->lineEdit(), size))
            limit->Offered = [box](const QString &text) { return box->findText(text, Qt::MatchExactly) >= 0; };
    MarkColumnBox(box, table, column, BoxCaption(box, caption), size);
    return size;
}

int LimitToColumn(QPlainTextEdit *memo, const QString &table, const QString &column, const QString &caption)
{
    const int size = ColumnLength(table, column);
    LimitTypedText(memo, size);
    MarkColumnBox(memo, table, column, BoxCaption(memo, caption), size);
    return size;
}
