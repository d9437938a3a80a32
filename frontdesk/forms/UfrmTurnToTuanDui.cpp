#include "frontdesk/forms/UfrmTurnToTuanDui.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmAddJddx.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "hotel/URoomOptionDesk.h"
#include "hotel/UTeamTotals.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "ui/UQvTitleToolBar.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPointer<TfrmTurnToTuanDui> frmTurnToTuanDui;

template <class Work> void Guarded(Work work)
{
    try {
        work();
    } catch (const Exception &e) {
        QvShowError(e.Message());
    }
}

TQvTitleToolBar *TitleBar(QWidget *parent, const char *name, const QString &caption)
{
    auto *bar = new TQvTitleToolBar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->SetFont(TqvFont(bar->font(), clWhite));
    bar->AddButton(QString::fromLatin1(name) + QStringLiteral("Caption"), caption);
    bar->Loaded();
    return bar;
}

} // namespace

TfrmTurnToTuanDui::TfrmTurnToTuanDui(QWidget *owner, const TRoomOption &stay) : QDialog(owner), RoomOption(stay)
{
    setObjectName(QStringLiteral("frmTurnToTuanDui"));
    setWindowTitle(QStringLiteral("房间转入团队"));
    resize(860, 460);
    auto *main = new QHBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    main->addWidget(splitter);

    PanelRoomInfo = new QWidget(splitter);
    PanelRoomInfo->setObjectName(QStringLiteral("PanelRoomInfo"));
    auto *left = new QVBoxLayout(PanelRoomInfo);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(TitleBar(PanelRoomInfo, "TitleRoomInfo", QStringLiteral("旅客信息")));

    auto *right = new QWidget(splitter);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    rl->addWidget(TitleBar(right, "TitleJDDX", QStringLiteral("选择房间转入的团队")));
    auto *bar = new QToolBar(right);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [this, bar](const char *name, const QString &caption) {
        QAction *a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (QWidget *w = bar->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(name));
        return a;
    };
    tbnNewJDDX = add("tbnNewJDDX", QStringLiteral("接待对象"));
    tbnOk = add("tbnOk", QStringLiteral("确认转入"));
    tbnHelp = add("tbnHelp", QStringLiteral("帮助"));
    tbnCancel = add("tbnCancel", QStringLiteral("取消"));
    rl->addWidget(bar);

    ListViewJDDX = new QTreeWidget(right);
    ListViewJDDX->setObjectName(QStringLiteral("ListViewJDDX"));
    ListViewJDDX->setRootIsDecorated(false);
    ListViewJDDX->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewJDDX->setHeaderLabels({QStringLiteral("接待对象"), QStringLiteral("团队编号"), QStringLiteral("会员.协议"),
                                   QStringLiteral("登记时间")});
    for (auto [col, width] : {std::pair{0, 180}, std::pair{1, 100}, std::pair{2, 120}, std::pair{3, 100}})
        ListViewJDDX->setColumnWidth(col, width);
    rl->addWidget(ListViewJDDX, 1);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);

    FillTeams();

    // The room's guest information, a plain part of the dialog.
    GuestHint = new TfrmGuestHint(PanelRoomInfo, false, &RoomOption);
    GuestHint->setWindowFlags(Qt::Widget);
    if (GuestHint->PanelTitle)
        GuestHint->PanelTitle->hide();
    GuestHint->ShowGuest(RoomOption);
    left->addWidget(GuestHint, 1);

    connect(tbnNewJDDX, &QAction::triggered, this, [this] { Guarded([this] { tbnNewJDDXClick(); }); });
    connect(tbnOk, &QAction::triggered, this, [this] { Guarded([this] { tbnOkClick(); }); });
    connect(ListViewJDDX, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { tbnOkClick(); }); });
    connect(tbnCancel, &QAction::triggered, this, &QDialog::reject);
    connect(tbnHelp, &QAction::triggered, this, [] {
        ShowHelpTopic(QCoreApplication::applicationDirPath() + QStringLiteral("/TOLQ.chm::/TOLQ.htm#TurnToTuandui"));
    });
    CreateTraceInfo(this);
}

TfrmTurnToTuanDui::~TfrmTurnToTuanDui()
{
    if (frmTurnToTuanDui == this)
        frmTurnToTuanDui = nullptr;
}

void TfrmTurnToTuanDui::FillTeams()
{
    TeamList.Clear();
    FillInHouseTeams(TeamList);
    // A team room is never offered its own team.
    for (int i = TeamList.Count() - 1; i >= 0; --i)
        if (TeamList.GetItem(i)->Tuandui_id == RoomOption.Tuandui_id)
            TeamList.GetList().Delete(i);
    ListViewJDDX->clear();
    for (int i = 0; i < TeamList.Count(); ++i) {
        const TTuanDuiInfo *t = TeamList.GetItem(i);
        auto *item = new QTreeWidgetItem(ListViewJDDX);
        item->setText(0, t->JDDX);
        item->setText(1, QString::number(t->Tuandui_id));
        item->setText(2, t->AgreementCode);
        item->setText(3, t->djTime.isValid() ? t->djTime.toString(QStringLiteral("yyyy-MM-dd")) : QString());
        item->setData(0, Qt::UserRole, i);
    }
}

void TfrmTurnToTuanDui::tbnNewJDDXClick()
{
    TTuanDuiInfo team;
    if (ShowReceptionObject(this, 0, team, &RoomOption))
        FillTeams();
}

void TfrmTurnToTuanDui::tbnOkClick()
{
    QTreeWidgetItem *item = ListViewJDDX->currentItem();
    if (!item || !item->isSelected()) {
        QvTell(QStringLiteral("请选择房间要转入的接待对象。"), TqvMsgIcon::Warning);
        return;
    }
    const TTuanDuiInfo *chosen = TeamList.GetItem(item->data(0, Qt::UserRole).toInt());
    if (!chosen)
        return;
    // A write: the operator must still be logged in and hold the desk's right.
    if (!g_LoginUser.CheckLoggedIn() ||
        !g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("旅客登记")))
        return;
    TTuanDuiInfo team;
    if (!team.LoadByTeamId(chosen->Tuandui_id, QStringLiteral("TuanDuiHuiYiDengJi")))
        throw Exception(QStringLiteral("没有读取到团队编号为 %1 的在住团队信息 ").arg(chosen->Tuandui_id));
    if (AskTurnIntoTeam(RoomOption, team)) {
        QvTell(QStringLiteral(" 转换完毕。 "), TqvMsgIcon::Information);
        accept();
    }
}

bool TurnRoomsIntoTeam(QWidget *owner, TRoomOption &stay)
{
    std::unique_ptr<TfrmTurnToTuanDui> dialog;
    {
        TqvWaitCursor wait;
        dialog = std::make_unique<TfrmTurnToTuanDui>(owner, stay);
    }
    frmTurnToTuanDui = dialog.get();
    const bool moved = dialog->exec() == QDialog::Accepted;
    dialog.reset();
    QCoreApplication::processEvents();
    return moved;
}
