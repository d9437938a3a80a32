#include "ui/Uqvcontrolsfunc.h"

#include "ui/html/UqvBalloonHintMgr.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>
#include <QWidget>
#include <algorithm>

void AddRichEditLine(QTextEdit *edit, const QString &text, TColor color, int lineLimit)
{
    if (!edit)
        return;
    QTextDocument *doc = edit->document();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    auto lineCount = [doc]() { return doc->isEmpty() ? 0 : doc->blockCount(); };
    while (lineCount() > lineLimit) {
        QTextCursor first(doc);
        if (doc->blockCount() == 1) {
            first.select(QTextCursor::Document);
            first.removeSelectedText();
            break;
        }
        first.setPosition(doc->firstBlock().position());
        first.setPosition(doc->firstBlock().next().position(), QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    cursor.movePosition(QTextCursor::End);
    if (!doc->isEmpty())
        cursor.insertBlock();
    QTextCharFormat format;
    format.setForeground(ColorToQColor(color));
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = t.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(lines[i], format);
    }
    cursor.endEditBlock();
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    if (QScrollBar *bar = edit->verticalScrollBar())
        bar->setValue(bar->maximum());
}

QString MoneyKeyRefusal(QObject *sender, QChar &key)
{
    const char16_t k = key.unicode();
    const bool digit = k >= u'0' && k <= u'9';
    const bool allowed = digit || k == u'.' || k == 8 || k == u'-' || k == 13;
    if (!allowed) {
        key = QChar(0);
        return QStringLiteral("金额只能输入数字、小数点和负号。");
    }
    auto *edit = qobject_cast<QLineEdit *>(sender);
    if (!edit)
        return QString();
    // A selection (Ctrl+A, a field tabbed into) is replaced by the typed character: the rules look at the
    // text without it, with the caret where it began.
    QString rest = edit->text();
    int caret = edit->cursorPosition();
    if (edit->hasSelectedText()) {
        caret = edit->selectionStart();
        rest.remove(caret, edit->selectedText().size());
    }
    const QString text = rest.trimmed();
    const int point = text.indexOf(QLatin1Char('.'));
    const int minus = text.indexOf(QLatin1Char('-'));
    QString refusal;
    if (k == u'.' && point >= 0)
        refusal = QStringLiteral("金额只能有一个小数点。");
    else if (k == u'-' && minus >= 0)
        refusal = QStringLiteral("金额只能有一个负号。");
    else if (digit && caret >= rest.length() && point >= 0 && text.length() - point - 1 >= 3)
        refusal = QStringLiteral("金额最多只能输入 3 位小数。");
    else if (digit && caret < rest.length() && minus >= 0 && caret <= minus)
        refusal = QStringLiteral("负号只能在金额的最前面。");
    if (!refusal.isEmpty()) {
        key = QChar(0);
        return refusal;
    }
    if (k == u'-') {
        // Through the edit's own typing, so that whoever follows what the clerk types (a data-aware edit
        // writing its field) sees the sign too.
        edit->deselect();
        edit->setText(rest);
        edit->setCursorPosition(0);
        edit->insert(QStringLiteral("-"));
        edit->setCursorPosition(caret + 1);
        key = QChar(0);
    }
    return QString();
}

void FilterMoneyKey(QObject *sender, QChar &key)
{
    MoneyKeyRefusal(sender, key);
}

bool IsMoneyText(const QString &text)
{
    static const QRegularExpression money(QStringLiteral("^\\s*-?\\d*\\.?\\d*\\s*$"));
    return money.match(text).hasMatch();
}

namespace {
const QString kNoAmount = QStringLiteral("金额只能输入数字、小数点和负号。");

// What a money edit takes besides typed keys (a paste, a drop): an amount's characters only. Every such text
// is acceptable as it stands (an empty edit or a lone sign too), so that Enter and leaving the edit still
// report the edit as finished.
class TqvMoneyValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override { return IsMoneyText(input) ? Acceptable : Invalid; }
};

class TqvMoneyKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(event);
            // Only a character that would be typed into the text is ruled on: Tab, Escape and the like move
            // on or close as in any edit (Backspace and Enter pass the rules anyway).
            if (ke->text().size() == 1 && ke->text().at(0).isPrint() &&
                !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                QChar key = ke->text().at(0);
                const QString refusal = MoneyKeyRefusal(watched, key);
                if (!refusal.isEmpty())
                    Tell(watched, refusal);
                if (key.isNull())
                    return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

public:
    static void Tell(QObject *edit, const QString &text)
    {
        if (auto *control = qobject_cast<QWidget *>(edit))
            g_BalloonHintMgr->ShowControlHint(control, QString(), text);
    }
};
} // namespace

void InstallMoneyKeyFilter(QLineEdit *edit)
{
    if (!edit)
        return;
    edit->installEventFilter(new TqvMoneyKeyFilter(edit));
    // An edit with a validator of its own keeps it; the key filter still holds its typing to an amount.
    if (!edit->validator())
        edit->setValidator(new TqvMoneyValidator(edit));
    // A pasted or dropped text that is no amount is not taken; the clerk is told why. (A text the window
    // sets itself is never refused, and never told: the edit has no focus then, or the text was typed.)
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        if (edit->hasFocus())
            TqvMoneyKeyFilter::Tell(edit, kNoAmount);
    });
}

void ShowTopMostNoActivate(QWidget *form)
{
    if (!form)
        return;
    form->setAttribute(Qt::WA_ShowWithoutActivating, true);
    if (!(form->windowFlags() & Qt::WindowStaysOnTopHint))
        form->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    form->show();
    form->raise();
    form->setVisible(true);
}

void FitFormToWorkArea(QWidget *form, QPoint &position)
{
    if (!form)
        return;
    int x = position.x(), y = position.y();
    QScreen *screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = form->frameGeometry().size();
    if (screen) {
        const QRect wa = screen->availableGeometry();
        const int waRight = wa.x() + wa.width(), waBottom = wa.y() + wa.height();
        if (y + size.height() > waBottom)
            y -= size.height();
        if (x + size.width() > waRight)
            x = waRight - size.width();
        if (x < 0)
            x = 0;
        if (y < 0)
            y = 0;
        if (y > waBottom)
            y = waBottom - size.height();
    }
    form->move(x, y);
    position = QPoint(x, y);
}

void PaintFocusCream(QWidget *control, bool focused)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, focused ? ColorToQColor(clCream) : QColor(Qt::white));
    control->setPalette(palette);
}

int CaptionRoom(const QWidget *window)
{
    constexpr int kFrameIconAndButtons = 128;
    if (!window)
        return 0;
    QFont bold = window->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + kFrameIconAndButtons;
}

void KeepCaptionWhole(QWidget *window)
{
    if (!window)
        return;
    const int room = CaptionRoom(window);
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
            grid->addItem(new QSpacerItem(room, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                          grid->columnCount());
        return;
    }
    window->setMinimumWidth(std::max(window->minimumWidth(), room));
}

int ExecMessageBox(QMessageBox &box)
{
    KeepCaptionWhole(&box);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box.exec();
}

TqvHiddenWhileNested::TqvHiddenWhileNested(QWidget *window)
    : m_window(window), m_wasVisible(window && window->isVisible())
{
    // The widget's own hiding, not QDialog's, which would also end the dialog's modal run.
    if (m_wasVisible)
        m_window->QWidget::setVisible(false);
}

void TqvHiddenWhileNested::Done(int result)
{
    auto *dialog = qobject_cast<QDialog *>(m_window.data());
    if (!dialog)
        return;
    if (m_wasVisible) {
        // Shown to Qt, not on the screen, so that its own hiding ends the run.
        dialog->setAttribute(Qt::WA_DontShowOnScreen, true);
        dialog->QWidget::setVisible(true);
    }
    dialog->done(result);
    dialog->setAttribute(Qt::WA_DontShowOnScreen, false);
    m_wasVisible = false;
}

TqvHiddenWhileNested::~TqvHiddenWhileNested()
{
    if (!m_wasVisible || !m_window)
        return;
    // Back in front and, unless it shows without taking the focus, active: the keys typed next reach it.
    m_window->setVisible(true);
    m_window->raise();
    if (!m_window->testAttribute(Qt::WA_ShowWithoutActivating))
        m_window->activateWindow();
}
