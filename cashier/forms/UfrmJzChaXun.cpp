/*
 * Finds check-out records by one condition, lists them in a grid and, from there, prints reports
 * or corrects records. The condition controls become Option in BuildQueryOption, RunQuery opens
 * qryJz from it, and the grid reads qryJz through dsJz. Changing a condition closes qryJz, so
 * commands that need a result are refused until the next query. Commands on one record work on
 * m_stay, which LoadCurrent fills from the current row; batch commands take serial numbers from
 * the grid's selection. Reversal, batch change and deletion ask for the login again, then check
 * the right, and query anew once the change has run.
 */
#include "cashier/forms/UfrmJzChaXun.h"

#include "cashier/UJzRecords.h"
#include "cashier/forms/UCashierFormParts.h"
#include "cashier/forms/UfrmBuZhang.h"
#include "cashier/forms/UfrmFuKuanJiLu.h"
#include "cashier/forms/UqvCashierHelp.h"
#include "cashier/forms/ui_UfrmJzChaXun.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "hotel/UStayFields.h"
#include "hotel/UTeamSchema.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UPJzStyleMasterDetail.h"
#include "reports/UPXiaoFeiMingXiList.h"
#include "reports/UpHuanFangJiLuBiao.h"
#include "reports/UpJDDXMasterDetail.h"
#include "reports/UpJieZhangJiLu.h"
#include "reports/UpJieZhangKeFangMingXiList.h"
#include "reports/UpLiShiLvKeXiaoFeiLeiJi.h"
#include "reports/UpLvKeInfo.h"
#include "reports/UpYaJinJiLu.h"
#include "reports/UpfrmPreview.h"
#include "ui/UDBGridEh.h"
#include "ui/Ufrmprogress.h"
#include "ui/Uqvblocking.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/html/UfrmSelFieldValue.h"
#include "ui/html/UqvBalloonHintMgr.h"
#include "ui/html/UqvPickerSources.h"

#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>

namespace {

// Set by ShowFrmJzChaXun alone, so a window constructed directly is not found here. With two
// windows open it points to the newer one, and closing the older leaves it as it is.
QPointer<TfrmJzChaXun> frmJzChaXun;

// The field names are also used for lookups: tbnTuanDuiMemoClick finds the JDDX column and
// ModifyColumn the jzDanWei or jzStyle column by name, to place a balloon or picker at its cell.
constexpr TqvColumnSpec kCheckOutColumns[] = {{"djlsh", "流水号", 60},
                                              {"RoomNum", "房间号", 70},
                                              {"LvKeName", "姓名", 100},
                                              {"JDDX", "接待对象", 140},
                                              {"Tuandui_id", "团队编号", 70},
                                              {"jzDanWei", "结帐单位", 120},
                                              {"jzStyle", "结帐方式", 80},
                                              {"djTime", "登记时间", 140},
                                              {"jzTime", "结帐时间", 140, colSortUp},
                                              {"RentStyle", "出租方式", 70},
                                              {"jzMoney", "结帐金额", 100, colRight},
                                              {"jzYuan", "结帐员", 80}};

// The records a deletion asks about, named by serial number and room: all of them up to
// kNamedRecords, otherwise the first ones and how many there are in all.
constexpr int kNamedRecords = 5;
// rooms runs parallel to numbers; value(i) yields an empty text where a room is lacking. With 7
// records the loop writes five lines and the last line says 7, the whole count, not the 2 left
// out.
QString NameRecords(const std::vector<int> &numbers, const QStringList &rooms)
{
    const int count = int(numbers.size());
    QString text;
    for (int i = 0; i < count && i < kNamedRecords; ++i)
        text += QStringLiteral("流水号：%1  房间号：%2\n").arg(numbers[i]).arg(rooms.value(i));
    if (count > kNamedRecords)
        text += QStringLiteral("……等 %1 条\n").arg(count);
    return text;
}

} // namespace

// The order counts: the query and its handlers exist before the starting condition is set, because
// ComboBoxFieldChange closes qryJz, and the change signals are connected only after that condition
// stands.
TfrmJzChaXun::TfrmJzChaXun(QWidget *owner, bool manage) : QWidget(owner), ui(std::make_unique<Ui::TfrmJzChaXun>())
{
    ui->setupUi(this);
    // The window deletes itself when closed, so whoever holds a pointer to it must not delete it
    // or use it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    DBGridEh = ui->DBGridEh;
    ComboBoxField = ui->ComboBoxField;
    ComboBoxCompare = ui->ComboBoxCompare;
    ComboBoxValue = ui->ComboBoxValue;
    DateTimePickerFrom = ui->DateTimePickerFrom;
    DateTimePickerTo = ui->DateTimePickerTo;
    ConfirmLogin = [] { return ShowLoginDialog(); };
    PickValue = [](QWidget *o, TqvBatchField &f, QPoint at) { return SelectFieldValueForRecords(o, f, at); };

    qryJz = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    dsJz = std::make_unique<TDataSource>(qryJz.get());
    // Captions and the money format are set at every opening, not once here, where the query has
    // no result yet. FindField is tested for null, so a result without jzMoney opens too.
    qryJz->AfterOpen = [this](TDataSet *ds) {
        SetStayFieldCaptions(ds);
        if (TField *f = ds->FindField(QStringLiteral("jzMoney")))
            f->SetDisplayFormat(QStringLiteral("￥##########0.00"));
        StateChanged();
    };
    qryJz->AfterClose = [this](TDataSet *) { StateChanged(); };

    ui->PageControl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    DBGridEh->SetReadOnly(true);
    // Whole rows are chosen and nothing is typed into the grid; corrections go through the
    // commands. Multiple selection is not set here because it depends on the mode, see
    // SetToolPage.
    DBGridEh->SetOptions((DBGridEh->Options() | dgRowSelect) & ~dgEditing);
    DBGridEh->SetOptionsEh(DBGridEh->OptionsEh() | dghAutoSortMarking);
    AddGridColumns(DBGridEh, kCheckOutColumns);
    DBGridEh->OnDrawColumnCell = StayGridDrawColumnCell;
    DBGridEh->SetDataSource(dsJz.get());
    // Sorting is done by the database: the sort field is part of the SQL, so a click on a title
    // runs the whole query again. It does so even when no result is open.
    DBGridEh->OnTitleClick = [this](TColumnEh *) { RunGuarded([this] { RunQuery(); }); };
    DBGridEh->OnCellClick = [this](TColumnEh *) { RunGuarded([this] { CellClicked(); }); };
    // Stays hidden until the first record is docked by DockRecordHint.
    ui->PanelJzInfo->hide();
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("StatusPanel1"));
    ui->StatusBar1->addWidget(new QLabel(QStringLiteral("记录数："), this));
    ui->StatusBar1->addWidget(m_count, 1);

    // Hints of the buttons that need explaining.
    auto hint = [](QToolButton *b, const QString &title, const QString &text) {
        b->setToolTip(QStringLiteral("<center><h4>") + title + QStringLiteral("</h4></center><hr style='color:red'>") +
                      text.toHtmlEscaped());
    };
    hint(ui->tbnBuZhang, QStringLiteral("补帐记录"),
         QStringLiteral("当已结帐旅客的消费登记有误时，可通过补帐功能弥补。"));
    hint(ui->tbnFuKuanJiLu, QStringLiteral("旅客结帐后的付款记录"),
         QStringLiteral("如果旅客结帐时尚未付清帐款，可以用\"付款记录\"来记录旅客结帐后的付款。"));
    hint(ui->tbnJzManage, QStringLiteral("进入结帐记录管理"),
         QStringLiteral("可修改(结帐单位、结帐方式、备注)、对结帐记录反结帐、删除结帐记录。"));
    hint(ui->tbnReverse, QStringLiteral("反结帐"), QStringLiteral("将误操作结帐的房间恢复为在住房间。"));
    ui->tbnJzTongJi->setToolTip(QStringLiteral("进入结帐查询、统计"));

    // Both dates start at the server's current day. They have to be set before ComboBoxFieldChange
    // below, since FillValueList reads them.
    const QDate today = dmConnect->GetServerTime().date();
    DateTimePickerFrom->setDate(today);
    DateTimePickerTo->setDate(today);
    for (const TQvCXField &f : JzQueryFields())
        ComboBoxField->addItem(f.DisplayName, f.FieldName);
    // Falls back to the first field when the list has no jzTime.
    int jz = 0;
    for (int i = 0; i < ComboBoxField->count(); ++i)
        if (ComboBoxField->itemData(i).toString().compare(QLatin1String("jzTime"), Qt::CaseInsensitive) == 0)
            jz = i;
    ComboBoxField->setCurrentIndex(jz);
    // Called by hand because the signal is connected only below; without it the comparison list
    // would be empty and BuildQueryOption would return false.
    ComboBoxFieldChange();

    connect(ComboBoxField, &QComboBox::currentIndexChanged, this,
            [this] { RunGuarded([this] { ComboBoxFieldChange(); }); });
    // The rows shown must belong to the condition shown. Each change therefore closes the query,
    // AfterClose blanks the count, and the commands ask for a new query. The field box closes it
    // through ComboBoxFieldChange.
    connect(ComboBoxCompare, &QComboBox::currentIndexChanged, this, [this] { qryJz->Close(); });
    connect(ComboBoxValue, &QComboBox::currentTextChanged, this, [this] { qryJz->Close(); });
    connect(DateTimePickerFrom, &QDateEdit::dateChanged, this, [this] { qryJz->Close(); });
    connect(DateTimePickerTo, &QDateEdit::dateChanged, this, [this] { qryJz->Close(); });

    BindCommands();
    AttachGridPopup();

    SetToolPage(manage);
    CreateTraceInfo(this);
}

// Ties the buttons, given by object name, to their handlers; a button renamed in the form has to
// be renamed here. Where two buttons do the same, they share one handler.
void TfrmJzChaXun::BindCommands()
{
    // Commands on the chosen check-out, on the check-outs found, or on them as the query chose them; each
    // is refused with a balloon at its button while nothing was found.
    const auto onStay = [this](std::function<void()> work) -> TqvActionHandler {
        // work is captured by value since the handler outlives this method. LoadCurrent runs at
        // the click, so work finds the row that is current then in m_stay.
        return [this, work](QWidget *at) {
            if (CheckResultNotEmpty(at) && LoadCurrent())
                work();
        };
    };
    const auto onFound = [this](std::function<void()> work) -> TqvActionHandler {
        // m_stay is not loaded here and may still hold an earlier record, so work given to onFound
        // must not read it; it goes by SelectedNumbers instead.
        return [this, work](QWidget *at) {
            if (CheckResultNotEmpty(at))
                work();
        };
    };
    const auto onQuery = [this](std::function<void()> print) -> TqvActionHandler {
        // Option is built anew before printing. As a changed condition would have closed the
        // query, an open result means that this Option matches the rows on the screen.
        return [this, print](QWidget *at) {
            if (CheckResultNotEmpty(at) && BuildQueryOption())
                print();
        };
    };
    const auto guestInfo = onStay([this] { PreviewLvKeInfo(this, m_stay.djlsh, 1); });
    const auto bill = onStay([this] { PreviewJieZhangJiLu(m_stay.djlsh, this); });
    const auto roomChanges = onStay([this] { PreviewHuanFangJiLuBiao(this, m_stay); });
    const auto close = [this](QWidget *) { this->close(); };
    BindButtons(
        this, {
                  {"tbnChaXun", "", "", [this](QWidget *) { RunQuery(); }},
                  {"tbnJzMgrChaXun", "", "", [this](QWidget *) { RunQuery(); }},
                  {"tbnLvKeZiLiao", "", "", guestInfo},
                  {"ToolButton2", "", "", guestInfo},
                  {"tbnJieZhangJiLu", "", "", bill},
                  {"ToolButton4", "", "", bill},
                  {"tbnYaJinJiLu", "", "", onStay([this] { PreviewYaJinJiLu(this, m_stay, 0); })},
                  {"tbnHuanFangJiLu", "", "", roomChanges},
                  {"ToolButton5", "", "", roomChanges},
                  {"tbnXiaoFeiMingXi", "", "", onQuery([this] { PreviewXiaoFeiMingXiList(this, Option); })},
                  // The print-outs over the chosen check-outs: historic consumption totals, checked-out rooms
                  // and the grouped reports.
                  {"tbnXiaoFeiLeiJi", "", "", onQuery([this] { PreviewLiShiLvKeXiaoFeiLeiJi(this, Option); })},
                  {"tbnKeFangMingXi", "", "",
                   onQuery([this] { ShowReportPreview(std::make_shared<TPJieZhangKeFangMingXiList>(this, Option)); })},
                  {"tbnJDDX", "", "", onQuery([this] { PreviewJDDXMasterDetail(this, Option); })},
                  {"tbnJzDanWei", "", "", onQuery([this] { PreviewJZDWMasterDetail(this, Option); })},
                  {"tbnJZStyleMingXi", "", "", onQuery([this] { PreviewJzStyleMasterDetail(this, Option); })},
                  {"tbnBuZhang", "", "", onStay([this] {
                       // The number is kept before the dialog runs, so that the refresh at the end
                       // does not depend on what m_stay holds by then. Requery must come first:
                       // RefreshRecordHint loads the record from the rows just read.
                       const int djlsh = m_stay.djlsh;
                       ShowFrmBuZhang(this, m_stay);
                       Requery(true);
                       RefreshRecordHint(djlsh);
                   })},
                  {"tbnFuKuanJiLu", "", "", onStay([this] { ShowFrmFuKuanJiLu(this, m_stay); })},
                  {"tbnReward", "", "", onStay([this] { HotelWindowLinks().ShowFrmRewardApply(this, m_stay); })},
                  {"tbnJzManage", "", "", [this](QWidget *) { tbnJzManageClick(); }},
                  {"tbnJzTongJi", "", "", [this](QWidget *) { tbnJzTongJiClick(); }},
                  {"tbnHelp", "", "", [](QWidget *) { ShowCashierHelp(QStringLiteral("JieZhangJiLuGuanLi")); }},
                  {"tbnModifyMemo", "", "", onStay([this] { tbnModifyMemoClick(); })},
                  {"tbnTuanDuiMemo", "", "", onStay([this] { tbnTuanDuiMemoClick(); })},
                  {"tbnReverse", "", "", onStay([this] { tbnReverseClick(); })},
                  {"tbnSelectAll", "", "", [this](QWidget *) { tbnSelectAllClick(); }},
                  {"tbnModifyJzDanWei", "", "", onFound([this] { ModifyColumn(true); })},
                  {"tbnModifyJzStyle", "", "", onFound([this] { ModifyColumn(false); })},
                  {"tbnDelete", "", "", onFound([this] { tbnDeleteClick(); })},
                  {"tbnClose", "", "", close},
                  {"ToolButton16", "", "", close},
              });
}

void TfrmJzChaXun::AttachGridPopup()
{
    // The grid's pop-up menu: the buttons of the page shown, a separator at each of the bar's lines.
    AttachControlPopup(this, {DBGridEh}, QStringLiteral("PopupMenu1"), [this] {
        // The bar is chosen inside the callback, by the mode at the time of the call, and not once
        // when the menu is attached. Only direct children are taken, which leaves out widgets
        // nested inside them.
        QWidget *bar = IsManageMode() ? ui->ToolBarJzManage : ui->ToolBarJzChaXun;
        return bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    });
}

TfrmJzChaXun::~TfrmJzChaXun()
{
    m_hint.reset(); // the docked panel and its window, before the panel's host goes
    // The grid is a child widget, deleted by the QWidget destructor after the members qryJz and
    // dsJz are gone, so it has to let go of its source here.
    DBGridEh->SetDataSource(nullptr);
    // Both handlers lead to StateChanged; they are removed before Close so that closing does not
    // call back into a window being destroyed.
    qryJz->AfterOpen = nullptr;
    qryJz->AfterClose = nullptr;
    qryJz->Close();
    if (frmJzChaXun == this)
        frmJzChaXun = nullptr;
}

bool TfrmJzChaXun::IsManageMode() const
{
    return ui->PageControl->currentWidget() == ui->TabSheetJzManage;
}

// Switches the mode without touching qryJz, so a result found in one mode stays open in the other.
// It checks no right itself; the buttons do that before they call it.
void TfrmJzChaXun::SetToolPage(bool manage)
{
    ui->PageControl->setCurrentWidget(manage ? ui->TabSheetJzManage : ui->TabSheetJzChaXun);
    const int h = (manage ? ui->ToolBarJzManage : ui->ToolBarJzChaXun)->sizeHint().height();
    // The height is fixed to that of the bar shown, so it has to be set again at each switch.
    ui->PageControl->setFixedHeight(h);
    setWindowTitle(manage ? QStringLiteral("结帐记录管理") : QStringLiteral("结帐查询、统计"));
    // Several rows can be chosen in management mode only. On the way back the selection is
    // cleared, so that rows marked for a batch do not stay marked.
    DBGridEh->SetOptions(manage ? DBGridEh->Options() | dgMultiSelect : DBGridEh->Options() & ~dgMultiSelect);
    if (!manage)
        DBGridEh->SelectedRows().Clear();
}

// A closed query shows a blank count, an open one without rows shows 0.
void TfrmJzChaXun::StateChanged()
{
    m_count->setText(qryJz->Active() ? QString::number(qryJz->RecordCount()) : QString());
}

// A closed query and an open one without rows are treated alike. The balloon leaves the focus
// where it is.
bool TfrmJzChaXun::CheckResultNotEmpty(QWidget *pressed)
{
    if (qryJz->Active() && !qryJz->IsEmpty())
        return true;
    ShowBalloon(pressed, QStringLiteral("请先查询结帐记录."), TqvBalloonFocus::Keep, QStringLiteral("提示"));
    return false;
}

bool TfrmJzChaXun::LoadCurrent()
{
    if (!qryJz->Active() || qryJz->IsEmpty())
        return false;
    // Cleared first, so that nothing of the record loaded before can remain. When there is no row
    // the method has already returned and m_stay keeps its old contents.
    m_stay.Clear();
    m_stay.LoadFromDataSet(qryJz.get());
    return true;
}

// Rebuilds the comparisons and values for the chosen field. The query is closed once at the top;
// the signals stay blocked while the boxes are refilled, otherwise each step would run the
// handlers that close it again.
void TfrmJzChaXun::ComboBoxFieldChange()
{
    qryJz->Close();
    ComboBoxCompare->blockSignals(true);
    ComboBoxCompare->clear();
    ComboBoxValue->blockSignals(true);
    ComboBoxValue->clear();
    ComboBoxValue->setEditText(QString());
    const QString field = ComboBoxField->currentData().toString();
    TqvStrItems<TqvCmpSymbol> symbols;
    // For a time field the two dates are the condition: the value box is hidden and code 7 is the
    // one comparison offered. Other fields get codes 0 to 6 and a value box, and the date label
    // returns to its general caption.
    if (IsJzTimeField(field)) {
        ComboBoxValue->hide();
        ui->LabelJZTime->setText(ComboBoxField->currentText());
        FillCmpSymbols({7}, symbols);
    } else {
        ComboBoxValue->show();
        ui->LabelJZTime->setText(QStringLiteral("结帐时间："));
        FillCmpSymbols({0, 1, 2, 3, 4, 5, 6}, symbols);
    }
    // The code travels as item data and BuildQueryOption reads it back from there, so neither the
    // order nor the caption of the entries matters to the query.
    for (int i = 0; i < symbols.Count(); ++i) {
        const TqvCmpSymbol *s = symbols.GetItem(i);
        ComboBoxCompare->addItem(s->Caption, s->Code); // the codes of TJzQueryInput::CmpCode
    }
    ComboBoxCompare->setCurrentIndex(0);
    ComboBoxCompare->blockSignals(false);
    if (!IsJzTimeField(field))
        FillValueList();
    ComboBoxValue->blockSignals(false);
}

// Offers the values of the chosen field for the two dates as they stand at the call.
void TfrmJzChaXun::FillValueList()
{
    ComboBoxValue->clear();
    ComboBoxValue->addItems(
        JzFieldValues(ComboBoxField->currentData().toString(), DateTimePickerFrom->date(), DateTimePickerTo->date()));
    // Filling an empty combo box makes its first entry current; the text is emptied so that no
    // value is chosen on the operator's behalf.
    ComboBoxValue->setEditText(QString());
}

// Copies the controls into a TJzQueryInput and has Option built from it. Returns false, with
// Option unchanged, when no field or comparison is chosen. The dates are passed on for every
// field, not just for time fields.
bool TfrmJzChaXun::BuildQueryOption()
{
    if (ComboBoxField->currentIndex() < 0 || ComboBoxCompare->currentIndex() < 0)
        return false;
    TJzQueryInput in;
    in.FieldName = ComboBoxField->currentData().toString();
    in.FieldCaption = ComboBoxField->currentText();
    in.CmpCode = ComboBoxCompare->currentData().toInt();
    in.CmpCaption = ComboBoxCompare->currentText();
    in.Value = ComboBoxValue->currentText();
    in.From = DateTimePickerFrom->date();
    in.To = DateTimePickerTo->date();
    BuildJzQueryOption(in, Option);
    return true;
}

// Read from the grid at each query, which is how the column clicked last comes into the SQL.
QString TfrmJzChaXun::SortField() const
{
    return GetSortFieldName(DBGridEh, QStringLiteral("djlsh"));
}

// Missing choices are told to the operator and leave an open result as it is; the old result is
// closed only after the new SQL has been built.
void TfrmJzChaXun::RunQuery()
{
    if (ComboBoxField->currentText().isEmpty()) {
        QvTell(QStringLiteral("请选择查询字段。 "));
        return;
    }
    if (ComboBoxCompare->currentText().isEmpty()) {
        QvTell(QStringLiteral("请选择比较符。 "));
        return;
    }
    if (!BuildQueryOption())
        return;
    const QString sql = BuildJzQuerySql(Option, SortField());
    TqvWaitCursor wait;
    qryJz->Close();
    qryJz->SQL.SetText(sql);
    // The parameters belong to the SQL text, so they are bound after SetText and before Open.
    Option.BindTo(&qryJz->Parameters);
    qryJz->Open();
    StateChanged();
}

void TfrmJzChaXun::Requery(bool keepPosition)
{
    // Read before RunQuery, which closes the old result; 0 stands for no current row. If the row
    // was number 1203, Locate looks for 1203 in the new result, and the record may be missing
    // there, as after a reversal.
    const int number =
        qryJz->Active() && !qryJz->IsEmpty() ? qryJz->FieldByName(QStringLiteral("djlsh"))->AsInteger() : 0;
    RunQuery();
    if (keepPosition && number > 0 && qryJz->Active())
        qryJz->Locate(QStringLiteral("djlsh"), number);
}

// A click on a record shows it in the record information panel, docked below the grid the first time;
// where no docked panel is on offer, in the floating panel below the cell.
void TfrmJzChaXun::CellClicked()
{
    if (!LoadCurrent())
        return;
    // Once docked, the panel is reused and merely shows another record.
    if (m_hint)
        return m_hint->ShowCheckedOut(m_stay);
    // Null means that no docked panel is on offer. m_hint then stays null, so the next click asks
    // again.
    m_hint = HotelWindowLinks().CreateCheckedOutHintPanel(m_stay);
    if (m_hint)
        return DockRecordHint();
    // The floating panel opens 4 pixels below the cell: with the cell's bottom at 59 it starts at
    // 63 in the viewport, converted to screen coordinates.
    const QRect cell = DBGridEh->visualRect(DBGridEh->currentIndex());
    HotelWindowLinks().ShowCheckedOutHint(m_stay, 1,
                                          DBGridEh->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom() + 4)));
}

// The panel fills PanelJzInfo, which takes a third of the grid's height below the splitter; the grid keeps
// its status bar just above the splitter.
void TfrmJzChaXun::DockRecordHint()
{
    QWidget *panel = m_hint->Panel();
    // Measured before PanelJzInfo is shown, while the grid still has the full height. A height of
    // 600 gives 200; the lower bound of 1 keeps the panel's share above zero.
    const int third = std::max(ui->PanelGrid->height() / 3, 1);
    ui->PanelJzInfo->layout()->addWidget(panel);
    panel->show();
    ui->PanelJzInfo->show();
    // The total is at least three thirds, so the upper part never gets less than twice the panel's
    // share. With a splitter of 620 and a third of 200 the sizes are 420 and 200; with a splitter
    // of only 100 they are 400 and 200, which QSplitter scales to fit.
    const int total = std::max(ui->VerSplitter->height(), 3 * third);
    ui->VerSplitter->setSizes({total - third, third});
}

// After an action on a record: the docked panel shows it again when it is still the current row.
void TfrmJzChaXun::RefreshRecordHint(int djlsh)
{
    // The tests depend on their order: the field is read only from an open result with rows, and
    // LoadCurrent comes last, so m_stay is overwritten only if the row matches. Otherwise the
    // panel keeps what it shows.
    if (!m_hint || !qryJz->Active() || qryJz->IsEmpty() ||
        qryJz->FieldByName(QStringLiteral("djlsh"))->AsInteger() != djlsh || !LoadCurrent())
        return;
    m_hint->ShowCheckedOut(m_stay);
}

void TfrmJzChaXun::tbnJzManageClick()
{
    // Without the right the window stays on its page. The way back in tbnJzTongJiClick asks for a
    // right of its own.
    if (!g_LoginUser.CheckRight(QStringLiteral("NJieZhangJiLuGuanLi"), QStringLiteral("结帐记录管理")))
        return;
    SetToolPage(true);
}

void TfrmJzChaXun::tbnJzTongJiClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NJzQuery"), QStringLiteral("结帐查询、统计")))
        return;
    SetToolPage(false);
}

void TfrmJzChaXun::tbnModifyMemoClick()
{
    // Same order as after a supplementary entry: keep the number, edit, read the rows again, then
    // refresh the docked panel.
    const int djlsh = m_stay.djlsh;
    HotelWindowLinks().EditCheckedOutMemo(this, m_stay);
    Requery(true);
    RefreshRecordHint(djlsh);
}

void TfrmJzChaXun::tbnTuanDuiMemoClick()
{
    // A team number of 0 or less means that the stay belongs to no team; the balloon appears at
    // the JDDX cell of the current row.
    if (m_stay.Tuandui_id <= 0) {
        TColumnEh *col = DBGridEh->FieldColumns(QStringLiteral("JDDX"));
        // Column->Index() does not count the grid's indicator column while CellRect does, hence
        // the offset. Without the column the empty rectangle puts the balloon at the viewport's
        // top left corner.
        const QRect cell =
            col ? DBGridEh->CellRect(col->Index() + DBGridEh->IndicatorOffset(), DBGridEh->Row()) : QRect();
        const QPoint at = DBGridEh->viewport()->mapToGlobal(cell.bottomLeft());
        g_BalloonHintMgr->ShowHintAt(QString(), QStringLiteral("该结帐记录不是团队房间的结帐记录。"), at.x(), at.y());
        return;
    }
    // The team is looked up among the checked-out ones; not finding it is an error, raised before
    // the editor opens.
    if (!m_team.LoadByTeamId(m_stay.Tuandui_id, QLatin1String(teamschema::kCheckedOut)))
        throw Exception(QStringLiteral("团队编号为 %1 的团队结帐记录不存在。").arg(m_stay.Tuandui_id));
    HotelWindowLinks().EditCheckedOutTeamMemo(this, m_team);
    RefreshRecordHint(m_stay.djlsh);
}

// Goes from the check through the question, the login and the right to the reversal itself, and a
// refusal at any step leaves the record unchanged. onStay has loaded m_stay beforehand.
void TfrmJzChaXun::tbnReverseClick()
{
    // The refusals first, so that the operator is asked only about an undo that can be done.
    m_stay.CheckUndoCheckOut();
    if (!QvAsk(QStringLiteral("流水号为：%1 \r\n房间号为：%2 \r\n接待对象：%3")
                       .arg(m_stay.djlsh)
                       .arg(m_stay.RoomNum.trimmed(), m_stay.JDDX.trimmed()) +
                   QStringLiteral("\r\n\r\n确定要将该结帐记录恢复为在住记录吗？"),
               TqvMsgButtons::YesNo))
        return;
    // A ConfirmLogin that is not set counts as a refusal. The right is checked after it, against
    // the user g_LoginUser holds at that moment.
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    if (!g_LoginUser.CheckRight(QStringLiteral("NJieZhangJiLuGuanLi"), QStringLiteral("结帐记录管理")))
        return;
    m_stay.UndoCheckOut();
    // Sent only once UndoCheckOut has returned, so the main window refreshes from the changed
    // data.
    if (QWidget *main = MainForm(); main && main != this)
        SendMessageWithTimeout(main, WM_QV_REFRESHFANGTAI, 0, 0);
    Requery(true);
    // Requery does not reload m_stay, so it still names the room just reversed although the grid
    // may stand on another record.
    QvTell(QStringLiteral("%1 房间反结帐完毕。 ").arg(m_stay.RoomNum.trimmed()));
}

void TfrmJzChaXun::tbnSelectAllClick()
{
    if (!qryJz->Active() || qryJz->IsEmpty())
        return;
    TqvWaitCursor wait;
    // The commands and the condition are disabled meanwhile, as a changed condition would close
    // the query whose rows are being selected.
    ui->TabSheetJzManage->setEnabled(false);
    ui->GroupBoxCondition->setEnabled(false);
    DBGridEh->SelectedRows().SelectAll();
    qryJz->First();
    ui->TabSheetJzManage->setEnabled(true);
    ui->GroupBoxCondition->setEnabled(true);
    // Disabling a widget that has the focus takes it away, so the grid is given it explicitly.
    DBGridEh->setFocus();
}

std::vector<int> TfrmJzChaXun::SelectedNumbers(QStringList *rooms)
{
    // The current row is really selected, not just read, so it stays marked after the call.
    if (DBGridEh->SelectedRows().Count() == 0)
        DBGridEh->SelectedRows().SetCurrentRowSelected(true);
    // Each row is read where it stands: the current record stays and the grid keeps its selection (a
    // question answered Cancel leaves the rows chosen as they were).
    std::vector<int> numbers;
    for (int row : DBGridEh->SelectedRows().Rows()) {
        const TDataSet::TRowScope at(qryJz.get(), row);
        // A row that cannot be read is left out of numbers and rooms alike, which keeps the two
        // lists parallel.
        if (!at.Valid())
            continue;
        numbers.push_back(qryJz->FieldByName(QStringLiteral("djlsh"))->AsInteger());
        if (rooms)
            rooms->append(qryJz->FieldByName(QStringLiteral("RoomNum"))->AsString().trimmed());
    }
    return numbers;
}

// Changes one column of all selected records to a single value. The picker puts the value into the
// current row's field; it is read from there, the edit is dropped, and ChangeJzRecords does the
// change by serial number.
void TfrmJzChaXun::ModifyColumn(bool jzDanWei)
{
    const std::vector<int> numbers = SelectedNumbers();
    const QString column = jzDanWei ? QStringLiteral("jzDanWei") : QStringLiteral("jzStyle");
    TField *field = qryJz->FieldByName(column);
    TqvDataFieldBatch batch(field);
    TColumnEh *col = DBGridEh->FieldColumns(column);
    QRect cell = col ? DBGridEh->CellRect(col->Index() + DBGridEh->IndicatorOffset(), DBGridEh->Row()) : QRect();
    if (!PickValue || !PickValue(this, batch, DBGridEh->viewport()->mapToGlobal(cell.bottomLeft())))
        return;
    // Has to be read before the Cancel below, which gives the field its old contents back.
    QString value = field->AsString();
    if (jzDanWei)
        value = value.trimmed();
    // Done before the login and the right, so a refusal there leaves no half-finished edit in the
    // dataset.
    if (DataSetEditing(qryJz.get()))
        qryJz->Cancel();
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    if (!g_LoginUser.CheckRight(QStringLiteral("NJieZhangJiLuGuanLi"), QStringLiteral("结帐记录管理")))
        return;
    {
        // The block ends the progress window before the records are queried again. Its range is
        // the number of records, one step for each report: 3 records make 3 steps.
        TfrmProgress progress(this, 1, int(numbers.size()), true);
        DBGridEh->setEnabled(false);
        RunTelling([&] {
            ChangeJzRecords(numbers, jzDanWei ? TJzBatchColumn::JzDanWei : TJzBatchColumn::JzStyle, value,
                            [&](const QString &text) { progress.Step(text, 1); });
        });
        DBGridEh->setEnabled(true);
    }
    Requery(true);
}

void TfrmJzChaXun::tbnDeleteClick()
{
    QStringList rooms;
    // Numbers and rooms are collected before the question, so what is deleted is exactly what was
    // asked about, even beyond the five records named.
    const std::vector<int> numbers = SelectedNumbers(&rooms);
    if (!QvAsk(QStringLiteral("删除记录前请先做好数据备份，以便误删记录后还可以\n") +
                   QStringLiteral("通过数据恢复来恢复数据。\n\n") + NameRecords(numbers, rooms) +
                   QStringLiteral("\n是否要删除所选择的记录？"),
               TqvMsgButtons::OkCancel, TqvMsgIcon::Question, QStringLiteral("警告")))
        return;
    if (!ConfirmLogin || !ConfirmLogin())
        return;
    if (!g_LoginUser.CheckRight(QStringLiteral("NJieZhangJiLuGuanLi"), QStringLiteral("结帐记录管理")))
        return;
    {
        TfrmProgress progress(this, 1, int(numbers.size()), true);
        DBGridEh->setEnabled(false);
        RunTelling([&] { DeleteJzRecords(numbers, [&](const QString &text) { progress.Step(text, 1); }); });
        DBGridEh->setEnabled(true);
    }
    // The selected rows stood for the records to be deleted and mean nothing in the new result.
    // RunQuery is used instead of Requery, since there is no record to return to.
    DBGridEh->SelectedRows().Clear();
    RunQuery();
}

// Creates a further window at each call. It belongs to its parent and deletes itself on closing,
// so the returned pointer is not the caller's to delete.
TfrmJzChaXun *ShowFrmJzChaXun(QWidget *mainWindow, bool manage)
{
    auto *w = new TfrmJzChaXun(mainWindow, manage);
    frmJzChaXun = w;
    SetAsMDIChildForm(w);
    return w;
}

TfrmJzChaXun *FrmJzChaXun()
{
    return frmJzChaXun;
}
