/*
 * Runs the monthly charge query window and the dialog that settles a month anew. The conditions
 * and the chosen month go through Query, which has rating fill a private work table; OpenResult
 * then reads that table into the grid and sets the totals, and Print hands the same option object
 * to a report preview. The year box, month box and month tabs stand for one month and are kept in
 * step by MonthChange, while m_filling holds the handlers back whenever code sets a control. A
 * changed condition closes the result, so rows do not stay under conditions they were not read
 * for.
 */
#include "rating/forms/UfrmYueJieSuan.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/ui_UfrmYueJieSuan.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

namespace {
QPointer<TfrmYueJieSuan> frmYueJieSuan;     // the newest
QPointer<TfrmAddYueTongJi> frmAddYueTongJi; // while shown

// Tab index, month box index and month number less one are the same value, so this order is fixed:
// October is index 9 in both controls.
const char *const kMonthCaptions[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                                      "七月", "八月", "九月", "十月", "十一月", "十二月"};
} // namespace

// ConnectSignals comes after the boxes are filled, so FieldChange and MonthChange are called by
// hand once to fill the value box and the title. m_result has to exist before m_dsResult, which is
// constructed on it.
TfrmYueJieSuan::TfrmYueJieSuan(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmYueJieSuan>()), m_fields(std::make_unique<TqvStrItems<TQvCXField>>()),
      m_cmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()), m_tables(std::make_unique<TTmpTableMgr>()),
      m_option(std::make_unique<TDHCXOption>()), m_result(std::make_unique<TADOQuery>(dmConnect->ADOConnection.get())),
      m_dsResult(std::make_unique<TDataSource>(m_result.get()))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("话费月统计查询"));
    BuildActions();
    SetUpGrid();
    FillConditionBoxes();
    FieldChange();
    MonthChange();
    ConnectSignals();
    DBGridEh1->setFocus();
    frmYueJieSuan = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

// Six buttons share Print and differ only in its arguments: a master field groups the detail by
// user, department or agreement, an empty one gives a list, and the two flags pick the statistics
// list and the monthly sheet.
void TfrmYueJieSuan::BuildActions()
{
    ToolBar1 = BuildToolBar(
        this, QStringLiteral("ToolBar1"),
        {{"tbnQuery", "查询", "", [this](QWidget *) { Query(); }},
         {"tbnSumList", "统计列表", "话单次数及话费统计列表", [this](QWidget *) { Print(QString(), QString(), true); }},
         {"tbnHuaFeiList", "话费列表", "", [this](QWidget *) { Print(QString(), QString()); }},
         {"tbnUserMingXi", "用户明细", "", [this](QWidget *) { Print("UserName", "用户名称"); }},
         {"tbnDeptMingXi", "部门明细", "", [this](QWidget *) { Print("Dept", "部门名称"); }},
         {"tbnAgreeMingXi", "合同明细", "", [this](QWidget *) { Print("AgreeNum", "合同号"); }},
         {"tbnYueTongJiBiao", "月统计表", "", [this](QWidget *) { Print(QString(), QString(), false, true); }},
         {"-", "", "", {}},
         {"tbnHelp", "帮助", "", [](QWidget *) { ShowRatingHelp(QStringLiteral("YueTongJi")); }},
         {"tbnAddYueTongJi", "月统计", "新增或重新计算月统计", [this](QWidget *) { AddYueTongJi(); }},
         {"tbnQuit", "关闭", "", [this](QWidget *) { close(); }}});
    ui->mainLayout->insertWidget(0, ToolBar1);
    AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] { return QList<QWidget *>{ToolBar1}; });
}

// The settlements of the month in the window's result query, with the statistics columns and their totals
// (the money totals those of the monthly sheet, while the result is open); a click on a title sorts the open
// result by that column.
void TfrmYueJieSuan::SetUpGrid()
{
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumHeight(240);
    ui->gridLayout->addWidget(DBGridEh1);
    DBGridEh1->SetDataSource(m_dsResult.get());
    AddMonthGridColumns(DBGridEh1);
    SetupStatGrid(DBGridEh1, 7);
    // The totals are set from outside the dataset, so they would outlast the rows unless blanked
    // on close. The QPointer covers a close that comes after the grid has been deleted.
    m_result->AfterClose = [grid = QPointer<TDBGridEh>(DBGridEh1)](TDataSet *) {
        if (grid)
            BlankMoneyTotals(grid);
    };
    // The sort column is kept in the option, so it orders later queries too. Sorting repeats the
    // whole Query, conditions and work table included; with no result open the click sets just the
    // marker.
    DBGridEh1->OnTitleClick = [this](TColumnEh *column) {
        column->Title.SetSortMarker(smUpEh);
        if (ResultOpen()) {
            m_option->strOrderBy = column->FieldName();
            RunGuarded([this] { Query(); });
        }
    };
}

// The field, comparison and month choices, this month proposed; their change handlers stay quiet meanwhile.
void TfrmYueJieSuan::FillConditionBoxes()
{
    m_filling = true;
    const int deptIndex = FillStatFieldBox(*m_fields, ui->ComboBoxField);
    FillCmpSymbols({0, 1, 2, 3, 4, 5, 6}, *m_cmps);
    m_cmps->AssignTo(ui->ComboBoxCompare);
    ui->ComboBoxCompare->setCurrentIndex(0);
    ui->ComboBoxField->setCurrentIndex(deptIndex);
    for (int m = 1; m <= 12; ++m)
        ui->ComboBoxQueryMonth->addItem(QString::number(m));
    for (const char *caption : kMonthCaptions)
        ui->TabControlMonth->addTab(QString::fromUtf8(caption));
    ui->TabControlMonth->setShape(QTabBar::RoundedNorth);
    ui->TabControlMonth->setDrawBase(false);
    const QDate today = QDate::currentDate();
    ui->CSpinEditQueryYear->setValue(today.year());
    ui->ComboBoxQueryMonth->setCurrentIndex(today.month() - 1);
    m_filling = false;
}

// A changed field refills its values and, like any other changed condition or month, closes the result; a
// month tab queries that month at once.
void TfrmYueJieSuan::ConnectSignals()
{
    auto closes = [this] {
        if (!m_filling)
            CloseResult();
    };
    auto monthChanged = [this] {
        if (!m_filling)
            MonthChange();
    };
    connect(ui->ComboBoxField, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            FieldChange();
    });
    connect(ui->ComboBoxCompare, &QComboBox::currentIndexChanged, this, closes);
    connect(ui->ComboBoxValue, &QComboBox::currentTextChanged, this, closes);
    connect(ui->CSpinEditQueryYear, &QSpinBox::valueChanged, this, monthChanged);
    connect(ui->ComboBoxQueryMonth, &QComboBox::currentIndexChanged, this, monthChanged);
    // The month box is set under m_filling so that its own handler does not run MonthChange a
    // second time. In the other direction MonthChange sets the tab under the same flag, so a month
    // picked in the box closes the result without querying. QTabBar reports -1 when no tab is
    // current, which is passed over.
    connect(ui->TabControlMonth, &QTabBar::currentChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        m_filling = true;
        ui->ComboBoxQueryMonth->setCurrentIndex(index);
        m_filling = false;
        MonthChange();
        RunGuarded([this] { Query(); });
    });
}

// Child widgets are deleted by the QWidget base after the members are gone, so the grid must let
// go of m_dsResult here. The result is closed before the work tables are dropped, since it reads
// from one of them.
TfrmYueJieSuan::~TfrmYueJieSuan()
{
    DBGridEh1->SetDataSource(nullptr);
    CloseResult();
    DropWorkTablesQuietly(*m_tables);
}

void TfrmYueJieSuan::closeEvent(QCloseEvent *event)
{
    m_result->Close();
    event->accept();
}

// True when the active query reads the work table that the option names now. The empty name is
// ruled out first because contains() finds an empty string in every text.
bool TfrmYueJieSuan::ResultOpen() const
{
    return m_result->Active() && !m_option->strTableName.isEmpty() &&
           m_result->SQL.Text().contains(m_option->strTableName);
}

void TfrmYueJieSuan::CloseResult()
{
    if (ResultOpen())
        m_result->Close();
}

// Refilling the value box changes its text, which would set off the closing handler; the flag
// keeps that quiet, the result being closed already.
void TfrmYueJieSuan::FieldChange()
{
    CloseResult();
    m_filling = true;
    FillStatValueBox(*m_fields, ui->ComboBoxField, ui->ComboBoxValue, TStatAllEntries::Monthly);
    m_filling = false;
}

// Takes the month from the year and month boxes and brings the tab and title after them: box index
// 2 selects tab 2 and titles month 3. m_filling is a plain flag, not a counter, and is false on
// return, so a caller cannot keep it raised across this call.
void TfrmYueJieSuan::MonthChange()
{
    CloseResult();
    const int month = ui->ComboBoxQueryMonth->currentIndex() + 1;
    m_filling = true;
    ui->TabControlMonth->setCurrentIndex(month - 1);
    m_filling = false;
    ui->tbnTitle->setText(QStringLiteral("%1年%2月").arg(ui->CSpinEditQueryYear->value()).arg(month));
}

// Year and month are set as a pair under the flag; otherwise the year's handler would run
// MonthChange with the old month. The newest month is asked for within the newest year, so with
// 2023/12 and 2024/3 settled the choice is 2024/3. The clamp keeps the index within 0 to 11.
void TfrmYueJieSuan::PositionOnNewestMonth()
{
    if (TYueJieSuan::IsEmpty())
        return;
    const int year = TYueJieSuan::MaxNian();
    m_filling = true;
    ui->CSpinEditQueryYear->setValue(year);
    ui->ComboBoxQueryMonth->setCurrentIndex(std::clamp(TYueJieSuan::MaxYue(year), 1, 12) - 1);
    m_filling = false;
    MonthChange();
    Query();
}

// A condition that cannot be read ends the call before anything is closed, so an open result
// stays. Beyond that point the old rows are gone, whether or not the new month has records.
bool TfrmYueJieSuan::Query()
{
    TFieldCompare selection;
    if (!ReadFieldCompare(*m_fields, *m_cmps, ui->ComboBoxField, ui->ComboBoxCompare, ui->ComboBoxValue, selection))
        return false;
    TYueJieSuanQuery q;
    q.Nian = ui->CSpinEditQueryYear->value();
    q.Yue = ui->ComboBoxQueryMonth->currentIndex() + 1;
    q.Field = selection.Field;
    q.FieldCaption = selection.FieldCaption;
    q.CmpCode = selection.Cmp.Code;
    q.CmpCaption = selection.Cmp.Caption;
    q.Value = selection.Value;
    q.AllValues = selection.AllValues;
    // OpenResult puts this name straight after Order By, which would be invalid SQL if it were
    // empty. Phone number is the order until a title is clicked.
    if (m_option->strOrderBy.isEmpty())
        m_option->strOrderBy = QStringLiteral("PhoneNum");
    TqvWaitCursor wait;
    // The old result is closed and the grid detached before the work table is filled again, so
    // neither holds on to rows being replaced. The attach object links the grid back on the way
    // out, the false return included.
    m_result->Close();
    DBGridEh1->SetDataSource(nullptr);
    TqvAtExit attach([this] { DBGridEh1->SetDataSource(m_dsResult.get()); });
    m_yueJieSuan.Nian = q.Nian;
    m_yueJieSuan.Yue = q.Yue;
    if (!RunYueJieSuanQuery(q, *m_tables, *m_option, m_yueJieSuan)) {
        QvTell(QStringLiteral("%1年%2月的统计记录不存在，您可以点击按钮 '+月统计'增加该月的统计记录。")
                   .arg(q.Nian)
                   .arg(q.Yue));
        return false;
    }
    OpenResult();
    UpdateFormActions(this);
    return true;
}

// Table and column names cannot be bound as query parameters, so they go into the text. The totals
// come last because closing the query blanks them.
void TfrmYueJieSuan::OpenResult()
{
    TADOQuery *t = m_result.get();
    t->Close();
    t->SQL.SetText(QStringLiteral(" select * from %1 Order By %2").arg(m_option->strTableName, m_option->strOrderBy));
    t->Open();
    SetupYueJieSuanColumns(t);
    ShowMonthTotals(DBGridEh1, YueTongJiBiaoRows(*m_option).Total);
}

// Without an open result that has rows it does nothing and returns false. Master field and caption
// are written on each call, so a list printed after a detail does not inherit its grouping. The
// sheet flag outranks sumList, and both outrank the master field: "Dept" with both flags false
// reaches the master-detail preview.
bool TfrmYueJieSuan::Print(const QString &masterField, const QString &masterCaption, bool sumList, bool sheet)
{
    if (!ResultOpen() || m_result->IsEmpty())
        return false;
    m_option->strMasterField = masterField;
    m_option->strMasterCaption = masterCaption;
    const THdReportLinks &links = HdReportLinks();
    const THdReportLinks::TShow &show = sheet                   ? links.PreviewHuaFeiYueTongJiBiao
                                        : sumList               ? links.PreviewHuaDanSumList
                                        : masterField.isEmpty() ? links.PreviewHuaFeiList
                                                                : links.PreviewHuaFeiMasterDetail;
    show(this, *m_option);
    return true;
}

// The result is closed first because a recomputation can change the settlements it was copied
// from. The dialog works on m_yueJieSuan by reference; the boxes here keep their month, and the
// grid stays empty until the next query.
void TfrmYueJieSuan::AddYueTongJi()
{
    CloseResult();
    m_yueJieSuan.Nian = ui->CSpinEditQueryYear->value();
    m_yueJieSuan.Yue = ui->ComboBoxQueryMonth->currentIndex() + 1;
    ShowAddYueTongJi(this, m_yueJieSuan);
}

void ShowYueJieSuan(QWidget *mainWindow)
{
    TfrmYueJieSuan *form = nullptr;
    {
        // The wait cursor ends with this block. Messages are processed in it so that the window
        // can paint before the first query starts.
        TqvWaitCursor wait;
        form = new TfrmYueJieSuan(mainWindow, true);
        form->show();
        QvProcessMessages();
    }
    RunGuarded([form] { form->PositionOnNewestMonth(); });
}

// --- the recomputation dialog ------------------------------------------------------------------------------

TfrmAddYueTongJi::TfrmAddYueTongJi(QWidget *owner, TYueJieSuan &settlement)
    : QDialog(owner, Qt::Tool), m_settlement(settlement)
{
    setObjectName(QStringLiteral("frmAddYueTongJi"));
    setWindowTitle(QStringLiteral("新增或重新计算月统计"));
    // Today's month goes into the caller's object at once, so it stays there even if the dialog is
    // closed without a run.
    if (m_settlement.Yue == 0) {
        const QDate today = QDate::currentDate();
        m_settlement.Nian = today.year();
        m_settlement.Yue = today.month();
    }
    auto *box = new QGroupBox(QStringLiteral("指定统计月份"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *row = new QHBoxLayout;
    CSpinEditAddNian = new QSpinBox(box);
    CSpinEditAddNian->setObjectName(QStringLiteral("CSpinEditAddNian"));
    // The range must precede the value: a QSpinBox starts with 0 to 99 and would cut a year such
    // as 2024 down to 99.
    CSpinEditAddNian->setRange(1990, 2100);
    CSpinEditAddNian->setValue(m_settlement.Nian);
    ComboBoxAddYue = new QComboBox(box);
    ComboBoxAddYue->setObjectName(QStringLiteral("ComboBoxAddYue"));
    for (int m = 1; m <= 12; ++m)
        ComboBoxAddYue->addItem(QString::number(m));
    ComboBoxAddYue->setCurrentIndex(std::clamp(m_settlement.Yue, 1, 12) - 1);
    row->addWidget(CSpinEditAddNian);
    row->addWidget(new QLabel(QStringLiteral("年"), box));
    row->addWidget(ComboBoxAddYue);
    row->addWidget(new QLabel(QStringLiteral("月"), box));
    row->addStretch();
    auto *inner = new QVBoxLayout(box);
    inner->addWidget(new QLabel(QStringLiteral("范围：所有已登记分机"), box));
    inner->addLayout(row);
    auto *buttons = new QHBoxLayout;
    auto *start = new QPushButton(QStringLiteral("开始统计"), this);
    start->setObjectName(QStringLiteral("btnStart"));
    auto *quit = new QPushButton(QStringLiteral("关闭"), this);
    quit->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(start);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    // Buttons are matched by object name, so these names have to agree with the ones set above.
    BindButtons(this, {{"btnStart", "", "", [this](QWidget *) { Start(); }},
                       {"btnClose", "", "", [this](QWidget *) { reject(); }}});
    KeepCaptionWhole(this); // the caption is longer than what the dialog holds
}

// The dialog stays open after a run, so several months can be settled in turn. The caller's month
// is written once the recomputation has returned; after a "no" or an exception the earlier month
// stands. Errors for single phones are reported but do not change the result, which is still true.
bool TfrmAddYueTongJi::Start()
{
    const int year = CSpinEditAddNian->text().trimmed().toInt();
    const int month = ComboBoxAddYue->currentText().trimmed().toInt();
    const QString name = QStringLiteral("%1年%2月").arg(year).arg(month);
    if (!QvAsk(QStringLiteral("确定生成'%1'的统计记录吗？").arg(name), TqvMsgButtons::YesNo))
        return false;
    TYueTongJiRun run;
    {
        TqvWaitCursor wait;
        run = RecomputeYueTongJiMonth(year, month);
    }
    m_settlement.Nian = year;
    m_settlement.Yue = month;
    // Phones without a rule are left out; the others are settled. One notice for all of them.
    if (!run.Errors.isEmpty())
        QvTell(run.Errors.join(QStringLiteral("\r\n")), TqvMsgIcon::Warning);
    QvTell(QStringLiteral("'%1'的统计记录生成完毕！").arg(name));
    return true;
}

void ShowAddYueTongJi(QWidget *owner, TYueJieSuan &settlement)
{
    // The dialog lives on the stack, and the QPointer empties itself when it is destroyed at
    // return.
    TfrmAddYueTongJi dialog(owner, settlement);
    frmAddYueTongJi = &dialog;
    dialog.exec();
    QvProcessMessages();
}
