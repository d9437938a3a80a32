/*
 * Lets the user enter or change one rebate application against the member's current point account.
 * The constructor builds the fields, has the record calculate its points and shows them, then
 * loads the stored entries when the mode is not 0. Confirming reads the fields into a copy of the
 * record, checks that copy and writes it back to the caller's record only when every check has
 * passed. The caller learns the outcome from the bool of the show function and does the storing
 * itself.
 */
#include "cashier/forms/UfrmAgreeRewardEdit.h"

#include "cashier/UqvMoneyInput.h"
#include "cashier/forms/URewardWindowParts.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreeReward.h"
#include "platform/Exception.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// The object name is read as Latin-1, so it must be plain ASCII like the four names passed below.
// The parent group box owns the label, and nobody deletes it by hand.
QLabel *ValueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(100);
    return l;
}
} // namespace

// The record is held by reference, so it must outlive the dialog. Any mode other than 0 is treated
// as a change and preloads the fields.
TfrmAgreeRewardEdit::TfrmAgreeRewardEdit(QWidget *owner, TAgreeReward &reward, int mode)
    : QDialog(owner), m_reward(reward)
{
    setObjectName(QStringLiteral("frmAgreeRewardEdit"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    layout->addLayout(row);

    auto *apply = new QGroupBox(QStringLiteral("返点申请"), this);
    auto *form = new QFormLayout(apply);
    EditReturnPoints = new QLineEdit(apply);
    EditReturnPoints->setObjectName(QStringLiteral("EditReturnPoints"));
    EditAgreeReward = new QLineEdit(apply);
    EditAgreeReward->setObjectName(QStringLiteral("EditAgreeReward"));
    InstallMoneyKeyFilter(EditReturnPoints);
    InstallMoneyKeyFilter(EditAgreeReward);
    form->addRow(QStringLiteral("申请返点数"), EditReturnPoints);
    form->addRow(QStringLiteral("申请返点金额"), EditAgreeReward);
    Memo1 = new QPlainTextEdit(apply);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(70);
    form->addRow(QStringLiteral("备注"), Memo1);
    auto *styles = new QGroupBox(QStringLiteral("返点方式"), apply);
    styles->setObjectName(QStringLiteral("RadioGroupRewardStyle"));
    auto *styleLayout = new QVBoxLayout(styles);
    // The index of a button is the style number itself: btnOkClick stores 1 when button 1 is
    // checked and 0 otherwise. The buttons share one parent, so Qt keeps them mutually exclusive.
    for (int i = 0; i < 2; ++i) {
        RadioStyle[i] = new QRadioButton(RewardStyleName(i), styles);
        RadioStyle[i]->setObjectName(QStringLiteral("RadioStyle%1").arg(i));
        styleLayout->addWidget(RadioStyle[i]);
    }
    form->addRow(styles);
    row->addWidget(apply, 3);

    auto *points = new QGroupBox(QStringLiteral("积分状态"), this);
    auto *pointsForm = new QFormLayout(points);
    lblTotalPoints = ValueLabel(points, "lblTotalPoints");
    lblAuditedReturnPoints = ValueLabel(points, "lblAuditedReturnPoints");
    lblNotAuditedReturnPoints = ValueLabel(points, "lblNotAuditedReturnPoints");
    lblLeftPoints = ValueLabel(points, "lblLeftPoints");
    pointsForm->addRow(QStringLiteral("累计积分"), lblTotalPoints);
    pointsForm->addRow(QStringLiteral("已使用返点数"), lblAuditedReturnPoints);
    pointsForm->addRow(QStringLiteral("待审核返点数"), lblNotAuditedReturnPoints);
    pointsForm->addRow(QStringLiteral("可用积分"), lblLeftPoints);
    row->addWidget(points, 2);

    const rewardwin::TDialogButtons buttons = rewardwin::AddDialogButtons(this, layout, [this] { btnOkClick(); });
    btnOk = buttons.Ok;
    btnOk->setDefault(true);
    btnCancel = buttons.Cancel;

    // Must run before the four labels are filled, and btnOkClick later compares the entry with the
    // AvailablePoints left by this call. The figures are not calculated again while the dialog is
    // open.
    m_reward.CalcPoints();
    lblTotalPoints->setText(rewardwin::PointsText(m_reward.TotalPoints));
    lblAuditedReturnPoints->setText(rewardwin::PointsText(m_reward.ApprovedPoints));
    lblNotAuditedReturnPoints->setText(rewardwin::PointsText(m_reward.PendingPoints));
    lblLeftPoints->setText(rewardwin::PointsText(m_reward.AvailablePoints));
    if (mode == 0) {
        setWindowTitle(QStringLiteral("新增返点申请"));
    } else {
        setWindowTitle(QStringLiteral("修改返点申请"));
        EditReturnPoints->setText(QString::number(m_reward.ReturnPoints));
        EditAgreeReward->setText(QString::number(m_reward.AgreeReward, 'f', 2));
        Memo1->setPlainText(m_reward.strMemo);
    }
    // Exactly one style is checked from the start, in both modes. A stored style other than 1
    // falls back to button 0, so a record holding 2 would be written back as 0 on confirming.
    RadioStyle[m_reward.RewardStyle == 1 ? 1 : 0]->setChecked(true);
}

// Input that cannot be read as a number throws, while a readable but unacceptable value gets a
// balloon or message and a return. On each of these ways out the dialog stays unaccepted and
// m_reward keeps its old contents.
void TfrmAgreeRewardEdit::btnOkClick()
{
    // An empty field counts as 0, so it ends in the balloon asking for a value and not in the
    // conversion error. Text such as 12.5 is no integer and throws.
    QString pointsText = EditReturnPoints->text().trimmed();
    if (pointsText.isEmpty())
        pointsText = QStringLiteral("0");
    QString amountText = EditAgreeReward->text().trimmed();
    if (amountText.isEmpty())
        amountText = QStringLiteral("0");
    bool ok = false;
    const int points = pointsText.toInt(&ok);
    if (!ok) {
        EditReturnPoints->setFocus();
        throw Exception(QStringLiteral("'%1' 不是有效的整数。").arg(pointsText));
    }
    const TqvMoneyInput amount = ParseMoneyInput(amountText, 2);
    if (!amount.Ok()) {
        EditAgreeReward->setFocus();
        throw Exception(MoneyInputMessage(amount.Error, QString(), 2));
    }
    // Starting from the record keeps the fields this dialog does not show. Time, operator and
    // state are set anew for a change too, so a confirmed change carries the present operator and
    // goes back to AuditState 0.
    TAgreeReward entered = m_reward;
    entered.ReturnPoints = points;
    entered.AgreeReward = amount.Value;
    entered.RewardStyle = RadioStyle[1]->isChecked() ? 1 : 0;
    entered.strMemo = Memo1->toPlainText();
    entered.djTime = dmConnect->GetServerTime();
    entered.djYuan = g_LoginUser.GetOperatorIdOrName();
    entered.AuditState = 0;
    // Points and amount must both be above 0: a negative value would give points back.
    if (points <= 0) {
        ShowBalloon(EditReturnPoints,
                    points == 0 ? QStringLiteral("请输入返点数。 ") : QStringLiteral("返点数必须大于 0 。"));
        return;
    }
    if (amount.Value <= 0) {
        ShowBalloon(EditAgreeReward,
                    amount.Value == 0 ? QStringLiteral("请输入返点金额。 ") : QStringLiteral("返点金额必须大于 0 。"));
        return;
    }
    // The whole balance may be used: with 500 points available, 500 passes and 501 is refused.
    if (m_reward.AvailablePoints < points) {
        QvTell(QStringLiteral("返点数不能大于可用积分（可用点数）。"));
        return;
    }
    // The account figures are set aside and put back after the assignment, so the caller gets the
    // values that the check above was made with.
    const int total = m_reward.TotalPoints, approved = m_reward.ApprovedPoints, pending = m_reward.PendingPoints,
              available = m_reward.AvailablePoints;
    m_reward = entered;
    m_reward.TotalPoints = total;
    m_reward.ApprovedPoints = approved;
    m_reward.PendingPoints = pending;
    m_reward.AvailablePoints = available;
    accept();
}

// Modal, with the dialog on the stack. After a cancel the entered fields of the record are
// untouched, but its point figures have been recalculated by the constructor.
bool ShowFrmAgreeRewardEdit(QWidget *owner, TAgreeReward &reward, int mode)
{
    TfrmAgreeRewardEdit form(owner, reward, mode);
    return form.exec() == QDialog::Accepted;
}
