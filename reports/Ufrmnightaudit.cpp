/*
 * Lets the operator open one of a fixed list of reports from a modal window. ShowNightAudit
 * creates the window, and its constructor fills Items and the tree from NightAuditCaptions in the
 * same order. A row's position is therefore also its item's Index and its case number in
 * OpenEntry. Double click and the open button both end in BtnGenReportClick, which runs under
 * RunGuarded, hides the window and passes the row's position on. The pointer frmNightAudit is
 * shared by FrmNightAudit, ShowNightAudit and the destructor.
 */
#include "reports/Ufrmnightaudit.h"

#include "core/UdmConnect.h"
#include "core/UqvGuarded.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "platform/UqvFolders.h"
#include "reports/UPFuKuanStyleMingXi.h"
#include "reports/UPFuKuanStyleSum.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UPJzStyleSum.h"
#include "reports/UPRoomList.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UPYaJinStyleMingXi.h"
#include "reports/UPYaJinStyleSum.h"
#include "reports/UPZaiZhuDrXiaoFei.h"
#include "reports/UReportFangTai.h"
#include "reports/UpFangTaiTongJi.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpReportKongFang.h"
#include "reports/UpYingYeReport.h"
#include "reports/ui_Ufrmnightaudit.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {
// A QPointer turns null by itself when the window is destroyed, for instance together with its
// owner, so FrmNightAudit does not hand out a dangling pointer.
QPointer<TfrmNightAudit> frmNightAudit;
} // namespace

TfrmNightAudit *FrmNightAudit()
{
    return frmNightAudit;
}

// The order is binding: entry i is row i and case i in OpenEntry, so a caption inserted here means
// renumbering the cases there. For example "营业报表" has index 10, shows as number 11 and opens case
// 10.
const QStringList &NightAuditCaptions()
{
    static const QStringList captions = {
        QStringLiteral("房态统计表"),
        QStringLiteral("房态报表"),
        QStringLiteral("空房报表"),
        QStringLiteral("在住房间列表"),
        QStringLiteral("在住旅客当日消费"),
        QStringLiteral("在住旅客当日消费明细表"),
        QStringLiteral("在住旅客消费明细表"),
        QStringLiteral("在住接待对象"),
        QStringLiteral("当日押金方式统计表"),
        QStringLiteral("当日押金方式明细表"),
        QStringLiteral("营业报表"),
        QStringLiteral("结帐旅客当日消费明细表"),
        QStringLiteral("当日结帐旅客消费明细"),
        QStringLiteral("当日结帐对象"),
        QStringLiteral("当日结帐方式统计表"),
        QStringLiteral("当日结帐方式明细表"),
        QStringLiteral("结帐后付款方式统计表"),
        QStringLiteral("结帐后付款方式明细表"),
    };
    return captions;
}

TfrmNightAudit::TfrmNightAudit(QWidget *owner) : QDialog(owner), ui(std::make_unique<Ui::TfrmNightAudit>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::Tool);
    ListView1 = ui->ListView1;
    BtnGenReport = ui->BtnGenReport;
    BtnHelp = ui->BtnHelp;
    BtnClose = ui->BtnClose;
    PanelButtons = ui->PanelButtons;
    CreateTraceInfo(this);

    const QStringList &captions = NightAuditCaptions();
    for (int i = 0; i < captions.size(); ++i)
        Items.Add(captions.at(i), TNightAuditItem{i, captions.at(i)});
    ListView1->setColumnWidth(0, 380);
    ListView1->header()->setStretchLastSection(true);
    QPalette navy = ListView1->palette();
    navy.setColor(QPalette::Text, QColor(0, 0, 128));
    ListView1->setPalette(navy);
    // The image list may not exist yet; the rows then get an empty icon instead of a null access.
    const QIcon icon = dmImageList && dmImageList->ImageListMenu16 ? dmImageList->ImageListMenu16->Icon(15) : QIcon();
    for (int i = 0; i < Items.Count(); ++i) {
        auto *row = new QTreeWidgetItem(ListView1, QStringList{RowText(i)});
        row->setIcon(0, icon);
    }
    // Starts without a chosen row, so the button asks for a choice instead of opening the first
    // report.
    ListView1->setCurrentItem(nullptr);

    const auto open = [this] { RunGuarded([this] { BtnGenReportClick(); }); };
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, open);
    connect(BtnGenReport, &QPushButton::clicked, this, open);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnHelp, &QPushButton::clicked, this,
            [] { ShowHelpTopic(qvfolders::ResourceFolder() + QStringLiteral("tolq.chm::/tolq.htm#NightAudit")); });
    // The panel receives its own mouse events, so the window sees them only through this filter.
    PanelButtons->installEventFilter(this);
}

TfrmNightAudit::~TfrmNightAudit()
{
    if (frmNightAudit == this)
        frmNightAudit = nullptr;
}

QString TfrmNightAudit::RowText(int index) const
{
    const TNightAuditItem *item = Items.GetItem(index);
    if (!item)
        return QString();
    // Pads the 1-based number to two digits: index 0 gives "01 房态统计表", index 10 gives "11 营业报表".
    return QStringLiteral("%1 %2").arg(index + 1, 2, 10, QLatin1Char('0')).arg(item->Caption);
}

void TfrmNightAudit::BtnGenReportClick()
{
    QTreeWidgetItem *row = ListView1->currentItem();
    // Qt keeps the current row and the selection apart, and a row can be current without being
    // selected, so both are tested.
    if (!row || !row->isSelected()) {
        QvTell(QStringLiteral("请选择报表所在行或双击所在行。"), TqvMsgIcon::Information);
        return;
    }
    const int index = ListView1->indexOfTopLevelItem(row);
    // Read before the window is hidden, so an error here leaves it on screen.
    const QDateTime now = dmConnect->GetServerTime();
    TqvHiddenWhileNested aside(this); // back, still modal, when the preview closes or the report fails
    OpenEntry(index, now);
}

// The time is a copy because PreviewFangTaiTongJi takes it by reference and overwrites it with the
// server's time at that point; the caller's value stays as it was.
void TfrmNightAudit::OpenEntry(int index, QDateTime serverTime)
{
    QWidget *owner = this;
    switch (index) {
    case 0:
        return PreviewFangTaiTongJi(owner, serverTime);
    case 1:
        return PreviewReportFangTai(owner);
    case 2:
        return PreviewReportKongFang(owner);
    case 3:
        return PreviewRoomList(owner, QStringLiteral("djlsh"));
    case 4:
        return PreviewZaiZhuDrXiaoFei(owner);
    case 5:
        return PreviewInHouseTodayXiaoFeiMingXi(owner);
    case 6:
        return PreviewInHouseXiaoFeiMingXi(owner);
    case 7:
        return PreviewInHouseJDDX(owner);
    case 8:
        return PreviewYaJinStyleSum(owner);
    case 9:
        return PreviewYaJinStyleMingXi(owner);
    case 10:
        return PreviewYingYeReport(owner);
    case 11:
        return PreviewCheckedOutTodayXiaoFeiMingXi(owner);
    case 12:
        return PreviewCheckedOutXiaoFeiMingXi(owner);
    case 13:
        return PreviewTodayCheckedOutJDDX(owner);
    case 14:
        return PreviewJzStyleSum(owner);
    case 15:
        return PreviewTodayJzStyleMasterDetail(owner);
    case 16:
        return PreviewFuKuanStyleSum(owner);
    case 17:
        return PreviewFuKuanStyleMingXi(owner);
    // An index outside 0 to 17, such as the -1 Qt returns for an item that is not top-level, opens
    // nothing.
    default:
        break;
    }
}

bool TfrmNightAudit::eventFilter(QObject *watched, QEvent *event)
{
    // The bottom panel moves the window like its caption.
    if (watched == PanelButtons) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *e = static_cast<QMouseEvent *>(event);
            // Keeps the grip point relative to the frame. Pressed at (500, 400) with the frame at
            // (300, 250) it is (200, 150); dragging to (520, 410) then moves the frame to (320,
            // 260).
            m_dragFrom = e->globalPosition().toPoint() - frameGeometry().topLeft();
        } else if (event->type() == QEvent::MouseMove) {
            auto *e = static_cast<QMouseEvent *>(event);
            if (e->buttons() & Qt::LeftButton)
                move(e->globalPosition().toPoint() - m_dragFrom);
        }
    }
    // The mouse events are passed on, not swallowed, so the panel still handles them itself.
    return QDialog::eventFilter(watched, event);
}

void ShowNightAudit(QWidget *owner)
{
    frmNightAudit = new TfrmNightAudit(owner);
    // Runs on a normal return and on an exception alike; deleting is harmless if the window is
    // already gone, since the pointer is null then.
    const auto free = qScopeGuard([] {
        delete frmNightAudit;
        frmNightAudit = nullptr;
    });
    TfrmNightAudit *form = frmNightAudit;
    // Centres the window over the owner's top-level window; without an owner the position is left
    // to the system.
    if (QWidget *top = owner ? owner->window() : nullptr)
        form->move(top->geometry().center() - form->rect().center());
    form->exec();
}
