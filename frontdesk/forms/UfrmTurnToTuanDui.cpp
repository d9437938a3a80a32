/*
 * Shows one in-house stay beside the in-house teams and has the stay moved into the team picked.
 * TurnRoomsIntoTeam owns the dialog and runs it modally. FillTeams loads TeamList and the tree
 * together, each tree item carrying its index in TeamList; tbnOkClick follows that index to the
 * team, reads the team again and passes it with the dialog's copy of the stay to AskTurnIntoTeam.
 * The dialog is accepted when that call returns true.
 */
#include "frontdesk/forms/UfrmTurnToTuanDui.h"
#include "frontdesk/forms/ui_UfrmTurnToTuanDui.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/URoomOptionDesk.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/UfrmAddJddx.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "hotel/UTeamSchema.h"
#include "hotel/UTeamTotals.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "ui/UQvTitleToolBar.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>

namespace {

QPointer<TfrmTurnToTuanDui> frmTurnToTuanDui;

void SetTitle(TQvTitleToolBar *bar, const QString &caption)
{
    bar->SetFont(TqvFont(bar->font(), clWhite));
    bar->AddButton(bar->objectName() + QStringLiteral("Caption"), caption);
    bar->Loaded();
}

} // namespace

// The stay is copied into RoomOption, and the guest panel gets the address of that copy, so the
// panel must not outlive the dialog.
TfrmTurnToTuanDui::TfrmTurnToTuanDui(QWidget *owner, const TRoomOption &stay)
    : QDialog(owner), RoomOption(stay), ui(std::make_unique<Ui::TfrmTurnToTuanDui>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTurnToTuanDui"));
    PanelRoomInfo = ui->PanelRoomInfo;
    ListViewJDDX = ui->ListViewJDDX;
    tbnNewJDDX = ui->tbnNewJDDX;
    tbnOk = ui->tbnOk;
    tbnHelp = ui->tbnHelp;
    tbnCancel = ui->tbnCancel;
    // Gives each tool button the name of its action, so that the button can be found by object
    // name; an action without a widget on the bar is skipped.
    for (QAction *a : {tbnNewJDDX, tbnOk, tbnHelp, tbnCancel})
        if (QWidget *w = ui->ToolBar1->widgetForAction(a))
            w->setObjectName(a->objectName());
    SetTitle(ui->TitleRoomInfo, QStringLiteral("旅客信息"));
    SetTitle(ui->TitleJDDX, QStringLiteral("选择房间转入的团队"));
    for (auto [col, width] : {std::pair{0, 180}, std::pair{1, 100}, std::pair{2, 120}, std::pair{3, 100}})
        ListViewJDDX->setColumnWidth(col, width);
    // Spare space is shared 2 to 3 between the panes: of 500 extra pixels the first gets 200 and
    // the second 300.
    ui->Splitter1->setStretchFactor(0, 2);
    ui->Splitter1->setStretchFactor(1, 3);

    FillTeams();

    // The room's guest information, a plain part of the dialog.
    GuestHint = new TfrmGuestHint(PanelRoomInfo, false, &RoomOption);
    GuestHint->setWindowFlags(Qt::Widget);
    GuestHint->SetTitleVisible(false);
    GuestHint->ShowGuest(RoomOption);
    ui->PanelRoomInfoLayout->addWidget(GuestHint, 1);

    // The click handlers can throw (tbnOkClick does when the team cannot be read), and Qt does not
    // support exceptions leaving a slot, so they run through RunGuarded.
    connect(tbnNewJDDX, &QAction::triggered, this, [this] { RunGuarded([this] { tbnNewJDDXClick(); }); });
    connect(tbnOk, &QAction::triggered, this, [this] { RunGuarded([this] { tbnOkClick(); }); });
    connect(ListViewJDDX, &QTreeWidget::itemDoubleClicked, this, [this] { RunGuarded([this] { tbnOkClick(); }); });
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

// Rebuilds list and tree from scratch. The room's own team is removed by walking backwards,
// because a deletion shifts the entries after it, which have been visited already. This must be
// finished before the tree is filled, as the items store indexes into the shortened list.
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
    // A newly created object appears through a full reload, which also drops the current
    // selection; without a creation the list stays as it was.
    if (ShowReceptionObject(this, 0, team, &RoomOption))
        FillTeams();
}

void TfrmTurnToTuanDui::tbnOkClick()
{
    QTreeWidgetItem *item = ListViewJDDX->currentItem();
    // The current item may be unselected, so both are tested before a team is taken from it.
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
    // The list may have been open for a while, so the team is read afresh as an in-house one; a
    // team that has left meanwhile ends in the exception instead of receiving the room.
    TTuanDuiInfo team;
    if (!team.LoadByTeamId(chosen->Tuandui_id, QLatin1String(teamschema::kInHouse)))
        throw Exception(QStringLiteral("没有读取到团队编号为 %1 的在住团队信息 ").arg(chosen->Tuandui_id));
    // On false the dialog stays open and another team can be picked.
    if (AskTurnIntoTeam(RoomOption, team)) {
        QvTell(QStringLiteral(" 转换完毕。 "), TqvMsgIcon::Information);
        accept();
    }
}

bool TurnRoomsIntoTeam(QWidget *owner, TRoomOption &stay)
{
    std::unique_ptr<TfrmTurnToTuanDui> dialog;
    {
        // The wait cursor's block ends before exec, so it covers the loading and not the time the
        // operator spends choosing.
        TqvWaitCursor wait;
        dialog = std::make_unique<TfrmTurnToTuanDui>(owner, stay);
    }
    frmTurnToTuanDui = dialog.get();
    const bool moved = dialog->exec() == QDialog::Accepted;
    // The result is already in moved; the dialog is destroyed and pending events are handled
    // before the caller goes on.
    dialog.reset();
    QCoreApplication::processEvents();
    return moved;
}
