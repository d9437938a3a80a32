/*
 * Asks for one day in a modal dialog that starts at the server's date. SelectDate builds the form,
 * runs it, copies the day out when it was confirmed and then destroys it; the caller's date is
 * written in that one case only. While the dialog runs, FrmSelectDate gives other code access to
 * it.
 */
#include "ui/html/UfrmSelectDate.h"
#include "ui/Uqvblocking.h"
#include "ui/html/UqvPickerSources.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <memory>

namespace {
QPointer<TfrmSelectDate> frmSelectDate;
} // namespace

TfrmSelectDate *FrmSelectDate()
{
    return frmSelectDate;
}

TfrmSelectDate::TfrmSelectDate(QWidget *owner, const QString &what)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelectDate"));
    setWindowTitle(QStringLiteral("选择报表日期"));
    setFont(QFont(QStringLiteral("宋体"), 9));
    DatePicker = new QDateEdit(this);
    DatePicker->setObjectName(QStringLiteral("DatePicker"));
    DatePicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DatePicker->setCalendarPopup(true);
    btnOk = new QPushButton(QStringLiteral("确认"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(DatePicker);
    layout->addStretch();
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(308, 116);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(QStringLiteral("选择 '") + what + QStringLiteral("' 的日期"));
    DatePicker->setDate(qvpickers::ServerTime().date());
    btnOk->setFocus();
    // Centred over the program's main window, or over the owner's window when there is none.
    QWidget *centre = MainForm();
    // Without a main window and without an owner no move is made, and the position is left to the
    // platform.
    if (!centre && owner)
        centre = owner->window();
    // With the 308 by 116 size set above, rect().center() is (153, 57), so a centre at (960, 540)
    // puts the dialog at (807, 483). The dialog's own title bar is not counted.
    if (centre)
        move(centre->frameGeometry().center() - rect().center());
}

TfrmSelectDate::~TfrmSelectDate()
{
    if (frmSelectDate == this)
        frmSelectDate = nullptr;
}

bool SelectDate(QWidget *owner, const QString &what, QDate &date)
{
    auto form = std::make_unique<TfrmSelectDate>(owner, what);
    frmSelectDate = form.get();
    const int result = form->exec();
    const bool chosen = result != QDialog::Rejected;
    // The picker is a child of the form, so its date must be read before the reset below.
    if (chosen)
        date = form->DatePicker->date();
    form.reset();
    frmSelectDate = nullptr;
    return chosen;
}
