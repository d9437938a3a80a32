/*
 * Lets the operator pick a settlement style from a list that the caller owns; the result is handed
 * back as that list's ItemIndex. BuildItems makes one row per style in list order and selects the
 * ItemIndex row, and a confirm writes the selected row's index back. The set-up button refills the
 * same list, so the caller's list can change even when the pick is cancelled.
 */
#include "frontdesk/forms/UfrmSelectJzStyle.h"
#include "frontdesk/forms/ui_UfrmSelectJzStyle.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/Exception.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvlistview.h"

#include <QPointer>
#include <QPushButton>

namespace {
QPointer<TfrmSelectJzStyle> g_frmSelectJzStyle;
} // namespace

TfrmSelectJzStyle::TfrmSelectJzStyle(QWidget *owner, TqvStrItems<TJzStyle> *styles)
    : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmSelectJzStyle>()), m_styles(styles)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSelectJzStyle"));
    ListView1 = ui->ListView1;
    btnOk = ui->btnOk;
    btnCancel = ui->btnCancel;
    btnJzStyleSet = ui->btnJzStyleSet;
    ListView1->AddColumn(QStringLiteral("结帐方式"), 200);
    ListView1->AddColumn(QStringLiteral("结帐时须结清帐款"), 120, taCenter);
    BuildItems();
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { btnOkClick(); }}});
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnJzStyleSet, &QPushButton::clicked, this, &TfrmSelectJzStyle::btnJzStyleSetClick);
    // Goes through the button so that a double click runs the handler BindButtons attached, the
    // same as a press of OK.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnOk->click(); });
    CreateTraceInfo(this);
}

TfrmSelectJzStyle::~TfrmSelectJzStyle() = default;

void TfrmSelectJzStyle::BuildItems()
{
    ListView1->clear();
    for (int i = 0; i < m_styles->Count(); ++i) {
        const TJzStyle *s = m_styles->GetItem(i);
        auto *item = new QTreeWidgetItem(ListView1);
        item->setText(0, s->JzStyle);
        if (dmImageList)
            item->setIcon(1, dmImageList->ImageListMenu16->Icon(s->BZeroYingBu ? 64 : 65));
        item->setTextAlignment(1, Qt::AlignHCenter | Qt::AlignTop);
        item->setToolTip(1, s->BZeroYingBu ? QStringLiteral("是") : QStringLiteral("否"));
    }
    const int current = m_styles->ItemIndex;
    // With no valid current style the selection is cleared, so a confirm without a pick is refused
    // instead of taking the first row.
    if (current >= 0 && current < m_styles->Count()) {
        QTreeWidgetItem *item = ListView1->topLevelItem(current);
        ListView1->setCurrentItem(item);
        item->setSelected(true);
        ListView1->scrollToItem(item);
    } else {
        ListView1->setCurrentItem(nullptr);
        ListView1->clearSelection();
    }
}

void TfrmSelectJzStyle::btnOkClick()
{
    QTreeWidgetItem *item = ListView1->currentItem();
    if (!item || !item->isSelected())
        throw Exception(QStringLiteral("请选择结帐方式"));
    m_styles->ItemIndex = ListView1->indexOfTopLevelItem(item);
    accept();
}

void TfrmSelectJzStyle::btnJzStyleSetClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NJzStyleSet"), QStringLiteral("结帐方式设置")))
        return;
    // The name is copied before Clear, since the old index may not fit the refilled list: with the
    // current style at 1 and a new one put before it, the same name is found at 2.
    const TJzStyle *was = m_styles->GetItem(m_styles->ItemIndex);
    const QString current = was ? was->JzStyle : QString();
    {
        // The inner block ends this object's life before the list is read and the rows are
        // rebuilt.
        TqvHiddenWhileNested aside(this);
        HotelWindowLinks().ShowFrmJzStyleSet(this);
    }
    m_styles->Clear();
    FillJzStyles(*m_styles);
    // The style that was current stays current (a style added before it moves it along).
    if (!current.isEmpty())
        m_styles->ItemIndex = m_styles->IndexOf(current);
    BuildItems();
}

TfrmSelectJzStyle *frmSelectJzStyle()
{
    return g_frmSelectJzStyle.data();
}

bool SelectCheckoutStyle(QWidget *owner, TqvStrItems<TJzStyle> &styles, QPoint at)
{
    // Not guarded here: an exception from the constructor reaches the caller.
    std::unique_ptr<TfrmSelectJzStyle> form = std::make_unique<TfrmSelectJzStyle>(owner, &styles);
    g_frmSelectJzStyle = form.get();
    FitFormToWorkArea(form.get(), at);
    return form->exec() == QDialog::Accepted;
}
