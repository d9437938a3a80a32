#pragma once
// The program's one-line input box: a caption, a prompt above one field, "确定" and "取消". Unlike a plain
// input box it never closes on a text that will not be taken: "确定" hands the trimmed text to the caller's
// `take` (which checks it and may store it, in one record operation), and a refusal that comes back (or is
// raised as EqvRefused) shows as the program's balloon at the field, the box staying open with the text as
// typed; any other failure is shown by the window kit's guard and the box stays open as well. The field takes no
// more characters than `maxLength` (0: no limit), as every entry field of a column does.
//
//     QString name;
//     if (!InputText(this, QStringLiteral("增加新组"), QString(), name,
//                    [](const QString &typed) { return AddFenZu(typed); }, GroupNameLength()))
//         return;           // 取消: nothing was taken
//     ReopenGroups(name);   // the trimmed name taken
#include "core/UqvRefusal.h"

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

using TqvTakeText = std::function<TqvRefusal(const QString &text)>;

class TqvInputBox : public QDialog {
    Q_OBJECT
public:
    TqvInputBox(QWidget *owner, const QString &caption, const QString &prompt, const QString &text, TqvTakeText take,
                int maxLength = 0);

    // The trimmed text taken by 确定.
    QString Text() const { return m_taken; }

protected:
    // The field, for a dialog built on the box (its own object name).
    QLineEdit *Field() const { return EditText; }

private:
    QLabel *LabelPrompt;
    QLineEdit *EditText;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    TqvTakeText m_take;
    QString m_taken;
};

// Runs the box modally; true when 确定 had the text taken, which `text` then holds (trimmed).
bool InputText(QWidget *owner, const QString &caption, const QString &prompt, QString &text, const TqvTakeText &take,
               int maxLength = 0);

// Asks for one line of text that goes into a text column (the input box with the title and the prompt, `value`
// shown first): its field takes what the column holds. True when the operator confirmed, with the trimmed text in
// `value`.
bool InputColumnText(QWidget *owner, const QString &title, const QString &prompt, QString &value, const QString &table,
                     const QString &column, const QString &caption);
