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

namespace {
QPointer<TfrmAgreePointsInfo> frmAgreePointsInfo;

// The consumption detail of the member's checked-out stays. A modal owner is hidden meanwhile, and the
// points window too; both show again afterwards, also when the report fails.
void ShowMemberConsumption(QWidget *points, const QString &code)
{
    TSQLOption option;
    option.Condition = QStringLiteral(" jz.AgreementCode = :AgreementCode ");
    option.Params().Add(QStringLiteral("AgreementCode"), code, ftString);
    option.ConditionText = QStringLiteral("会员编号为：") + code + QStringLiteral(" 的历史消费明细。");
    QPointer<QWidget> owner = points->parentWidget();
    QPointer<QWidget> self = points;
    const bool hideOwner = owner && owner->isModal() && owner->isVisible();
    if (hideOwner)
        owner->hide();
    points->hide();
    auto restore = [&] {
        if (hideOwner && owner)
            owner->show();
        if (self)
            self->show();
    };
    RunGuarded([&] {
        TqvRestoreOnFailure back(restore); // shown again in every case
        PreviewXiaoFeiMingXiList(owner, option);
    });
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
    ui->PanelPointsInfo->installEventFilter(this);
    ui->PanelPointsInfoTitle->installEventFilter(this);
    ui->LabelTitle->installEventFilter(this);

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
                               if (m_reward)
                                   ShowMemberConsumption(this, m_reward->AgreementCode);
                           }},
                          {"tbnXiaoFeiInfo", "", "", [this](QWidget *) { PreviewMemberHistory(); }},
                      });
    adjustSize();
}

TfrmAgreePointsInfo::~TfrmAgreePointsInfo()
{
    if (frmAgreePointsInfo == this)
        frmAgreePointsInfo = nullptr;
}

void TfrmAgreePointsInfo::FillValues()
{
    if (!m_reward)
        return;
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
    // The member's settled stays; the code is a bound parameter.
    TSQLOption option;
    option.Condition = QStringLiteral(" jz.AgreementCode = :AgreementCode ");
    option.Params().Add(QStringLiteral("AgreementCode"), m_reward->AgreementCode, ftString);
    option.ConditionText =
        QStringLiteral("会员编号为：") + m_reward->AgreementCode + QStringLiteral(" 的历史消费累计。");
    // A modal owner and this window step aside while the report shows.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    TqvHiddenWhileNested aside(this);
    TqvHiddenWhileNested ownerAside(owner && owner->isModal() ? owner : nullptr);
    RunGuarded([&] { PreviewLiShiLvKeXiaoFeiLeiJi(owner, option); });
}

bool TfrmAgreePointsInfo::eventFilter(QObject *watched, QEvent *event)
{
    // The panel and the title drag the whole window.
    if (event->type() == QEvent::MouseButtonPress) {
        auto *m = static_cast<QMouseEvent *>(event);
        if (m->button() == Qt::LeftButton) {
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
    QCoreApplication::processEvents();
    return frmAgreePointsInfo;
}

void CloseFrmAgreePointsInfo()
{
    if (frmAgreePointsInfo)
        delete frmAgreePointsInfo.data();
    frmAgreePointsInfo = nullptr;
}

TfrmAgreePointsInfo *FrmAgreePointsInfo()
{
    return frmAgreePointsInfo;
}
