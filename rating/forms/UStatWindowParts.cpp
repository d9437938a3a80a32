/*
 * Holds what the statistics windows have in common: filling and reading their condition controls,
 * turning the conditions into a query option, and showing the result with its totals. The controls
 * are found by object name, so a form must name them as written here. A run goes from
 * RunStatQuery, which reads the controls into the option, to TStatResultGrid, which lets the
 * caller compute a work table and then opens it in the grid. The option is shared by both and
 * names the table on show, and that is how a stale result is told from a current one.
 */
#include "rating/forms/UStatWindowParts.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/UDHCXOption.h"
#include "rating/UHuaDanStore.h"
#include "rating/UPhoneUser.h"
#include "rating/UYueJieSuan.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/Ufrmmianfeijuxiang.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvdbgridehmgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLayout>
#include <QPointer>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <utility>

namespace {
// Widths in pixels; the captions come from SetupStatGrid.
constexpr TqvColumnSpec kPhoneColumns[] = {{"PhoneNum", "", 90}, {"UserName", "", 110}, {"Dept", "", 110}};
constexpr TqvColumnSpec kAccountColumns[] = {{"Account", "", 90}, {"AccountUser", "", 110}};
// Shared by the phone, account and monthly grids, so a change here shows in all three.
constexpr TqvColumnSpec kChargeColumns[] = {{"gjCS", "", 64},    {"gnCS", "", 64},     {"bdCS", "", 64},
                                            {"ipCS", "", 64},    {"ptCS", "", 64},     {"gjMoney", "", 96},
                                            {"gnMoney", "", 96}, {"bdMoney", "", 96},  {"ipMoney", "", 96},
                                            {"ptMoney", "", 96}, {"sumMoney", "", 104}};
constexpr TqvColumnSpec kMonthColumns[] = {
    {"PhoneNum", "", 90},      {"UserName", "", 110},        {"Dept", "", 110},  {"Ri", "", 50},
    {"BGuoLvJuXiang", "", 50}, {"BLeftBuZhuToZero", "", 40}, {"BShiHua", "", 40}};
constexpr TqvColumnSpec kSettledColumns[] = {{"YueZuJin", "", 90},
                                             {"YueBuZhu", "", 90},
                                             {"LastLeftBuZhu", "", 100},
                                             {"LeftBuZhu", "", 100},
                                             {"YingJiaoHuaFei", "", 100}};
} // namespace

void AddStatGridColumns(TDBGridEh *grid, bool byAccount)
{
    if (byAccount)
        AddGridColumns(grid, kAccountColumns);
    else
        AddGridColumns(grid, kPhoneColumns);
    AddGridColumns(grid, kChargeColumns);
}

// The order of the calls is the order of the columns: who and by which rules, then the charges,
// then the settlement.
void AddMonthGridColumns(TDBGridEh *grid)
{
    AddGridColumns(grid, kMonthColumns);
    AddGridColumns(grid, kChargeColumns);
    AddGridColumns(grid, kSettledColumns);
}

// Returns the index of the field to preselect: Dept where the list has it, otherwise the third
// field or the last one of a shorter list. Two fields give 1, and an empty list gives -1, which is
// no selection.
int FillStatFieldBox(TqvStrItems<TQvCXField> &fields, QComboBox *fieldBox)
{
    AddHuaDanUserFields(fields);
    fields.AssignTo(fieldBox);
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.GetItem(i)->FieldName.compare(QLatin1String("Dept"), Qt::CaseInsensitive) == 0)
            return i;
    return std::min(2, fields.Count() - 1);
}

namespace {
// The box keeps the index of the field in the list as item data. Without a selection that data
// reads as 0, which would pass for the first field, hence the test of currentIndex as well.
QString ChosenField(const TqvStrItems<TQvCXField> &fields, QComboBox *fieldBox)
{
    const TQvCXField *f = fields.GetItem(fieldBox->currentData().toInt());
    return f && fieldBox->currentIndex() >= 0 ? f->FieldName : QString();
}

// The caption of the entry that stands for all values of a field. A field not named here gets an
// empty text, and FillStatValueBox still puts it first.
QString AllEntry(const QString &field, TStatAllEntries entries)
{
    if (field.compare(QLatin1String("PhoneNum"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("全部电话");
    if (field.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("全部用户");
    if (field.compare(QLatin1String("Dept"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("所有部门");
    if (field.compare(QLatin1String("AgreeNum"), Qt::CaseInsensitive) == 0)
        return entries == TStatAllEntries::Monthly ? QStringLiteral("所有合同") : QStringLiteral("所有合同号");
    return QString();
}
} // namespace

void FillStatValueBox(const TqvStrItems<TQvCXField> &fields, QComboBox *fieldBox, QComboBox *valueBox,
                      TStatAllEntries entries)
{
    const QString field = ChosenField(fields, fieldBox);
    QStringList values;
    if (!field.isEmpty()) {
        // The entry for all values has to come first: ReadFieldCompare recognises it by its index
        // 0.
        values << AllEntry(field, entries);
        FillDistinctPhoneUserValues(field, values);
    }
    // Refilling changes the current text several times. Unblocked, each change would reach the
    // handler from WireStatConditions and close the result.
    const QSignalBlocker block(valueBox);
    valueBox->clear();
    valueBox->addItems(values);
    valueBox->setCurrentIndex(values.isEmpty() ? -1 : 0);
    if (values.isEmpty())
        valueBox->setEditText(QString());
}

// Checks field, comparison and value in this order and stops at the first one missing, with a
// balloon at its box. On false, out may already hold the parts read before, so the caller must not
// use it.
bool ReadFieldCompare(const TqvStrItems<TQvCXField> &fields, const TqvStrItems<TqvCmpSymbol> &cmps, QComboBox *fieldBox,
                      QComboBox *cmpBox, QComboBox *valueBox, TFieldCompare &out)
{
    out.Field = ChosenField(fields, fieldBox);
    if (out.Field.isEmpty()) {
        ShowBalloon(fieldBox, QStringLiteral("请选择查询字段。"));
        return false;
    }
    const TqvCmpSymbol *cmp = cmpBox->currentIndex() >= 0 ? cmps.GetItem(cmpBox->currentData().toInt()) : nullptr;
    if (!cmp) {
        ShowBalloon(cmpBox, QStringLiteral("请选择比较符。"));
        return false;
    }
    out.Cmp = *cmp;
    out.Value = valueBox->currentText();
    if (out.Value.trimmed().isEmpty()) {
        ShowBalloon(valueBox, QStringLiteral("请选择比较值。"));
        return false;
    }
    out.FieldCaption = fieldBox->currentText();
    // Typing in an editable box leaves the index where it was, so index 0 alone proves nothing.
    // With "全部电话" chosen and then overwritten by 801, the index is still 0 but the text differs,
    // and AllValues becomes false.
    out.AllValues = valueBox->count() > 0 && valueBox->currentIndex() == 0 && out.Value == valueBox->itemText(0);
    return true;
}

// An unticked box counts as success, with On false and the other fields at their defaults; the
// comparison is required only when the box is ticked.
bool ReadStatDuration(const TqvStrItems<TqvCmpSymbol> &cmps, QCheckBox *check, QComboBox *cmpBox, QTimeEdit *time,
                      TStatDuration &out)
{
    out = TStatDuration();
    out.On = check->isChecked();
    if (!out.On)
        return true;
    const TqvCmpSymbol *cmp = cmpBox->currentIndex() >= 0 ? cmps.GetItem(cmpBox->currentData().toInt()) : nullptr;
    if (!cmp) {
        ShowBalloon(cmpBox, QStringLiteral("请选择通话时长的比较符."));
        return false;
    }
    out.Symbol = cmp->Symbol;
    out.Caption = cmp->Caption;
    out.Time = time->time();
    return true;
}

namespace {
// Finds a control by object name and type. A missing one raises an exception naming it, so callers
// can use the result without a null check.
template <class T> T *Part(QWidget *form, const char *name)
{
    T *c = form->findChild<T *>(QLatin1String(name));
    if (!c)
        throw Exception(QStringLiteral("窗口缺少控件 %1。").arg(QLatin1String(name)));
    return c;
}
} // namespace

// The handlers keep a reference to filling, not a copy, so it must be a variable that lives as
// long as the form, such as a member of it. While it is true, neither closeResult nor fieldChange
// is called. The form is the context of the connections, so they end with it.
void WireStatConditions(QWidget *form, const bool &filling, std::function<void()> closeResult,
                        std::function<void()> fieldChange)
{
    auto closes = [&filling, closeResult] {
        if (!filling)
            closeResult();
    };
    QObject::connect(Part<QComboBox>(form, "ComboBoxField"), &QComboBox::currentIndexChanged, form,
                     [&filling, fieldChange] {
                         if (!filling)
                             fieldChange();
                     });
    QObject::connect(Part<QComboBox>(form, "ComboBoxCompare"), &QComboBox::currentIndexChanged, form, closes);
    // currentTextChanged also reports typed text, which a change of index would miss.
    QObject::connect(Part<QComboBox>(form, "ComboBoxValue"), &QComboBox::currentTextChanged, form, closes);
    auto *byTime = Part<QRadioButton>(form, "RadioButtonTime");
    auto *byDate = Part<QRadioButton>(form, "RadioButtonDate");
    // clicked comes only from the user. The setChecked calls below do not raise it, so a change in
    // a picker closes the result once and not twice.
    QObject::connect(byTime, &QRadioButton::clicked, form, closes);
    QObject::connect(byDate, &QRadioButton::clicked, form, closes);
    for (const char *name : {"DateTimePickerFrom", "DateTimePickerTo"}) {
        auto *p = Part<QDateTimeEdit>(form, name);
        // Changing a time selects the period kind it belongs to. This happens whatever filling
        // says, so a value set by code after the wiring also switches the radio button.
        QObject::connect(p, &QDateTimeEdit::dateTimeChanged, form, [byTime, p, closes] {
            byTime->setChecked(true);
            ApplyPickerText(p);
            closes();
        });
    }
    for (const char *name : {"DatePickerFrom", "DatePickerTo"})
        QObject::connect(Part<QDateEdit>(form, name), &QDateEdit::dateChanged, form, [byDate, closes] {
            byDate->setChecked(true);
            closes();
        });
    auto *duration = Part<QCheckBox>(form, "CheckBoxDuration");
    QObject::connect(duration, &QCheckBox::clicked, form, closes);
    // Changing the comparison or the time ticks the duration condition, likewise without regard to
    // filling.
    auto ticks = [duration, closes] {
        duration->setChecked(true);
        closes();
    };
    QObject::connect(Part<QComboBox>(form, "ComboBoxDurationCmp"), &QComboBox::currentIndexChanged, form, ticks);
    QObject::connect(Part<QTimeEdit>(form, "TimePickerDuration"), &QTimeEdit::timeChanged, form, ticks);
    QObject::connect(Part<QCheckBox>(form, "CheckBoxJuXiang"), &QCheckBox::clicked, form, closes);
    auto *button = Part<QToolButton>(form, "btnJuXiang");
    // The point (0, height) is the lower left corner of the button, so the dialog is given the
    // spot right below it.
    QObject::connect(button, &QToolButton::clicked, form,
                     [form, button] { ShowFreeJuXiangDialog(form, button->mapToGlobal(QPoint(0, button->height()))); });
}

// The boxes refer to the entries of these lists by index, so the lists must stay unchanged for as
// long as the boxes are read.
void FillStatCompareBoxes(QWidget *form, TqvStrItems<TqvCmpSymbol> &cmps, TqvStrItems<TqvCmpSymbol> &durationCmps)
{
    auto *compare = Part<QComboBox>(form, "ComboBoxCompare");
    FillCmpSymbols({0, 1, 2, 3, 4, 5, 6}, cmps);
    cmps.AssignTo(compare);
    compare->setCurrentIndex(0);
    auto *duration = Part<QComboBox>(form, "ComboBoxDurationCmp");
    FillDurationCmpSymbols(durationCmps);
    durationCmps.AssignTo(duration);
    duration->setCurrentIndex(0);
}

// Reads the server's clock once, so that all pickers start from the same moment and do not depend
// on the clock of the workstation.
void InitStatPickers(QWidget *form)
{
    const QDateTime now = dmConnect->GetServerTime();
    for (const char *name : {"DateTimePickerFrom", "DateTimePickerTo"})
        Part<QDateTimeEdit>(form, name)->setDateTime(now);
    for (const char *name : {"DatePickerFrom", "DatePickerTo"})
        Part<QDateEdit>(form, name)->setDate(now.date());
    Part<QTimeEdit>(form, "TimePickerDuration")->setTime(QTime(0, 0));
}

// Times are taken as picked. Dates are widened to whole days: the same day in both pickers runs
// from 00:00:00 to 23:59:59.
void ReadStatPeriod(QWidget *form, TDHCXOption &option)
{
    if (Part<QRadioButton>(form, "RadioButtonTime")->isChecked())
        option.SetPeriod(Part<QDateTimeEdit>(form, "DateTimePickerFrom")->dateTime(),
                         Part<QDateTimeEdit>(form, "DateTimePickerTo")->dateTime());
    else
        option.SetPeriod(QDateTime(Part<QDateEdit>(form, "DatePickerFrom")->date(), QTime(0, 0)),
                         QDateTime(Part<QDateEdit>(form, "DatePickerTo")->date(), QTime(23, 59, 59)));
}

// Starts from an empty condition, so nothing of the previous run stays behind. bJuXiangFilter must
// be set before the call, and its filter is appended last, after the clearing.
void SetStatConditions(TDHCXOption &option, const TStatDuration &duration)
{
    option.strWhere.clear();
    option.Params.clear();
    // The symbol goes into the SQL text itself and is therefore limited to this list; the time is
    // bound as a parameter. For ">=" and five minutes the condition is "Duration >= :TjDuration"
    // with "00:05:00", which "00:10:00" meets and "00:04:59" does not.
    static const QStringList symbols = {QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<="),
                                        QStringLiteral("<")};
    if (duration.On && symbols.contains(duration.Symbol)) {
        // The call tables keep Duration as "hh:mm:ss": a textual comparison on that fixed width.
        option.strWhere = QStringLiteral(" and Duration %1 :TjDuration ").arg(duration.Symbol);
        option.Params.insert(QStringLiteral("TjDuration"), duration.Time.toString(QStringLiteral("hh:mm:ss")));
    }
    if (option.bJuXiangFilter)
        option.AppendFreeJuXiangFilter();
}

// Describes the conditions as the end of a sentence, hence the leading comma; the caller supplies
// the beginning. The period must already be in the option.
QString StatConditionTail(const TDHCXOption &option, const TStatDuration &duration)
{
    QString text;
    if (duration.On)
        text += QStringLiteral("，并且通话时长 %1 %2 ")
                    .arg(duration.Caption, duration.Time.toString(QLatin1String(QV_TIME_FORMAT)));
    if (option.bJuXiangFilter)
        text += QStringLiteral("\r\n\r\n过滤自定义免费局向(%1) ").arg(GetFreeJuXiangList());
    text += QStringLiteral("\r\n\r\n起止时间: 从 ") + option.time1.toString(QLatin1String(QV_DATETIME_FORMAT)) +
            QStringLiteral(" 至 ") + option.time2.toString(QLatin1String(QV_DATETIME_FORMAT));
    return text;
}

// Called from the destructor of TStatResultGrid, where an escaping exception would end the
// program.
void DropWorkTablesQuietly(TTmpTableMgr &tables)
{
    try {
        tables.DropAll();
    } catch (const std::exception &) {
        // the connection is gone; the work tables go with the next run's clean-up
    }
}

TDBGridEh *MakeStatGrid(QWidget *form, QLayout *layout, const char *name, bool byAccount, int frozenCols)
{
    auto *grid = new TDBGridEh(form);
    grid->setObjectName(QLatin1String(name));
    grid->setMinimumHeight(240);
    layout->addWidget(grid);
    AddStatGridColumns(grid, byAccount);
    // Finds its columns by field, so it has to follow AddStatGridColumns, which leaves the
    // captions empty for it.
    SetupStatGrid(grid, frozenCols);
    return grid;
}

namespace {
// The footers of the columns named, each with its total in the footers' money picture.
void ShowMoneyFooters(TDBGridEh *grid, std::initializer_list<std::pair<const char *, double>> totals)
{
    for (const auto &[field, total] : totals) {
        TColumnEh *column = grid->FieldColumns(QLatin1String(field));
        if (!column)
            continue;
        TColumnFooterEh &footer = column->Footer();
        // Replaces a summing footer by a fixed text. The type also serves as the mark by which
        // BlankMoneyTotals finds these totals again.
        footer.ValueType = fvtStaticText;
        footer.Value = dbfmt::FormatFloat(QLatin1String(kFooterMoneyFormat), total);
        footer.Alignment = taRightJustify;
        footer.AlignmentSet = true;
    }
    grid->InvalidateFooters();
}
} // namespace

void ShowStatTotals(TDBGridEh *grid, const THdTongJi &t)
{
    ShowMoneyFooters(grid, {{"gjMoney", t.gjMoney},
                            {"gnMoney", t.gnMoney},
                            {"bdMoney", t.bdMoney},
                            {"ipMoney", t.ipMoney},
                            {"ptMoney", t.ptMoney},
                            {"sumMoney", t.sumMoney}});
}

void ShowMonthTotals(TDBGridEh *grid, const TYueJieSuan &t)
{
    ShowMoneyFooters(grid, {{"gjMoney", t.gjMoney},
                            {"gnMoney", t.gnMoney},
                            {"bdMoney", t.bdMoney},
                            {"ipMoney", t.ipMoney},
                            {"ptMoney", t.ptMoney},
                            {"sumMoney", t.sumMoney},
                            {"YueZuJin", t.YueZuJin},
                            {"YueBuZhu", t.YueBuZhu},
                            {"LastLeftBuZhu", t.LastLeftBuZhu},
                            {"LeftBuZhu", t.LeftBuZhu},
                            {"YingJiaoHuaFei", t.YingJiaoHuaFei}});
}

void ShowCallMoneyTotal(TDBGridEh *grid, double total)
{
    ShowMoneyFooters(grid, {{"callMoney", total}});
}

void BlankMoneyTotals(TDBGridEh *grid)
{
    // Only the text goes. The type stays, and the record counts, which have another type, are left
    // alone.
    for (const auto &column : grid->Columns())
        if (column->Footer().ValueType == fvtStaticText) // the totals put there
            column->Footer().Value.clear();
    grid->InvalidateFooters();
}

// Keeps references to the grid, the option and the work tables without owning them; the destructor
// still uses the grid and the tables, which may be null. m_source is built from m_query, so
// m_query must be declared before it in the class.
TStatResultGrid::TStatResultGrid(TDBGridEh *grid, TDHCXOption &option, TTmpTableMgr *tables, QString defaultSort)
    : m_grid(grid), m_option(option), m_tables(tables), m_defaultSort(std::move(defaultSort)),
      m_query(std::make_unique<TADOQuery>(dmConnect->ADOConnection.get())),
      m_source(std::make_unique<TDataSource>(m_query.get()))
{
    m_grid->SetDataSource(m_source.get());
    // The QPointer becomes null when the grid is destroyed, so a query closed later does not touch
    // it.
    m_query->AfterClose = [grid = QPointer<TDBGridEh>(m_grid)](TDataSet *) {
        if (grid)
            BlankMoneyTotals(grid);
    };
    // A click sorts upwards by that column. An open result is queried again from its work table,
    // without computing the statistics anew.
    m_grid->OnTitleClick = [this](TColumnEh *column) {
        column->Title.SetSortMarker(smUpEh);
        if (IsOpen())
            RunGuarded([this] {
                TqvWaitCursor wait;
                Open();
            });
    };
}

TStatResultGrid::~TStatResultGrid()
{
    // The click handler holds this object and the grid shows its data source, so both are detached
    // before anything is closed. The work tables are dropped last, when the query no longer reads
    // them.
    m_grid->OnTitleClick = nullptr;
    m_grid->SetDataSource(nullptr);
    Close();
    if (m_tables)
        DropWorkTablesQuietly(*m_tables);
}

// True only while the query shows the table the option names now. Once the option names another
// table, the rows still on show count as closed.
bool TStatResultGrid::IsOpen() const
{
    return m_query->Active() && !m_option.strTableName.isEmpty() &&
           m_shownTable.compare(m_option.strTableName, Qt::CaseInsensitive) == 0;
}

bool TStatResultGrid::IsEmpty() const
{
    return !m_query->Active() || m_query->IsEmpty();
}

void TStatResultGrid::Close()
{
    if (IsOpen())
        m_query->Close();
}

void TStatResultGrid::Open()
{
    // A column name cannot be bound as a parameter, so the name taken from the grid passes through
    // the check before it enters the SQL.
    m_option.strOrderBy = CheckedHdTongJiColumn(GetSortFieldName(m_grid, m_defaultSort));
    // Closes the query directly, because Close() does nothing once the option names a new table.
    m_query->Close();
    // Cleared before opening and set again only after success, so a failed query leaves IsOpen
    // false.
    m_shownTable.clear();
    // The work table's name is made by the work-table manager and the column is checked: nothing to bind.
    m_query->SQL.SetText(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(m_option.strTableName, m_option.strOrderBy));
    m_query->Open();
    m_shownTable = m_option.strTableName;
    SetupHuaFeiTongJiColumns(m_query.get());
    // Must follow the opening: closing the old query blanks the totals through AfterClose.
    ShowStatTotals(m_grid, HuaFeiListRows(m_option).Total);
}

// compute has to leave the name of its result table in the option, since Open reads from there.
// The old result is closed first, while the option still names it.
void TStatResultGrid::Run(const std::function<void()> &compute)
{
    Close();
    TqvWaitCursor wait;
    m_grid->SetDataSource(nullptr);
    // Reattaches the grid on every way out, also when compute or Open throws.
    TqvAtExit attach([this] { m_grid->SetDataSource(m_source.get()); });
    compute();
    Open();
}

// Returns false when the duration condition is incomplete; the option has then been changed in
// part, but the old result stays open and nothing is computed.
bool RunStatQuery(QWidget *form, TDHCXOption &option, const TqvStrItems<TqvCmpSymbol> &durationCmps,
                  TStatResultGrid &result, const std::function<void(const TStatDuration &duration)> &compute)
{
    ReadStatPeriod(form, option);
    option.bJuXiangFilter = Part<QCheckBox>(form, "CheckBoxJuXiang")->isChecked();
    // Set anew for each run: the five kinds of calls are all included, and the three other
    // switches are off.
    option.bguoji = option.bguonei = option.bbendi = option.bip = option.bshihua = true;
    option.bNeiXian = option.bComing = option.bWake = false;
    TStatDuration duration;
    if (!ReadStatDuration(durationCmps, Part<QCheckBox>(form, "CheckBoxDuration"),
                          Part<QComboBox>(form, "ComboBoxDurationCmp"), Part<QTimeEdit>(form, "TimePickerDuration"),
                          duration))
        return false;
    // Needs the period and bJuXiangFilter read above, and must precede Run, whose compute works
    // with the finished conditions.
    SetStatConditions(option, duration);
    result.Run([&] { compute(duration); });
    return true;
}

// Returns false, with the option untouched, when no current result is open or it has no rows.
bool PrintStatResult(QWidget *owner, TStatResultGrid &result, TDHCXOption &option, const QString &masterField,
                     const QString &masterCaption, const THdReportLinks::TShow &show)
{
    if (!result.IsOpen() || result.IsEmpty())
        return false;
    option.strMasterField = masterField;
    option.strMasterCaption = masterCaption;
    show(owner, option);
    return true;
}

void ShowRatingHelp(const QString &topic)
{
    // Without an application object the second help file is used. The topic becomes the anchor
    // after "#".
    const bool box = g_App && g_App->HasRunOpt(roBillingBox);
    ShowHelpTopicOrTell(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                        (box ? QStringLiteral("pexa.chm::/pexa.htm#") : QStringLiteral("ruvo.chm::/ruvo.htm#")) +
                        topic);
}
