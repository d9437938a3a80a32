/*
 * Lets the operator pick one in-house team and copies it into the caller's record. The constructor
 * fills m_teams once and adds a list row per team, and a confirm turns the selected row's index
 * back into the team at that index. SelectReceptionObject runs the window modally, and the
 * caller's team stays untouched unless a pick is confirmed.
 */
#include "frontdesk/forms/UfrmSelectJDDX.h"
#include "frontdesk/forms/ui_UfrmSelectJDDX.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/UTeamTotals.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvlistview.h"

#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<TfrmSelectJDDX> g_frmSelectJDDX;
} // namespace

TfrmSelectJDDX::TfrmSelectJDDX(QWidget *owner, TTuanDuiInfo *team)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmSelectJDDX>()), m_team(team)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSelectJDDX"));
    ListViewJDDX = ui->ListViewJDDX;
    sbtnOk = ui->sbtnOk;
    sbtnCancel = ui->sbtnCancel;
    ListViewJDDX->AddColumn(QStringLiteral("接待对象"), 180);
    ListViewJDDX->AddColumn(QStringLiteral("团队编号"), 100);
    ListViewJDDX->AddColumn(QStringLiteral("会员（协议）编号"), 120);

    m_teams.Clear();
    FillInHouseTeams(m_teams);
    // Row i shows team i, and sbtnOkClick relies on it: sorting or filtering the rows alone would
    // copy the wrong team.
    for (int i = 0; i < m_teams.Count(); ++i) {
        const TTuanDuiInfo *t = m_teams.GetItem(i);
        auto *item = new QTreeWidgetItem(ListViewJDDX);
        item->setText(0, t->JDDX);
        item->setText(1, QString::number(t->Tuandui_id));
        item->setText(2, t->AgreementCode);
    }
    connect(sbtnOk, &QPushButton::clicked, this, &TfrmSelectJDDX::sbtnOkClick);
    connect(sbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListViewJDDX, &QTreeWidget::itemDoubleClicked, this, [this] { sbtnOkClick(); });
    CreateTraceInfo(this);
}

TfrmSelectJDDX::~TfrmSelectJDDX() = default;

void TfrmSelectJDDX::sbtnOkClick()
{
    QTreeWidgetItem *item = ListViewJDDX->currentItem();
    // A current row that is not selected counts as no choice, so it gives -1 and the prompt below,
    // and the window stays open.
    const int index = item && item->isSelected() ? ListViewJDDX->indexOfTopLevelItem(item) : -1;
    if (index < 0 || index >= m_teams.Count()) {
        QvTell(QStringLiteral("请选择接待对象。"), TqvMsgIcon::Warning);
        return;
    }
    *m_team = *m_teams.GetItem(index);
    accept();
}

void TfrmSelectJDDX::mousePressEvent(QMouseEvent *event)
{
    // Keeps the grip offset inside the frame: a press at (500,300) on a window at (400,250) stores
    // (100,50), and a move to (520,310) then puts the window at (420,260).
    if (event->button() == Qt::LeftButton)
        m_dragFrom = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QDialog::mousePressEvent(event);
}

void TfrmSelectJDDX::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragFrom);
    QDialog::mouseMoveEvent(event);
}

TfrmSelectJDDX *frmSelectJDDX()
{
    return g_frmSelectJDDX.data();
}

bool SelectReceptionObject(QWidget *owner, TTuanDuiInfo &team, QPoint at)
{
    std::unique_ptr<TfrmSelectJDDX> form;
    if (!RunGuarded([&] { form = std::make_unique<TfrmSelectJDDX>(owner, &team); }))
        return false;
    g_frmSelectJDDX = form.get();
    FitFormToWorkArea(form.get(), at);
    return form->exec() == QDialog::Accepted;
}
