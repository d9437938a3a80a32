/*
 * Shows the point totals of one member in a small floating window and previews that member's past
 * consumption from it. The window works on the caller's TAgreeReward by pointer and writes the
 * customer name and the computed totals into it, so that record must outlive the window. The
 * functions at the end keep at most one window through a static QPointer: showing a new one first
 * deletes the old. Both previews turn the member code into a report condition and run with the
 * window hidden.
 */
#include "cashier/forms/UfrmAgreePointsInfo.h"

#include "cashier/forms/URewardWindowParts.h"
#include "cashier/forms/ui_UfrmAgreePointsInfo.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "hotel/UAgreeCustomer.h"
#include "hotel/UAgreeReward.h"
#include "hotel/USQLOption.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UpLiShiLvKeXiaoFeiLeiJi.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <functional>

namespace {
// The window deletes itself on close. A QPointer turns null by itself then, where a plain pointer
// would dangle.
QPointer<TfrmAgreePointsInfo> frmAgreePointsInfo;

// The member's checked-out stays, the code a bound parameter, with the text the report prints.
TSQLOption MemberOption(const QString &code, const QString &what)
{
    TSQLOption option;
    // The condition names the alias jz, so it fits only statements that define that alias.
    option.Condition = QStringLiteral(" jz.AgreementCode = :AgreementCode ");
    option.Params().Add(QStringLiteral("AgreementCode"), code, ftString);
    option.ConditionText = QStringLiteral("会员编号为：") + code + QStringLiteral(" 的") + what + QStringLiteral("。");
    return option;
}

// Runs a report of the member with the points window and a modal owner out of sight: both come back
// afterwards, the owner still in its modal run, also when the report fails.
void PreviewAside(QWidget *points, const std::function<void(QWidget *owner)> &preview)
{
    // Without a parent the owner is null, and the preview gets that null as its owner.
    QWidget *owner = points->parentWidget() ? points->parentWidget()->window() : nullptr;
    TqvHiddenWhileNested aside(points);
    TqvHiddenWhileNested ownerAside(owner && owner->isModal() ? owner : nullptr);
    RunGuarded([&] { preview(owner); });
}
} // namespace

TfrmAgreePointsInfo::TfrmAgreePointsInfo(QWidget *owner, TAgreeReward *reward)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmAgreePointsInfo>()), m_reward(reward)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmAgreePointsInfo"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    lblTotalPoints = ui->lblTotalPoints;
    lblAuditedReturnPoints = ui->lblAuditedReturnPoints;
    lblNotAuditedReturnPoints = ui->lblNotAuditedReturnPoints;
    lblLeftPoints = ui->lblLeftPoints;
    PanelPointsInfoTitle = ui->LabelTitle;
    // The window has no frame to grab, so these three widgets pass their mouse events to
    // eventFilter for dragging.
    ui->PanelPointsInfo->installEventFilter(this);
    ui->PanelPointsInfoTitle->installEventFilter(this);
    ui->LabelTitle->installEventFilter(this);

    // The name is read afresh from the customer table. An unknown code only warns: the record
    // keeps the name it had, and the totals are still worked out below.
    TAgreeCustomer customer;
    if (m_reward) {
        if (customer.LoadByCode(m_reward->AgreementCode))
            m_reward->JDDX = customer.JDDX;
        else
            QvTell(QStringLiteral("编号为 %1 的会员(协议)客户不存在。").arg(m_reward->AgreementCode),
                   TqvMsgIcon::Warning);
    }
    FillValues();
    BindButtons(this, {
                          {"tbnClosePointsInfo", "", "", [this](QWidget *) { close(); }},
                      });
    // The consumption history: the detail list and the totals of the member's checked-out stays.
    BindButtons(this, {
                          {"tbnXiaoFeiMingXi", "", "",
                           [this](QWidget *) {
                               if (!m_reward)
                                   return;
                               const TSQLOption option =
                                   MemberOption(m_reward->AgreementCode, QStringLiteral("历史消费明细"));
                               PreviewAside(this, [&](QWidget *owner) { PreviewXiaoFeiMingXiList(owner, option); });
                           }},
                          {"tbnXiaoFeiInfo", "", "", [this](QWidget *) { PreviewMemberHistory(); }},
                      });
    adjustSize();
}

TfrmAgreePointsInfo::~TfrmAgreePointsInfo()
{
    // Cleared only when this window is the registered one, so a newer window keeps its entry.
    if (frmAgreePointsInfo == this)
        frmAgreePointsInfo = nullptr;
}

void TfrmAgreePointsInfo::FillValues()
{
    if (!m_reward)
        return;
    // Must come first: it fills the four totals that the labels read.
    m_reward->CalcPoints();
    ui->LabelTitle->setText(m_reward->JDDX + QStringLiteral("的积分信息"));
    lblTotalPoints->setText(rewardwin::PointsText(m_reward->TotalPoints));
    lblAuditedReturnPoints->setText(rewardwin::PointsText(m_reward->ApprovedPoints));
    lblNotAuditedReturnPoints->setText(rewardwin::PointsText(m_reward->PendingPoints));
    // The points still available, as the rebate dialogs count them: waiting applications are spoken for.
    lblLeftPoints->setText(rewardwin::PointsText(m_reward->AvailablePoints));
}

void TfrmAgreePointsInfo::PreviewMemberHistory()
{
    if (!m_reward)
        return;
    const TSQLOption option = MemberOption(m_reward->AgreementCode, QStringLiteral("历史消费累计"));
    PreviewAside(this, [&](QWidget *owner) { PreviewLiShiLvKeXiaoFeiLeiJi(owner, option); });
}

bool TfrmAgreePointsInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The panel and the title drag the whole window.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton) {
            // The grab offset inside the window. Window at (300,200) and press at (340,215) give
            // (40,15); moving the mouse to (400,260) then puts the window at (360,245). The press
            // is passed on, the moves are consumed.
            m_dragFrom = m->globalPosition().toPoint() - frameGeometry().topLeft();
            return false;
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->buttons() & Qt::LeftButton) {
            move(m->globalPosition().toPoint() - m_dragFrom);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TfrmAgreePointsInfo *ShowFrmAgreePointsInfo(QWidget *owner, TAgreeReward *reward, QPoint at)
{
    CloseFrmAgreePointsInfo();
    frmAgreePointsInfo = new TfrmAgreePointsInfo(owner, reward);
    FitFormToWorkArea(frmAgreePointsInfo, at);
    frmAgreePointsInfo->move(at);
    frmAgreePointsInfo->show();
    // Lets the window paint before the caller goes on. Other waiting events are handled here as
    // well, so the result is read from the QPointer afterwards.
    QCoreApplication::processEvents();
    return frmAgreePointsInfo;
}

void CloseFrmAgreePointsInfo()
{
    // Deleted at once instead of by close(), whose deletion waits for the event loop. The owning
    // windows call this from their destructors, while the record the points window refers to still
    // exists.
    if (frmAgreePointsInfo)
        delete frmAgreePointsInfo.data();
    frmAgreePointsInfo = nullptr;
}

TfrmAgreePointsInfo *FrmAgreePointsInfo()
{
    return frmAgreePointsInfo;
}
