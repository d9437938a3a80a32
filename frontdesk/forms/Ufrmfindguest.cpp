/*
 * Searches the in-house stays by one chosen column and passes the current hit on to the active MDI
 * window. The chosen field decides which comparison symbols and which value editor are offered;
 * the search turns them into a count and a select statement and opens adoRooms. The data set's
 * AfterScroll then leads to RowChanged, which refills RoomOption and the status panels and sends
 * the stay on. Edits to the criteria go through CloseResult, so the old hits do not stay on show
 * beside new criteria. Set-up order matters: the query object must exist before the field list is
 * loaded, because loading that list already closes the result.
 */
#include "frontdesk/forms/Ufrmfindguest.h"

#include "frontdesk/forms/UFrontDeskFormParts.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/UFindGuestQuery.h"
#include "frontdesk/forms/ui_Ufrmfindguest.h"
#include "hotel/UStayFields.h"
#include "hotel/UStayQueryFields.h"
#include "hotel/UStaySchema.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpLvKeInfo.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Udmimagelist.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvcontrolsfunc.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/html/UqvBalloonHintMgr.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

namespace {

// The QPointer turns null by itself when the window is destroyed, so the accessor below does not
// hand out a dangling pointer after a close.
QPointer<TfrmFindGuest> g_frmFindGuest;

// The result grid: the stay's serial and room stay in view.
constexpr TqvColumnSpec kFindGuestColumns[] = {
    {"djlsh", "流水号", 60, colSortUp}, {"RoomNum", "房间号", 60},     {"kfDengJi", "客房等级", 80},
    {"RentStyle", "出租方式", 70},      {"djTime", "登记时间", 150},   {"LvKeName", "姓名", 80},
    {"JDDX", "接待对象", 120},          {"jzDanWei", "结帐单位", 120}, {"jzStyle", "结帐方式", 70},
    {"LevelOfGuest", "旅客级别", 70},   {"GuestKind", "旅客类别", 80}, {"djYuan", "登记员", 70}};

// WM_QV_LOCATESTAY: locate the stay whose address LParam carries (read during the synchronous call).

} // namespace

// The field list is loaded before the signals are connected, so filling the combo boxes does not
// start handlers. CompactSize comes last because it measures what SetUpPresentation has left
// visible.
TfrmFindGuest::TfrmFindGuest(QWidget *owner, bool fullWindow)
    : QWidget(owner, Qt::Window), FullWindow(fullWindow), ui(std::make_unique<Ui::TfrmFindGuest>())
{
    ui->setupUi(this);
    // An accepted close also deletes the window, but through the event loop, so the object lives
    // on for a short while after close() returns.
    setAttribute(Qt::WA_DeleteOnClose);
    TakeControls();
    BindCommands();
    SetUpStatusBar();
    SetUpResultGrid();
    LoadFieldList();
    ConnectSignals();
    CreateTraceInfo(this);
    SetUpPresentation();
    UpdateNavigator();
    CompactSize();
}

void TfrmFindGuest::TakeControls()
{
    ComboBoxField = ui->ComboBoxField;
    ComboBoxCompare = ui->ComboBoxCompare;
    ComboBoxValue = ui->ComboBoxValue;
    PanelDateTime = ui->PanelDateTime;
    DatePickerFrom = ui->DatePickerFrom;
    DatePickerTo = ui->DatePickerTo;
    tbnChaXun = ui->tbnChaXun;
    tbnLvKeZiLiao = ui->tbnLvKeZiLiao;
    tbnClose = ui->tbnClose;
    tbnFirst = ui->tbnFirst;
    tbnPrevious = ui->tbnPrevious;
    tbnNext = ui->tbnNext;
    tbnLast = ui->tbnLast;
    DBGridEhRooms = ui->DBGridEhRooms;
    StatusBar1 = ui->StatusBar1;
    // Both ends of the range start at today. This must run before ConnectSignals: dateChanged
    // would call CloseResult while adoRooms is still null.
    const QDate today = QDate::currentDate();
    DatePickerFrom->setDate(today);
    DatePickerTo->setDate(today);
}

void TfrmFindGuest::BindCommands()
{
    // Makes one handler per navigation button from a pointer to a TDataSet method. The handler
    // reads adoRooms through this at click time, so the buttons can be bound here although the
    // query is created later. Without an open result a click does nothing.
    const auto stepper = [this](void (TDataSet::*step)()) {
        return [this, step](QWidget *) {
            if (adoRooms->Active())
                (adoRooms.get()->*step)();
        };
    };
    BindButtons(this, {{"tbnChaXun", "", "", [this](QWidget *) { tbnChaXunClick(); }, 35},
                       {"tbnLvKeZiLiao", "", "", [this](QWidget *) { tbnLvKeZiLiaoClick(); }, 15},
                       {"tbnClose", "", "", [this](QWidget *) { tbnCloseClick(); }, 6},
                       {"tbnFirst", "|◀", "", stepper(&TDataSet::First)},
                       {"tbnPrevious", "◀", "", stepper(&TDataSet::Prior)},
                       {"tbnNext", "▶", "", stepper(&TDataSet::Next)},
                       {"tbnLast", "▶|", "", stepper(&TDataSet::Last)}});
    // The context menu: the commands of the bar the window shows.
    std::vector<TqvFormAction> popup{{"tbnChaXun", tbnChaXun->text(), "", [this](QWidget *) { tbnChaXunClick(); }, 35}};
    // The compact finder hides the tbnLvKeZiLiao button, so its menu leaves out that command too.
    if (FullWindow)
        popup.push_back({"tbnLvKeZiLiao", tbnLvKeZiLiao->text(), "", [this](QWidget *) { tbnLvKeZiLiaoClick(); }, 15});
    popup.push_back({"tbnClose", tbnClose->text(), "", [this](QWidget *) { tbnCloseClick(); }, 6});
    PopupMenu1 = BuildMenu(this, QStringLiteral("PopupMenu1"), popup);
}

void TfrmFindGuest::SetUpStatusBar()
{
    const struct {
        const char16_t *text;
        int width;
    } panels[] = {{u"记录数", 50}, {u"", 100}, {u"", 200}, {u"流水号", 50}, {u"", 100}, {u"房间号", 50}, {u"", 50}};
    // Panels 0, 3 and 5 hold fixed captions; 1, 2, 4 and 6 hold the values that ClearPanels
    // empties. The last panel gets stretch factor 1 and takes the spare width. Changing the order
    // means changing the indexes used in ClearPanels, SetNotFound and RowChanged.
    for (int i = 0; i < 7; ++i) {
        Panels[i] = new QLabel(QString::fromUtf16(panels[i].text), StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        Panels[i]->setMinimumWidth(panels[i].width);
        StatusBar1->addWidget(Panels[i], i == 6 ? 1 : 0);
    }
}

// The query, data source and grid are wired up in both presentations. In the compact finder the
// grid is merely hidden, and SortColumn still reads its columns.
void TfrmFindGuest::SetUpResultGrid()
{
    adoRooms = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    adoRooms->AfterScroll = [this](TDataSet *ds) { RowChanged(ds); };
    dsRooms = std::make_unique<TDataSource>(adoRooms.get());
    dsRooms->OnStateChange = [this](TDataSource *) {
        ui->ToolBarNavigator->setEnabled(true);
        UpdateNavigator();
    };
    TDBGridEh *grid = DBGridEhRooms;
    grid->SetDataSource(dsRooms.get());
    grid->SetOptions(dgTitles | dgColumnResize | dgColLines | dgRowLines | dgRowSelect | dgAlwaysShowSelection);
    grid->SetReadOnly(true);
    grid->SetUseMultiTitle(true);
    AddGridColumns(grid, kFindGuestColumns);
    // The 2 counts the leading entries of kFindGuestColumns, so djlsh and RoomNum have to stay
    // first in that table.
    grid->SetFrozenCols(2);
    grid->OnDrawColumnCell = [](TDBGridEh *sender, const QRect &rect, int dataCol, TColumnEh *column,
                                TGridDrawState state) {
        StayGridDrawColumnCell(sender, rect, dataCol, column, static_cast<int>(state));
    };
    grid->OnTitleClick = [this](TColumnEh *column) {
        if (!column)
            return;
        // The marker is set before the search runs, because the search asks SortColumn for the
        // order and SortColumn reads it from the column titles.
        column->Title.SetSortMarker(smUpEh);
        tbnChaXunClick();
    };
    grid->OnDblClick = [this](QObject *) { tbnLvKeZiLiaoClick(); };
}

void TfrmFindGuest::LoadFieldList()
{
    // 旅客姓名 chosen when present.
    RunGuarded([this] { FillStayQueryFields(Fields, 0); });
    // Stays -1 when no field is called LvKeName or the list could not be filled. Nothing is
    // selected then, and a search asks for a field first.
    int current = -1;
    for (int i = 0; i < Fields.Count(); ++i)
        if (Fields.GetItem(i)->FieldName.compare(QLatin1String("LvKeName"), Qt::CaseInsensitive) == 0)
            current = i;
    Fields.AssignTo(ComboBoxField);
    ComboBoxField->setCurrentIndex(current);
    // The combo box signal is not connected yet, so the symbols and the value editor for the
    // preselected field are set up by an explicit call.
    ComboBoxFieldChange();
}

// A new field rebuilds the criteria, while a new symbol, value or date just closes the result. The
// search itself starts on request, for instance with Enter in the value box.
void TfrmFindGuest::ConnectSignals()
{
    connect(ComboBoxField, qOverload<int>(&QComboBox::currentIndexChanged), this, &TfrmFindGuest::ComboBoxFieldChange);
    connect(ComboBoxCompare, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { CloseResult(); });
    connect(ComboBoxValue, &QComboBox::editTextChanged, this, [this] { CloseResult(); });
    connect(ComboBoxValue->lineEdit(), &QLineEdit::returnPressed, this, &TfrmFindGuest::tbnChaXunClick);
    connect(DatePickerFrom, &QDateEdit::dateChanged, this, [this] { CloseResult(); });
    connect(DatePickerTo, &QDateEdit::dateChanged, this, [this] { CloseResult(); });
}

void TfrmFindGuest::SetUpPresentation()
{
    if (FullWindow) {
        TitleBar = new TQvTitleToolBar(ui->TitlePlace);
        TitleBar->setObjectName(QStringLiteral("TitleBar"));
        TitleBar->SetFont(TqvFont(TitleBar->font(), clWhite));
        TitleBar->AddButton(QStringLiteral("tbnTitle"), QStringLiteral("在住旅客查询"));
        TitleBar->Loaded();
        ui->TitlePlace->layout()->addWidget(TitleBar);
        SetAsMDIChildForm(this);
    } else {
        ui->TitlePlace->hide();
        tbnLvKeZiLiao->hide();
        DBGridEhRooms->hide();
        // Replaces the window flags given in the constructor. Qt hides a widget when its flags
        // change, so this belongs before the show() in ShowFrmFindGuest.
        setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    }
}

TfrmFindGuest::~TfrmFindGuest()
{
    // Members such as dsRooms are destroyed before the base class deletes the child widgets, so
    // the grid must let go of the data source while both still exist.
    DBGridEhRooms->SetDataSource(nullptr);
    // The callbacks are removed before Close, so closing the query cannot call RowChanged or
    // UpdateNavigator on a window that is being torn down.
    adoRooms->AfterScroll = nullptr;
    dsRooms->OnStateChange = nullptr;
    adoRooms->Close();
    if (g_frmFindGuest == this)
        g_frmFindGuest = nullptr;
}

// Fixes just the height of the compact finder; the width stays adjustable. It runs again after a
// field change, because the date panel and the value box take each other's place.
void TfrmFindGuest::CompactSize()
{
    if (FullWindow)
        return;
    // The bar and the status bar decide the size; the window follows them.
    adjustSize();
    setFixedHeight(sizeHint().height());
}

void TfrmFindGuest::ClearPanels()
{
    for (int i : {1, 2, 4, 6})
        Panels[i]->clear();
    SetNotFound(false);
}

// Panel 2 serves both the record position and the red notice, so the colour has to be reset before
// a normal text is shown again.
void TfrmFindGuest::SetNotFound(bool notFound)
{
    Panels[2]->setStyleSheet(notFound ? QStringLiteral("color: red;") : QString());
    if (notFound)
        Panels[2]->setText(QStringLiteral("没有找到符合条件的记录."));
}

// RecordCount and RoomOption are not reset here; the next search and RowChanged replace them.
void TfrmFindGuest::CloseResult()
{
    if (adoRooms->Active())
        adoRooms->Close();
    ClearPanels();
    UpdateNavigator();
}

void TfrmFindGuest::ComboBoxFieldChange()
{
    CloseResult();
    const TQvCXField *field = Fields.GetItem(ComboBoxField->currentIndex());
    if (!field)
        return;
    // The list is emptied and refilled together with the combo box, because tbnChaXunClick uses
    // the combo box index to look up the symbol.
    CmpSymbols.Clear();
    if (IsFindGuestDateField(*field)) {
        ComboBoxValue->hide();
        PanelDateTime->show();
        FillCmpSymbols({7}, CmpSymbols);
    } else {
        PanelDateTime->hide();
        ComboBoxValue->show();
        FillCmpSymbols({0, 1, 2, 3, 4, 5, 6}, CmpSymbols);
        // Without the blocker, clearing and refilling the editable box would emit editTextChanged
        // and call CloseResult again for changes the user did not make.
        const QSignalBlocker block(ComboBoxValue);
        ComboBoxValue->clear();
        ComboBoxValue->setEditText(QString());
        const QString name = field->FieldName;
        // These two columns get no list of suggestions. For others the distinct values in the
        // table are offered; if that query fails the list stays empty and a value can still be
        // typed.
        if (name.compare(QLatin1String("djTime"), Qt::CaseInsensitive) != 0 &&
            name.compare(QLatin1String("jzTime"), Qt::CaseInsensitive) != 0) {
            QStringList values;
            RunGuarded([&] {
                // The column name comes from the list of searchable stay columns.
                g_SqlFunc->QueryStrings(
                    QStringLiteral(" select distinct %1 from %2 ").arg(name, QLatin1String(stayschema::kInHouse)), name,
                    values);
            });
            values.removeAll(QString());
            ComboBoxValue->addItems(values);
            // Qt selects the first item when items are added to an empty box, so the selection is
            // undone; otherwise a value nobody chose would become the criterion.
            ComboBoxValue->setCurrentIndex(-1);
            ComboBoxValue->setEditText(QString());
        }
    }
    {
        const QSignalBlocker block(ComboBoxCompare);
        CmpSymbols.AssignTo(ComboBoxCompare);
        ComboBoxCompare->setCurrentIndex(0);
    }
    CompactSize();
}

// Falls back to djlsh when no title carries a sort marker. The loop does not stop at a match, so
// with markers on both djlsh and RoomNum the later column, RoomNum, would win.
QString TfrmFindGuest::SortColumn() const
{
    QString column = QStringLiteral("djlsh");
    for (const auto &c : DBGridEhRooms->Columns())
        if (c->Title.SortIndex() > 0 && !c->FieldName().isEmpty())
            column = c->FieldName();
    return column;
}

void TfrmFindGuest::tbnChaXunClick()
{
    const TQvCXField *field = Fields.GetItem(ComboBoxField->currentIndex());
    if (!field) {
        QvTell(QStringLiteral("请选择查询字段。"));
        return;
    }
    const TqvCmpSymbol *cmp = CmpSymbols.GetItem(ComboBoxCompare->currentIndex());
    if (!cmp) {
        QvTell(QStringLiteral("请选择比较符。"));
        return;
    }
    const QString value = ComboBoxValue->currentText();
    // Date fields take their limits from the two pickers and skip this check. The trimmed text is
    // used for the test alone; the query receives the value as typed.
    if (!IsFindGuestDateField(*field) && value.trimmed().isEmpty()) {
        const QPoint at = ComboBoxValue->mapToGlobal(QPoint(10, ComboBoxValue->height() / 2));
        g_BalloonHintMgr->ShowHintAt(QString(), QStringLiteral("请输入比较值"), at.x(), at.y());
        return;
    }
    const bool opened = RunGuarded([&] {
        // A failure leaves no half-open result behind.
        TqvOnFailure reset([this] {
            adoRooms->Close();
            ClearPanels();
            UpdateNavigator();
        });
        TFindGuestQuery q;
        BuildFindGuestQuery(*field, *cmp, value, DatePickerFrom->date(), DatePickerTo->date(), SortColumn(), q);
        // The count must be known before Open: opening scrolls to the first row, and RowChanged
        // reads RecordCount to choose between the position text and the notice.
        RecordCount = g_SqlFunc->QueryInt(q.CountSql, q.Params);
        adoRooms->Close();
        adoRooms->SQL.SetText(q.SelectSql);
        const TParameters *source = q.Params;
        // The count and the select share one parameter set. Values are matched by name, so their
        // order in the select text does not matter.
        for (int i = 0; i < source->Count(); ++i) {
            const TParameter *p = source->Items(i);
            TParameter *target = adoRooms->Parameters.ParamByName(p->Name);
            target->DataType = p->DataType;
            target->Value = p->Value;
        }
        adoRooms->Open();
        SetStayFieldCaptions(adoRooms.get());
    });
    if (!opened)
        return;
    if (adoRooms->IsEmpty())
        RowChanged(adoRooms.get()); // opening an empty result scrolls nowhere; the window beneath still hears
    UpdateNavigator();
}

void TfrmFindGuest::RowChanged(TDataSet *ds)
{
    ClearPanels();
    // Cleared first, so an empty result passes on an empty stay instead of the previous one.
    RoomOption.Clear();
    if (ds && ds->Active() && !ds->IsEmpty())
        RoomOption.LoadFromDataSet(ds);
    // With 3 hits and the second row current, panel 1 shows 3 and panel 2 shows 第 2 条记录.
    if (RecordCount > 0 && ds && ds->Active() && !ds->IsEmpty()) {
        Panels[1]->setText(QString::number(RecordCount));
        Panels[2]->setText(QStringLiteral("第 %1 条记录").arg(ds->RecNo()));
        Panels[4]->setText(QString::number(RoomOption.djlsh));
        Panels[6]->setText(RoomOption.RoomNum);
    } else if (ds && ds->Active()) {
        SetNotFound(true);
    }
    UpdateNavigator();
    if (QMdiArea *area = MdiArea())
        if (QMdiSubWindow *sub = area->activeSubWindow())
            if (QWidget *target = sub->widget(); target && target != this) {
                TqvMessageEvent locate(WM_QV_LOCATESTAY, 0, QVariant::fromValue<void *>(&RoomOption));
                // sendEvent returns after the receiver has handled the event. A posted event would
                // outlive this local object and might be read after RoomOption has changed.
                QCoreApplication::sendEvent(target, &locate);
            }
}

// The record number is checked besides Bof and Eof, since a data set may stand on its first or
// last row without having set those flags. With 5 rows, row 1 disables First and Previous and row
// 5 disables Next and Last; a single row disables all four.
void TfrmFindGuest::UpdateNavigator()
{
    const bool open = adoRooms && adoRooms->Active() && !adoRooms->IsEmpty();
    const bool atStart = open && adoRooms->Bof();
    const bool atEnd = open && adoRooms->Eof();
    const int recNo = open ? adoRooms->RecNo() : 0;
    const int count = open ? adoRooms->RecordCount() : 0;
    const bool first = atStart || recNo <= 1;
    const bool last = atEnd || recNo >= count;
    tbnFirst->setEnabled(open && !first);
    tbnPrevious->setEnabled(open && !first);
    tbnNext->setEnabled(open && !last);
    tbnLast->setEnabled(open && !last);
}

// A double click on the grid also lands here, possibly with no result open, hence the check.
void TfrmFindGuest::tbnLvKeZiLiaoClick()
{
    if (!adoRooms->Active() || adoRooms->IsEmpty())
        return;
    PreviewLvKeInfo(this, adoRooms->FieldByName(QStringLiteral("djlsh"))->AsInteger(), 0);
}

// Inside an MDI area the surrounding subwindow is closed; closing just the form would leave its
// frame behind.
void TfrmFindGuest::tbnCloseClick()
{
    TqvMdiChildMgr *mgr = MdiChildMgrOf(this);
    if (QMdiSubWindow *sub = mgr ? mgr->SubWindow() : nullptr)
        sub->close();
    else
        close();
}

// The close is accepted unconditionally, so ShowFrmFindGuest can replace an open window without
// being refused.
void TfrmFindGuest::closeEvent(QCloseEvent *event)
{
    adoRooms->Close();
    event->accept();
}

void TfrmFindGuest::contextMenuEvent(QContextMenuEvent *event)
{
    PopupMenu1->popup(event->globalPos());
}

void ShowFrmFindGuest(QWidget *owner, bool fullWindow, QPoint at)
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NFindGuest"), QStringLiteral("查找在住旅客")))
        return;
    if (g_frmFindGuest) {
        TfrmFindGuest *old = g_frmFindGuest.data();
        TqvMdiChildMgr *mgr = MdiChildMgrOf(old);
        if (QMdiSubWindow *sub = mgr ? mgr->SubWindow() : nullptr)
            sub->close();
        else
            old->close();
        // The close above merely schedules the deletion. Deleting at once makes sure the old
        // window is gone before the new one exists; if it has already gone, the pointer is null
        // and delete does nothing.
        delete g_frmFindGuest.data();
    }
    auto *form = new TfrmFindGuest(owner, fullWindow);
    g_frmFindGuest = form;
    if (!fullWindow) {
        QPoint place = at;
        FitFormToWorkArea(form, place);
        form->move(place);
    }
    form->show();
}

TfrmFindGuest *frmFindGuest()
{
    return g_frmFindGuest.data();
}
