#pragma once
// The floating point account of a member ("会员积分信息"): total points, points used by approved rebates,
// points of rebates waiting for the audit, and the points still available (total - used - waiting, the
// same value the rebate dialogs allow). At most one is open; the opener keeps the rebate record alive.
#include <QPoint>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmAgreePointsInfo;
}
class QLabel;
class TAgreeReward;

class TfrmAgreePointsInfo : public QWidget {
    Q_OBJECT
public:
    TfrmAgreePointsInfo(QWidget *owner, TAgreeReward *reward);
    ~TfrmAgreePointsInfo() override;

    void FillValues();
    // "历史消费累计": the member's settled stays with their sums, the window and a modal owner hidden meanwhile.
    void PreviewMemberHistory();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *lblTotalPoints, *lblAuditedReturnPoints, *lblNotAuditedReturnPoints, *lblLeftPoints;
    QLabel *PanelPointsInfoTitle;

    std::unique_ptr<Ui::TfrmAgreePointsInfo> ui;
    TAgreeReward *m_reward;
    QPoint m_dragFrom;
};

// Closes an open points window and shows a new one for the member of the record at the screen point (kept
// inside the work area), on top, without taking the focus.
TfrmAgreePointsInfo *ShowFrmAgreePointsInfo(QWidget *owner, TAgreeReward *reward, QPoint at);
void CloseFrmAgreePointsInfo();
TfrmAgreePointsInfo *FrmAgreePointsInfo();
