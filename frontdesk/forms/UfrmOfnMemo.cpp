#include "frontdesk/forms/UfrmOfnMemo.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPointer<TfrmOfnMemo> g_frmOfnMemo;

QToolButton *Button(QWidget *parent, QLayout *layout, const char *name, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    layout->addWidget(b);
    return b;
}
} // namespace

TfrmOfnMemo *frmOfnMemo()
{
    return g_frmOfnMemo.data();
}

TfrmOfnMemo::TfrmOfnMemo(QWidget *owner, QString *result)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_result(result)
{
    setObjectName(QStringLiteral("frmOfnMemo"));
    setWindowTitle(QStringLiteral("常用备注列表"));
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    auto *tools = new QHBoxLayout();
    tools->setSpacing(1);
    NavFirst = Button(this, tools, "NavFirst", QStringLiteral("|◀"), QStringLiteral("第一条"));
    NavPrior = Button(this, tools, "NavPrior", QStringLiteral("◀"), QStringLiteral("上一条"));
    NavNext = Button(this, tools, "NavNext", QStringLiteral("▶"), QStringLiteral("下一条"));
    NavLast = Button(this, tools, "NavLast", QStringLiteral("▶|"), QStringLiteral("最后一条"));
    tools->addSpacing(6);
    tbnSel = Button(this, tools, "tbnSel", QStringLiteral("确认选择"), QStringLiteral("确认选择常用备注"));
    tbnNew = Button(this, tools, "tbnNew", QStringLiteral("新增"), QStringLiteral("增加新的常用备注"));
    tbnApply = Button(this, tools, "tbnApply", QStringLiteral("应用"), QStringLiteral("确认新增或修改"));
    tbnCancel = Button(this, tools, "tbnCancel", QStringLiteral("取消"), QStringLiteral("取消新增或修改"));
    tbnDel = Button(this, tools, "tbnDel", QStringLiteral("删除"), QStringLiteral("删除常用备注"));
    tbnClose = Button(this, tools, "tbnClose", QStringLiteral("关闭"), QStringLiteral("关闭窗口"));
    tools->addStretch();
    layout->addLayout(tools);

    DBCtrlGrid1 = new TDBGridEh(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->SetOptions(dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    DBCtrlGrid1->SetReadOnly(true);
    DBCtrlGrid1->Columns().Add(QStringLiteral("strMemo"), QStringLiteral("常用备注"), 380);
    DBCtrlGrid1->SetDataSource(dmtolq->dsOfnMemo.get());
    layout->addWidget(DBCtrlGrid1, 1);
    DBMemoOfnMemo = new TDBMemo(this);
    DBMemoOfnMemo->setObjectName(QStringLiteral("DBMemoOfnMemo"));
    DBMemoOfnMemo->SetDataSource(dmtolq->dsOfnMemo.get());
    DBMemoOfnMemo->SetDataField(QStringLiteral("strMemo"));
    DBMemoOfnMemo->setFixedHeight(46);
    layout->addWidget(DBMemoOfnMemo);

    connect(NavFirst, &QToolButton::clicked, this, [this] {
        if (Table())
            Table()->First();
    });
    connect(NavPrior, &QToolButton::clicked, this, [this] {
        if (Table())
            Table()->Prior();
    });
    connect(NavNext, &QToolButton::clicked, this, [this] {
        if (Table())
            Table()->Next();
    });
    connect(NavLast, &QToolButton::clicked, this, [this] {
        if (Table())
            Table()->Last();
    });
    const auto guarded = [this](void (TfrmOfnMemo::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const Exception &e) {
                QvShowError(e.Message());
            }
        };
    };
    connect(tbnSel, &QToolButton::clicked, this, guarded(&TfrmOfnMemo::tbnSelClick));
    connect(tbnNew, &QToolButton::clicked, this, guarded(&TfrmOfnMemo::tbnNewClick));
    connect(tbnApply, &QToolButton::clicked, this, guarded(&TfrmOfnMemo::tbnApplyClick));
    connect(tbnCancel, &QToolButton::clicked, this, guarded(&TfrmOfnMemo::tbnCancelClick));
    connect(tbnDel, &QToolButton::clicked, this, guarded(&TfrmOfnMemo::tbnDelClick));
    connect(tbnClose, &QToolButton::clicked, this, guarded(&TfrmOfnMemo::tbnCloseClick));
    DBCtrlGrid1->OnDblClick = [this](QObject *) { tbnSelClick(); };

    // The source's state drives the buttons while the picker exists; its previous handler comes back after.
    m_previousStateChange = dmtolq->dsOfnMemo->OnStateChange;
    dmtolq->dsOfnMemo->OnStateChange = [this](TDataSource *) { DataSourceStateChange(); };
    resize(420, 300);
    m_trace = CreateTraceInfo(this);
}

TfrmOfnMemo::~TfrmOfnMemo()
{
    if (dmtolq) {
        dmtolq->dsOfnMemo->OnStateChange = m_previousStateChange;
        dmtolq->tbOfnMemo->Close();
    }
    if (g_frmOfnMemo == this)
        g_frmOfnMemo = nullptr;
}

TDataSet *TfrmOfnMemo::Table() const
{
    TDataSet *table = dmtolq ? dmtolq->tbOfnMemo.get() : nullptr;
    return table && table->Active() ? table : nullptr;
}

void TfrmOfnMemo::showEvent(QShowEvent *event)
{
    if (!dmtolq->tbOfnMemo->Active())
        dmtolq->tbOfnMemo->Open();
    DataSourceStateChange();
    QDialog::showEvent(event);
}

void TfrmOfnMemo::done(int result)
{
    if (dmtolq)
        dmtolq->tbOfnMemo->Close();
    QDialog::done(result);
}

void TfrmOfnMemo::DataSourceStateChange()
{
    TDataSet *table = Table();
    if (!table)
        return;
    const bool editing = table->State() == dsEdit || table->State() == dsInsert;
    tbnApply->setEnabled(editing);
    tbnCancel->setEnabled(editing);
    for (QToolButton *b : {tbnSel, tbnNew, tbnDel, tbnClose})
        b->setEnabled(!editing);
}

void TfrmOfnMemo::tbnSelClick()
{
    TDataSet *table = Table();
    if (!table || table->IsEmpty())
        return;
    *m_result = table->FieldByName(QStringLiteral("strMemo"))->AsString();
    accept();
}

void TfrmOfnMemo::tbnNewClick()
{
    if (TDataSet *table = Table()) {
        table->Append();
        DBMemoOfnMemo->setFocus();
    }
}

void TfrmOfnMemo::tbnApplyClick()
{
    TDataSet *table = Table();
    if (table && (table->State() == dsEdit || table->State() == dsInsert)) {
        DBMemoOfnMemo->DataLink().UpdateRecord();
        table->Post();
    }
}

void TfrmOfnMemo::tbnCancelClick()
{
    TDataSet *table = Table();
    if (table && (table->State() == dsEdit || table->State() == dsInsert))
        table->Cancel();
}

void TfrmOfnMemo::tbnDelClick()
{
    TDataSet *table = Table();
    if (!table || table->IsEmpty())
        return;
    if (!QvAsk(QStringLiteral("确认删除所选的常用备注吗"), TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    table->Delete();
}

void TfrmOfnMemo::tbnCloseClick()
{
    m_result->clear();
    reject();
}

QString SelectCommonMemo(QWidget *owner, QPoint at)
{
    QString result;
    {
        TfrmOfnMemo picker(owner, &result);
        g_frmOfnMemo = &picker;
        QRect area(0, 0, 1024, 768);
        if (QScreen *screen =
                QGuiApplication::screenAt(at) ? QGuiApplication::screenAt(at) : QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        int x = at.x(), y = at.y();
        if (x + picker.width() > area.width())
            x = area.width() - picker.width();
        if (y + picker.height() > area.height())
            y = area.height() - picker.height();
        picker.move(x, y);
        picker.exec();
    }
    g_frmOfnMemo = nullptr;
    return result;
}
