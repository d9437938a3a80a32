#pragma once
// Small helpers over controls: a coloured log line in a rich edit, the key filter of money edits, showing a
// pop-up without taking the focus, fitting a pop-up into the work area, the cream colour of a focused entry
// control, and a modal window stepping aside for a window opened from it.
#include "ui/Uqvcolor.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>

class QLineEdit;
class QMessageBox;
class QTextEdit;
class QWidget;

// Inside one edit of the document: deletes the first line while the edit holds more lines than the limit,
// then adds the text (line breaks make several lines) as new lines in the colour and scrolls to the bottom.
// The edit so ends with at most limit + 1 lines before the new text.
void AddRichEditLine(QTextEdit *edit, const QString &text, TColor color, int lineLimit);

// The key filter of money and amount edits: digits, one point and a minus sign in front pass, besides
// backspace and Enter; `key` becomes 0 when the typed character is refused; typing '-' puts a minus sign in
// front of the text (and the key is then refused). Selected text is replaced by the typed character: the
// rules apply to the text without it, so "-" over a whole selected text starts a new negative amount.
void FilterMoneyKey(QObject *sender, QChar &key);
// The same, with why a refused character was refused (empty when it passed, or was the minus put in front).
QString MoneyKeyRefusal(QObject *sender, QChar &key);
// Whether the text can stand in a money edit: blanks around an optional minus sign, digits and one point.
bool IsMoneyText(const QString &text);
// Makes the edit a money edit: FilterMoneyKey on every character typed (Tab, Escape and the other keys that
// type nothing pass as in any edit), and a text put in by other means (pasted, dropped) that is no amount is
// not taken. A refusal is told in a balloon at the edit.
void InstallMoneyKeyFilter(QLineEdit *edit);

// Shows the window on top of the other top-most windows without activating it.
void ShowTopMostNoActivate(QWidget *form);

// Places a pop-up window with its top-left corner at the position, inside the work area of the screen at
// that point: it opens upwards when it would stand out below, is moved left when it would stand out at the
// right, and never starts at a negative coordinate. `position` receives the place taken.
void FitFormToWorkArea(QWidget *form, QPoint &position);

// Paints an entry control cream while it has the focus (`focused`) and white again when it lost it. The
// colour goes into the control's palette: a style sheet set or cleared at a focus change would replace the
// control's style while the control is still using it (a combo box opening its list hands the focus to the
// list in the middle of opening it).
void PaintFocusCream(QWidget *control, bool focused);

// A window manager draws a window's caption between the frame's icon and its buttons: a window only as wide as
// a short text ("过滤完毕.") showed "…" for its caption. The room a window needs for its whole caption (in the
// bold face that title bars use) beside them, and the one rule that keeps it: a message box (which sizes
// itself by its layout) gets a spacer as wide; any other window takes it as its least width.
int CaptionRoom(const QWidget *window);
void KeepCaptionWhole(QWidget *window);
// Runs a message box of the program: its caption kept whole, above the other windows; returns what exec returns.
int ExecMessageBox(QMessageBox &box);

// Hides a window while a window opened from it runs (the set-up window of a picker, a report's preview),
// and gives it back its visibility when the scope ends, in every case. A dialog's own modal run goes on:
// QDialog::hide() would end it, leaving the dialog shown again afterwards but no longer modal to Qt, and
// every other window blocked once it is gone.
class TqvHiddenWhileNested {
public:
    explicit TqvHiddenWhileNested(QWidget *window);
    ~TqvHiddenWhileNested();
    // A dialog whose work is done while it is hidden ends its modal run with the result and stays hidden: it is
    // not shown again when the scope ends (QDialog::done() on a dialog hidden by the widget's own hiding would
    // leave its modal run going, every other window blocked by a dialog nobody sees).
    void Done(int result);
    TqvHiddenWhileNested(const TqvHiddenWhileNested &) = delete;
    TqvHiddenWhileNested &operator=(const TqvHiddenWhileNested &) = delete;

private:
    QPointer<QWidget> m_window;
    bool m_wasVisible;
};
