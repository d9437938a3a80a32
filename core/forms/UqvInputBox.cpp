/*
 * Asks for one line of text in a modal box and closes with success only once the text is accepted.
 * btnOkClick first checks the column limits, then calls the caller's function if there is one, and
 * stores the trimmed text in m_taken just before accept. InputText works with such a function,
 * InputColumnText with a column limit alone; both write the caller's variable only after success.
 */
#include "core/forms/UqvInputBox.h"

#include "core/forms/UFormKit.h"
#include "ui/UDBCtrls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TqvInputBox::TqvInputBox(QWidget *owner, const QString &caption, const QString &prompt, const QString &text,
                         TqvTakeText take, int maxLength)
    : QDialog(owner), m_take(std::move(take))
{
    setObjectName(QStringLiteral("InputBox"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    LabelPrompt = new QLabel(prompt, this);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    // A hidden label takes no room in the layout, so without a prompt the field moves to the top.
    LabelPrompt->setVisible(!prompt.isEmpty());
    layout->addWidget(LabelPrompt);
    EditText = new QLineEdit(this);
    EditText->setObjectName(QStringLiteral("EditText"));
    EditText->setMinimumWidth(260);
    if (maxLength > 0)
        LimitTypedText(EditText, maxLength);
    EditText->setText(text);
    LabelPrompt->setBuddy(EditText);
    layout->addWidget(EditText);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { btnOkClick(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    EditText->setFocus();
}

void TqvInputBox::btnOkClick()
{
    const QString typed = EditText->text().trimmed();
    // A text stored longer before than its column holds (a field limited to a column shows it whole).
    TqvRefusal refusal = CheckColumnBoxes(this);
    if (refusal.IsRefused()) {
        ShowRefusal(this, refusal);
        return;
    }
    try {
        if (m_take)
            refusal = m_take(typed);
    } catch (const EqvRefused &e) {
        // A returned and a raised refusal end in the same variable and are shown alike below.
        // Other exceptions leave the method before m_taken is set and the box is accepted.
        refusal = e.Refusal();
    }
    if (refusal.IsRefused()) {
        ShowBalloon(EditText, refusal.Text); // whatever the refusal names: the box has this one field
        return;
    }
    m_taken = typed;
    accept();
}

bool InputText(QWidget *owner, const QString &caption, const QString &prompt, QString &text, const TqvTakeText &take,
               int maxLength)
{
    TqvInputBox box(owner, caption, prompt, text, take, maxLength);
    if (box.exec() != QDialog::Accepted)
        return false;
    text = box.Text();
    return true;
}

bool InputColumnText(QWidget *owner, const QString &title, const QString &prompt, QString &value, const QString &table,
                     const QString &column, const QString &caption)
{
    // The null function leaves m_take empty, so the column check is the only one made on
    // confirming.
    TqvInputBox box(owner, title, prompt, value, nullptr);
    if (auto *field = box.findChild<QLineEdit *>(QStringLiteral("EditText")))
        LimitToColumn(field, table, column, caption);
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.Text();
    return true;
}
