/*
 * Runs a small frameless, always-on-top dialog for keeping a list of stock remarks and picking
 * one, whose text SelectCommonMemo returns to its caller. The table opens when the dialog is shown
 * and closes in done(), so handlers reach it through Table(), which is null while it is closed.
 * One editable memo serves the whole grid: the panel painter moves it over the current panel and
 * draws the other remarks as plain text. The chosen text travels through a string pointer that the
 * caller owns.
 */
#include "frontdesk/forms/UfrmOfnMemo.h"
#include "frontdesk/forms/ui_UfrmOfnMemo.h"

#include "core/UDataModule.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/UDBCtrlGrid.h"
#include "hotel/Udmtolq.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "ui/UDBCtrls.h"
#include "ui/Uqvcolor.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <algorithm>

namespace {
// Set only while SelectCommonMemo runs its dialog, so frmOfnMemo() gives null at other times.
QPointer<TfrmOfnMemo> g_frmOfnMemo;
} // namespace

TfrmOfnMemo *frmOfnMemo()
{
    return g_frmOfnMemo.data();
}

// Both tbnSelClick and tbnCloseClick write through result without a check, so it must be non-null
// and outlive the dialog. The table is only created here; showEvent opens it.
TfrmOfnMemo::TfrmOfnMemo(QWidget *owner, QString *result)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      tbOfnMemo(qvdatamodule::Table(dmConnect->ADOConnection.get(), "tbOfnMemo", "OfnMemo")),
      dsOfnMemo(qvdatamodule::Source(tbOfnMemo.get(), "dsOfnMemo")), ui(std::make_unique<Ui::TfrmOfnMemo>()),
      m_result(result)
{
    tbOfnMemo->SetIndexName(QStringLiteral("Id"));
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmOfnMemo"));
    setSizeGripEnabled(true);
    DBCtrlGrid1 = ui->DBCtrlGrid1;
    NavFirst = ui->NavFirst;
    NavPrior = ui->NavPrior;
    NavNext = ui->NavNext;
    NavLast = ui->NavLast;
    tbnSel = ui->tbnSel;
    tbnNew = ui->tbnNew;
    tbnApply = ui->tbnApply;
    tbnCancel = ui->tbnCancel;
    tbnDel = ui->tbnDel;
    tbnClose = ui->tbnClose;

    // One remark a panel; the panel painter draws every panel and lays the one editable memo over the
    // current panel, so the memo has no place of its own in the layout.
    DBCtrlGrid1->SetColCount(1);
    DBCtrlGrid1->SetRowCount(1);
    DBCtrlGrid1->SetDataSource(dsOfnMemo.get());
    DBCtrlGrid1->OnPaintPanel = [this](TDBCtrlGrid *grid, int index) { DBCtrlGrid1PaintPanel(grid, index); };
    DBMemoOfnMemo = new TDBMemo(DBCtrlGrid1);
    DBMemoOfnMemo->setObjectName(QStringLiteral("DBMemoOfnMemo"));
    DBMemoOfnMemo->setFrameShape(QFrame::NoFrame);
    DBMemoOfnMemo->SetDataSource(dsOfnMemo.get());
    DBMemoOfnMemo->SetDataField(QStringLiteral("strMemo"));
    // The filter sits on the viewport because a scroll area's mouse events are delivered there,
    // not to the memo itself.
    DBMemoOfnMemo->viewport()->installEventFilter(this);
    DBCtrlGrid1->installEventFilter(this);
    // Stays hidden until the painter has a current panel to put it on.
    DBMemoOfnMemo->hide();
    // FormResize divides by this, so it must be non-zero before the first resize event arrives.
    m_panelHeight = kDesignedPanelHeight;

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
    BindButtons(this, {{"tbnSel", "", "", [this](QWidget *) { tbnSelClick(); }},
                       {"tbnNew", "", "", [this](QWidget *) { tbnNewClick(); }},
                       {"tbnApply", "", "", [this](QWidget *) { tbnApplyClick(); }},
                       {"tbnCancel", "", "", [this](QWidget *) { tbnCancelClick(); }},
                       {"tbnDel", "", "", [this](QWidget *) { tbnDelClick(); }},
                       {"tbnClose", "", "", [this](QWidget *) { tbnCloseClick(); }}});

    // The source's state drives the buttons; the memo follows the current panel.
    KeepGridButtons(
        this, tbOfnMemo.get(),
        // a phrase is typed into the memo, not the grid: "新增" only while none is typed
        {.Delete = tbnDel, .Apply = tbnApply, .Cancel = tbnCancel, .BrowseOnly = {tbnNew, tbnSel, tbnClose}});
    dsOfnMemo->OnStateChange = [this](TDataSource *) { DataSourceStateChange(); };
    m_trace = CreateTraceInfo(this);
}

TfrmOfnMemo::~TfrmOfnMemo()
{
    // The grid and the memo are child widgets, deleted by the base class after this class's
    // members are gone. They must let go of the source first, and the state handler is removed so
    // that closing the table cannot call back into a half-destroyed dialog.
    DBCtrlGrid1->SetDataSource(nullptr);
    DBMemoOfnMemo->SetDataSource(nullptr);
    dsOfnMemo->OnStateChange = nullptr;
    tbOfnMemo->Close();
    if (g_frmOfnMemo == this)
        g_frmOfnMemo = nullptr;
}

bool TfrmOfnMemo::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBCtrlGrid1 && event->type() == QEvent::Resize)
        FormResize();
    else if (watched == DBMemoOfnMemo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        RunGuarded([this] { tbnSelClick(); });
        // Consumes the double-click, so the memo does not also start its own word selection.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Fits as many whole panels as the height allows, but at least one. With a panel height of 50, an
// area of 170 gives 3 rows, and an area of 30 gives 0, raised to 1.
void TfrmOfnMemo::FormResize()
{
    DBCtrlGrid1->SetRowCount(std::max(1, DBCtrlGrid1->PanelArea().height() / m_panelHeight));
}

// The index decides only the panel's place and whether it is current; it is not used to find a
// record. The text comes from the record the table stands on during the call, so the grid must
// have positioned it before.
void TfrmOfnMemo::DBCtrlGrid1PaintPanel(TDBCtrlGrid *grid, int index)
{
    TDataSet *table = Table();
    QPainter *canvas = grid->Canvas();
    if (!table || !canvas)
        return;
    const QRect r = grid->PanelRect(index);
    // A 3-D frame of one pixel: button face at the top and left, button shadow at the bottom and right.
    canvas->setPen(grid->palette().color(QPalette::Button));
    canvas->drawLine(r.topLeft(), r.topRight());
    canvas->drawLine(r.topLeft(), r.bottomLeft());
    canvas->setPen(grid->palette().color(QPalette::Dark));
    canvas->drawLine(r.bottomLeft(), r.bottomRight());
    canvas->drawLine(r.topRight(), r.bottomRight());
    // QRect's right and bottom are its last inner pixels, so the frame lies within r. A panel of
    // 200 by 50 at 0,0 has lines at x 199 and y 49, leaving 198 by 48 from 1,1.
    const QRect inside = r.adjusted(1, 1, -1, -1);

    const bool current = index == grid->PanelIndex();
    const bool editing = DataSetEditing(table);
    QColor back = Qt::white, text = ColorToQColor(clNavy);
    if (current && editing)
        back = ColorToQColor(clCream);
    else if (current) {
        back = grid->palette().color(QPalette::Highlight);
        text = Qt::white;
    }
    canvas->fillRect(inside, back);
    if (current) {
        QPalette pal = DBMemoOfnMemo->palette();
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Text, text);
        // Each setter runs only on a real difference, because changing a child widget while its
        // parent paints can request another paint.
        if (DBMemoOfnMemo->palette() != pal)
            DBMemoOfnMemo->setPalette(pal);
        if (DBMemoOfnMemo->geometry() != inside)
            DBMemoOfnMemo->setGeometry(inside);
        if (DBMemoOfnMemo->isHidden())
            DBMemoOfnMemo->show();
        // The memo covers this panel and shows the text itself, so nothing is drawn beneath it.
        return;
    }
    // Every other panel shows its remark as the memo would.
    canvas->setPen(text);
    canvas->setFont(DBMemoOfnMemo->font());
    TField *field = table->FindField(QStringLiteral("strMemo"));
    canvas->drawText(inside.adjusted(4, 2, -4, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     field ? field->AsString() : QString());
}

// Only hides the memo, when there is no record or no current panel; showing and moving it is left
// to the repaint requested here.
void TfrmOfnMemo::PlaceMemo()
{
    TDataSet *table = Table();
    if (!table || table->IsEmpty() || DBCtrlGrid1->PanelIndex() < 0)
        DBMemoOfnMemo->hide();
    DBCtrlGrid1->update();
}

TDataSet *TfrmOfnMemo::Table() const
{
    return tbOfnMemo->Active() ? tbOfnMemo.get() : nullptr;
}

void TfrmOfnMemo::showEvent(QShowEvent *event)
{
    if (!tbOfnMemo->Active())
        tbOfnMemo->Open();
    FormResize();
    DataSourceStateChange();
    QDialog::showEvent(event);
}

// Both accept() and reject() end here, so the table is closed whichever way the dialog finishes.
// Anything needed from a record must be read before that.
void TfrmOfnMemo::done(int result)
{
    tbOfnMemo->Close();
    QDialog::done(result);
}

void TfrmOfnMemo::DataSourceStateChange()
{
    if (Table())
        PlaceMemo();
}

// With no open table or no remark the dialog simply stays open. The text is copied before
// accept(), which closes the table.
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
    if (DataSetEditing(table)) {
        // Moves the typed text from the memo into the field; without it, Post could store the
        // record without the latest typing.
        DBMemoOfnMemo->DataLink().UpdateRecord();
        table->Post();
    }
}

void TfrmOfnMemo::tbnCancelClick()
{
    TDataSet *table = Table();
    if (DataSetEditing(table))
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
    // Deleting the last remark leaves no panel for the memo, so it has to be hidden here.
    PlaceMemo();
}

void TfrmOfnMemo::tbnCloseClick()
{
    m_result->clear();
    reject();
}

// Blocks until the dialog ends. An empty string means nothing was picked, or that the picked
// remark is itself empty; the caller cannot tell these apart.
QString SelectCommonMemo(QWidget *owner, QPoint at)
{
    // Declared outside the inner block so that it outlives the picker, which holds its address.
    QString result;
    {
        TfrmOfnMemo picker(owner, &result);
        g_frmOfnMemo = &picker;
        // Stands only if there is neither a screen under the point nor a primary screen.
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
