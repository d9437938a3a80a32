#include "core/UqvGuarded.h"

#include "platform/db/UDbCommon.h"
#include "platform/db/UField.h"
#include "ui/UDBGridEh.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <QtGlobal>
#include <vector>

namespace {

// The windows of the guarded actions running on this thread, innermost last.
thread_local std::vector<QPointer<QWidget>> t_guardWindows;

// The window's control of the refusal's name; null when the refusal names none or the window lacks it.
QWidget *RefusalControl(QWidget *window, const TqvRefusal &refusal)
{
    return window && !refusal.Control.isEmpty() ? window->findChild<QWidget *>(refusal.Control) : nullptr;
}

// The grid of the window that shows the field the refusal names (a refused row's field): of several, the one
// whose row is being typed, else one in sight; null when none shows it.
TDBGridEh *RefusalGrid(QWidget *window, const TqvRefusal &refusal)
{
    if (!window || refusal.Control.isEmpty())
        return nullptr;
    TDBGridEh *found = nullptr;
    int best = -1;
    for (TDBGridEh *grid : window->findChildren<TDBGridEh *>()) {
        const TColumnEh *column = grid->FieldColumns(refusal.Control);
        if (!column || !column->Visible() || !column->Field())
            continue;
        const TDataSet *ds = grid->DataSet();
        const int rank =
            (ds && (ds->State() == dsEdit || ds->State() == dsInsert) ? 2 : 0) + (grid->isVisible() ? 1 : 0);
        if (rank > best) {
            best = rank;
            found = grid;
        }
    }
    return found;
}

// The properties MarkColumnBox gives a box.
constexpr char kColumnProperty[] = "vexoColumn";         // "table.column" in lower case
constexpr char kCaptionProperty[] = "vexoColumnCaption"; // the caption beside the box
constexpr char kSizeProperty[] = "vexoColumnSize";       // the characters the column holds
constexpr char kShownProperty[] = "vexoColumnShown";     // the text the box showed when it was marked

// The text a box holds (a line edit, a combo box's, a plain-text box's).
QString BoxText(const QWidget *box)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(box))
        return memo->toPlainText();
    return QString();
}

// The window's box marked for the column: of the table when both name one, else by the column alone.
QWidget *ColumnBox(QWidget *window, const QString &table, const QString &column)
{
    if (!window || column.isEmpty())
        return nullptr;
    const QString wanted = column.trimmed().toLower();
    for (QWidget *box : window->findChildren<QWidget *>()) {
        const QString marked = box->property(kColumnProperty).toString();
        if (marked.isEmpty())
            continue;
        const qsizetype dot = marked.indexOf(QLatin1Char('.'));
        if (marked.mid(dot + 1) != wanted)
            continue;
        if (table.isEmpty() || marked.left(dot) == table.trimmed().toLower())
            return box;
    }
    return nullptr;
}

// Every tab or stacked page between the window and the control shows the page that holds the control.
void BringPagesForward(QWidget *window, QWidget *control)
{
    for (QWidget *w = control; w && w != window; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
}

} // namespace

void ShowBalloon(QWidget *control, const QString &text, TqvBalloonFocus focus, const QString &title)
{
    if (control && focus == TqvBalloonFocus::Focus)
        control->setFocus();
    g_BalloonHintMgr->ShowControlHint(control, title, text);
}

void ShowRefusal(QWidget *window, const TqvRefusal &refusal, TqvBalloonFocus focus)
{
    QWidget *control = RefusalControl(window, refusal);
    if (!control) {
        if (TDBGridEh *grid = RefusalGrid(window, refusal)) {
            BringPagesForward(window, grid);
            if (grid->ShowCellHint(refusal.Control, refusal.Text))
                return;
            control = grid;
        }
    }
    if (control)
        BringPagesForward(window, control);
    ShowBalloon(control ? control : window, refusal.Text, focus);
}

TqvGuardWindow::TqvGuardWindow(QWidget *window)
{
    t_guardWindows.emplace_back(window);
}

TqvGuardWindow::~TqvGuardWindow()
{
    t_guardWindows.pop_back();
}

QWidget *TqvGuardWindow::Current()
{
    return t_guardWindows.empty() ? nullptr : t_guardWindows.back().data();
}

void MarkColumnBox(QWidget *box, const QString &table, const QString &column, const QString &caption, int size)
{
    if (!box)
        return;
    box->setProperty(kColumnProperty, table.trimmed().toLower() + QLatin1Char('.') + column.trimmed().toLower());
    box->setProperty(kCaptionProperty, caption);
    box->setProperty(kSizeProperty, size);
    box->setProperty(kShownProperty, BoxText(box));
}

TqvRefusal CheckColumnBoxes(QWidget *window)
{
    if (!window)
        return {};
    for (QWidget *box : window->findChildren<QWidget *>()) {
        if (box->property(kColumnProperty).toString().isEmpty())
            continue;
        const int size = box->property(kSizeProperty).toInt();
        const QString text = BoxText(box);
        const int length = TextCharacters(text.trimmed());
        if (size <= 0 || length <= size || text == box->property(kShownProperty).toString())
            continue;
        return {box->objectName(), FieldTooLongText(box->property(kCaptionProperty).toString(), size, length)};
    }
    return {};
}

bool ShowRefusedAtControl(const Exception &refused)
{
    QWidget *window = TqvGuardWindow::Current();
    if (const auto *tooLong = dynamic_cast<const EFieldTooLong *>(&refused)) {
        if (QWidget *box = ColumnBox(window, tooLong->Table, tooLong->FieldName)) {
            const int length = tooLong->Length > 0 ? tooLong->Length : TextCharacters(BoxText(box).trimmed());
            BringPagesForward(window, box);
            ShowBalloon(box, FieldTooLongText(box->property(kCaptionProperty).toString(), tooLong->Size, length));
            return true;
        }
    }
    const TqvRefusal refusal{refused.Subject(), refused.Message()};
    if (!RefusalControl(window, refusal) && !RefusalGrid(window, refusal))
        return false;
    ShowRefusal(window, refusal);
    return true;
}

namespace qvguard {

void RunDropping(const std::function<void()> &action) noexcept
{
    try {
        action();
    } catch (const std::exception &e) {
        qWarning("a restore failed while another failure left its scope: %s", e.what());
    } catch (...) {
        qWarning("a restore failed while another failure left its scope");
    }
}

void RunShowing(const std::function<void()> &action) noexcept
{
    try {
        RunGuarded(action);
    } catch (...) {
        // Not a std::exception (the guard lets those pass), or the display itself failed: nobody to tell.
        qWarning("a restore failed at the end of its scope");
    }
}

} // namespace qvguard
