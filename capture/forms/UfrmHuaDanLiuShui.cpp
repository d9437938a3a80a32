/*
 * Shows calls live as they are processed, with a clock, the run time and the docked communication
 * window. The constructor sets up the list, starts a one second timer and registers a sink with
 * THdProcessThread; a call passed to it reaches AddCall, which appends a row and drops the oldest
 * when the list is full. The count of accepted calls lives outside the page, so it keeps its value
 * when the page is closed and opened again. The buttons open other windows by posting messages to
 * the main window.
 */
#include "capture/forms/UfrmHuaDanLiuShui.h"

#include "capture/UHdProcessThread.h"
#include "capture/UJfThread.h"
#include "capture/forms/Ufrmcomminfo.h"
#include "capture/forms/ui_UfrmHuaDanLiuShui.h"
#include "core/UdmConnect.h"
#include "core/Uqvmessages.h"
#include "core/forms/UFormKit.h"
#include "platform/Exception.h"
#include "rating/UHuaDan.h"
#include "rating/UShownMoney.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QDateTime>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <atomic>

namespace {
// Goes null by itself when the page is deleted, so ShowHuaDanLiuShui then makes a new one.
QPointer<TfrmHuaDanLiuShui> frmHuaDanLiuShui;
} // namespace

namespace {
std::atomic<qint64> g_shownCount{0};

// A call the store refused: its charge column and the start of its reason line, in the colour of the
// communication window's error lines.
const QString kRefusedCall = QStringLiteral("未保存");
} // namespace

TfrmHuaDanLiuShui::TfrmHuaDanLiuShui(QWidget *mainWindow, bool asMdiChild)
    : QWidget(nullptr), ui(std::make_unique<Ui::TfrmHuaDanLiuShui>()), m_main(mainWindow)
{
    ui->setupUi(this);
    m_clock.start();
    // The local time stands when there is no connection or the server query throws, so the page
    // opens without a database too.
    QDateTime start = QDateTime::currentDateTime();
    if (dmConnect) {
        try {
            start = dmConnect->GetServerTime();
        } catch (const Exception &) {
        }
    }
    ui->TextStartTime->setText(QLatin1Char(' ') + start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    QTreeWidget *list = ui->ListView1;
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, QColor(0, 128, 128));
    pal.setColor(QPalette::AlternateBase, QColor(0, 128, 128));
    pal.setColor(QPalette::Text, Qt::white);
    list->setPalette(pal);
    QFont f = list->font();
    f.setPointSize(9);
    list->setFont(f);
    const int widths[] = {90, 90, 53, 150, 120, 150, 80, 64, 80};
    // Widths are meant for 96 dpi and scale with the screen: at 120 dpi column 3 gets 150 * 120 /
    // 96 = 187.
    for (int i = 0; i < 9; ++i)
        list->setColumnWidth(i, widths[i] * logicalDpiX() / 96);
    list->headerItem()->setTextAlignment(2, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(7, Qt::AlignCenter);
    list->headerItem()->setTextAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    BindButtons(this, {{"btnChaXunHuaDan", "", "", [this](QWidget *) { PostToMain(WM_QV_OPENHDQUERY); }},
                       {"btnHuaFeiTongJi", "", "", [this](QWidget *) { PostToMain(WM_QV_OPENHFSTAT); }},
                       {"btnYongHuChaXun", "", "", [this](QWidget *) { PostToMain(WM_QV_OPENPHONEUSERS); }},
                       {"btnKongZhiMianBan", "", "", [this](QWidget *) { PostToMain(WM_QV_OPENCTRLPANEL); }}});
    ui->TextHuaDanShu->setText(QString::number(g_shownCount.load()));
    if (asMdiChild)
        SetAsMDIChildForm(this);
    ui->PageControl1->setCurrentIndex(0);
    m_timerId = startTimer(1000);
    // Fills the labels now; the timer alone would leave them until a second later.
    Tick();
    // Registered after the list is set up, since AddCall uses it. The lambda holds this, so the
    // destructor must clear the sink.
    THdProcessThread::SetLiveCallSink([this](const TRatedHd &call, const QString &refusal) { AddCall(call, refusal); });
    CommInfoForm();
    DockCommInfo();
}

TfrmHuaDanLiuShui::~TfrmHuaDanLiuShui()
{
    if (m_timerId)
        killTimer(m_timerId);
    THdProcessThread::SetLiveCallSink(nullptr);
    if (FrmCommInfo() && FrmCommInfo()->parent() && FrmCommInfo()->parentWidget() == ui->PanelCommInfo)
        delete FrmCommInfo(); // docked here: it goes with the page
    if (frmHuaDanLiuShui == this)
        frmHuaDanLiuShui = nullptr;
}

QTreeWidget *TfrmHuaDanLiuShui::List() const
{
    return ui->ListView1;
}

int TfrmHuaDanLiuShui::RowLimit() const
{
    // A screen 720 high gives 24 rows; a height of 768 or more, or no screen at all, gives 37.
    const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    return (s && s->geometry().height() < 768) ? 24 : 37;
}

qint64 TfrmHuaDanLiuShui::ProcessedCount()
{
    return g_shownCount.load();
}

// Touches widgets, so it must run in the GUI thread. Updates are off while the row is built, and
// both ways out must switch them on again, or the list stops repainting.
void TfrmHuaDanLiuShui::AddCall(const TRatedHd &call, const QString &refusal)
{
    QTreeWidget *list = ui->ListView1;
    list->setUpdatesEnabled(false);
    const int limit = RowLimit();
    // Makes room before adding: at a limit of 37 a full list drops its top, oldest row and ends at
    // 37 again. Reason lines are children and don't count.
    while (list->topLevelItemCount() >= limit)
        delete list->takeTopLevelItem(0);
    auto *item = new QTreeWidgetItem(list);
    item->setText(0, call.m_zj);
    item->setText(1, call.m_zh);
    item->setText(2, call.m_trkNum);
    item->setText(3, call.m_bj);
    item->setText(4, call.AreaName);
    item->setText(5, call.m_qssj.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    item->setText(6, call.m_strThsc);
    item->setText(7, call.m_strFxs);
    item->setTextAlignment(2, Qt::AlignCenter);
    item->setTextAlignment(7, Qt::AlignCenter);
    item->setTextAlignment(8, Qt::AlignRight | Qt::AlignVCenter);
    if (refusal.isEmpty()) {
        // The charge as every call list shows it (rating/UShownMoney.h).
        item->setText(8, QStringLiteral("￥%1").arg(ShownCallMoney(call.m_huafei), 0, 'f', 2));
        list->setUpdatesEnabled(true);
        ui->TextHuaDanShu->setText(QString::number(++g_shownCount));
        return;
    }
    // Refused: no charge, the reason on a line of its own under the row, both in the error colour.
    const QString why = kRefusedCall + QStringLiteral("：") + refusal.simplified(); // its lines as one
    item->setText(8, kRefusedCall);
    auto *reason = new QTreeWidgetItem(item, QStringList{why});
    // Works only for an item already in the tree; naming item as parent in the constructor has put
    // it there.
    reason->setFirstColumnSpanned(true);
    reason->setToolTip(0, why);
    for (QTreeWidgetItem *line : {item, reason})
        for (int c = 0; c < list->columnCount(); ++c) {
            line->setForeground(c, RefToQColor(kCommColorError));
            line->setToolTip(c, why);
        }
    item->setExpanded(true);
    list->setUpdatesEnabled(true);
}

void TfrmHuaDanLiuShui::Tick()
{
    static const char *const days[] = {" 星 期 一", " 星 期 二", " 星 期 三", " 星 期 四",
                                       " 星 期 五", " 星 期 六", " 星 期 天"};
    const QDateTime now = QDateTime::currentDateTime();
    ui->TextdqRiQI->setText(now.toString(QStringLiteral(" yyyy-MM-dd")));
    ui->TextdqShiJian->setText(now.toString(QStringLiteral(" HH:mm:ss")));
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the - 1.
    ui->TextWeekDay->setText(QString::fromUtf8(days[now.date().dayOfWeek() - 1]));
    // 3725 seconds show as 01:02:05. Hours aren't wrapped at a day, so 100 hours show as
    // 100:00:00.
    const qint64 s = m_clock.elapsed() / 1000;
    ui->TextRunedTime->setText(QStringLiteral("%1:%2:%3")
                                   .arg(s / 3600, 2, 10, QLatin1Char('0'))
                                   .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
                                   .arg(s % 60, 2, 10, QLatin1Char('0')));
}

void TfrmHuaDanLiuShui::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_timerId)
        Tick();
    else
        QWidget::timerEvent(e);
}

// Called on construction and on window activation, so the page takes the shared form back when
// another parent has it. setParent hides a widget, hence the show() at the end.
void TfrmHuaDanLiuShui::DockCommInfo()
{
    TfrmCommInfo *info = CommInfoForm();
    if (info->parentWidget() != ui->PanelCommInfo) {
        info->setParent(ui->PanelCommInfo, Qt::Widget);
        ui->PanelCommInfo->layout()->addWidget(info);
    }
    QPalette pal = info->PanelTitle()->palette();
    pal.setColor(QPalette::Window, ui->PanelCommInfo->palette().color(QPalette::Window));
    pal.setColor(QPalette::WindowText, QColor(128, 0, 0)); // maroon
    info->PanelTitle()->setPalette(pal);
    info->PanelTitle()->show();
    info->show();
}

bool TfrmHuaDanLiuShui::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        DockCommInfo();
    return QWidget::event(e);
}

// Posting returns at once and Qt deletes the event after delivery. Nothing is sent while the main
// window is null or hidden.
void TfrmHuaDanLiuShui::PostToMain(int message)
{
    if (m_main && m_main->isVisible())
        QCoreApplication::postEvent(m_main, new TqvMessageEvent(message, 0, 0));
}

TfrmHuaDanLiuShui *ShowHuaDanLiuShui(QWidget *mainWindow, bool asMdiChild)
{
    if (!mainWindow)
        throw Exception(QStringLiteral("Please create main form first!"));
    // Closes the other MDI children first, except three kinds known by class name; renaming such a
    // class means changing the text here too.
    if (QMdiArea *area = MdiArea()) {
        const QList<QMdiSubWindow *> subs = area->subWindowList();
        for (int i = subs.size() - 1; i >= 0; --i) {
            QWidget *w = subs[i]->widget();
            if (!w)
                continue;
            const QString name = QString::fromLatin1(w->metaObject()->className());
            if (name != QLatin1String("TfrmControlPanel") && name != QLatin1String("TfrmHuaDanLiuShui") &&
                name != QLatin1String("Tfrmfantai"))
                subs[i]->close();
        }
    }
    // An existing page is only shown; mainWindow and asMdiChild are passed on just when it is
    // made.
    if (!frmHuaDanLiuShui)
        frmHuaDanLiuShui = new TfrmHuaDanLiuShui(mainWindow, asMdiChild);
    frmHuaDanLiuShui->show();
    return frmHuaDanLiuShui;
}
