/*
 * Sums the calls of the accounts chosen by one field condition and shows or prints the result. The
 * constructor fills the condition boxes before it wires their signals, and choosing another field
 * reloads the value box from tel_zhanghao. Query turns the boxes into a TFieldCompare and hands
 * the run to RunStatQuery, which works on m_option and m_result. Print reads that same pair, so it
 * needs an earlier query. Changing the field or closing the window closes the result.
 */
#include "rating/forms/UfrmZhangHaoTongJi.h"

#include "core/UTmpTableMgr.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UHdTongJi.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/ui_UfrmZhangHaoTongJi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QPointer>
#include <QToolBar>

namespace {
QPointer<TfrmZhangHaoTongJi> frmZhangHaoTongJi; // the newest

// The field box: the account columns, each with its "all" entry.
struct TAccountField {
    // Goes unchanged into the SQL text and the TFieldCompare, so it must be a column name of
    // tel_zhanghao.
    const char *field;
    const char *caption;
    const char *all;
};
// The field box is filled in this order and its index is used directly as the index here: item 1
// is AccountUser.
constexpr TAccountField kAccountFields[] = {{"Account", "帐号", "全部帐号"},
                                            {"AccountUser", "帐号用户", "全部帐号用户"}};
} // namespace

TfrmZhangHaoTongJi::TfrmZhangHaoTongJi(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmZhangHaoTongJi>()),
      m_cmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()),
      m_durationCmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()), m_tables(std::make_unique<TTmpTableMgr>()),
      m_option(std::make_unique<TDHCXOption>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("帐号统计"));
    ToolBar1 =
        BuildToolBar(this, QStringLiteral("ToolBar1"),
                     {{"tbnQuery", "查询", "", [this](QWidget *) { Query(); }},
                      {"tbnSumList", "统计列表", "", [this](QWidget *) { Print(QString(), QString(), true); }},
                      {"tbnHuaFeiList", "话费列表", "", [this](QWidget *) { Print(QString(), QString()); }},
                      {"tbnAccMingXi", "帐号明细", "", [this](QWidget *) { Print("Account", "电话帐号"); }},
                      {"tbnAccUserMingXi", "帐号用户明细", "", [this](QWidget *) { Print("AccountUser", "帐号用户"); }},
                      {"-", "", "", {}},
                      {"tbnHelp", "帮助", "", [](QWidget *) { ShowRatingHelp(QStringLiteral("ZhangHaoTongJi")); }},
                      {"tbnQuit", "退出", "", [this](QWidget *) { close(); }}});
    ui->mainLayout->insertWidget(0, ToolBar1);
    DBGridEh = MakeStatGrid(this, ui->gridLayout, "DBGridEh", true, 2);
    m_result = std::make_unique<TStatResultGrid>(DBGridEh, *m_option, m_tables.get(), QStringLiteral("Account"));
    AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] { return QList<QWidget *>{ToolBar1}; });

    m_filling = true;
    InitStatPickers(this);
    for (const TAccountField &f : kAccountFields)
        ui->ComboBoxField->addItem(QString::fromUtf8(f.caption));
    ui->ComboBoxField->setCurrentIndex(0);
    FillStatCompareBoxes(this, *m_cmps, *m_durationCmps);
    m_filling = false;
    // Called by hand because the signals are wired only afterwards; without it the value box would
    // start empty.
    FieldChange();
    WireStatConditions(
        this, m_filling, [this] { CloseResult(); }, [this] { FieldChange(); });
    DBGridEh->setFocus();
    frmZhangHaoTongJi = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

// Defined here, where the types the header only forward-declares are complete, as unique_ptr needs
// to delete them.
TfrmZhangHaoTongJi::~TfrmZhangHaoTongJi() = default;

void TfrmZhangHaoTongJi::closeEvent(QCloseEvent *event)
{
    CloseResult();
    event->accept();
}

bool TfrmZhangHaoTongJi::ResultOpen() const
{
    return m_result->IsOpen();
}

void TfrmZhangHaoTongJi::CloseResult()
{
    m_result->Close();
}

// Closes the result of the old field, then rebuilds the value box with the "all" entry first.
// Blank accounts are skipped and the others trimmed: "", "1001 " and "2002" give "全部帐号", "1001",
// "2002". Without a chosen field the box ends up empty with index -1.
void TfrmZhangHaoTongJi::FieldChange()
{
    CloseResult();
    const int i = ui->ComboBoxField->currentIndex();
    QStringList values;
    if (i >= 0) {
        values << QString::fromUtf8(kAccountFields[i].all);
        QStringList found;
        // One arg() call fills both %1 markers, the column and the sort order.
        g_SqlFunc->QueryStrings(QStringLiteral("select distinct %1 from tel_zhanghao order by %1")
                                    .arg(QLatin1String(kAccountFields[i].field)),
                                QLatin1String(kAccountFields[i].field), found);
        for (const QString &v : found)
            if (!v.trimmed().isEmpty())
                values << v.trimmed();
    }
    // clear() and setCurrentIndex() emit change signals; the flag marks them as the window's own
    // filling.
    m_filling = true;
    ui->ComboBoxValue->clear();
    ui->ComboBoxValue->addItems(values);
    ui->ComboBoxValue->setCurrentIndex(values.isEmpty() ? -1 : 0);
    m_filling = false;
}

bool TfrmZhangHaoTongJi::Query()
{
    const int field = ui->ComboBoxField->currentIndex();
    if (field < 0) {
        ShowBalloon(ui->ComboBoxField, QStringLiteral("请选择查询字段。"));
        return false;
    }
    const TqvCmpSymbol *cmp = ui->ComboBoxCompare->currentIndex() >= 0
                                  ? m_cmps->GetItem(ui->ComboBoxCompare->currentData().toInt())
                                  : nullptr;
    if (!cmp) {
        ShowBalloon(ui->ComboBoxCompare, QStringLiteral("请选择比较符。"));
        return false;
    }
    const QString value = ui->ComboBoxValue->currentText();
    if (value.trimmed().isEmpty()) {
        ShowBalloon(ui->ComboBoxValue, QStringLiteral("请选择比较值。"));
        return false;
    }
    // The last member says "all accounts". It needs both index 0 and the unchanged text of item 0,
    // because an editable box can keep index 0 while other text is typed: index 0 with "1001" is
    // an ordinary comparison.
    TFieldCompare selection{QLatin1String(kAccountFields[field].field), ui->ComboBoxField->currentText(), *cmp, value,
                            ui->ComboBoxValue->currentIndex() == 0 && value == ui->ComboBoxValue->itemText(0)};
    TDHCXOption &o = *m_option;
    // m_option lives as long as the window, so these two are set again for each query.
    o.PhoneNum.clear();
    o.bZhangHao = true;
    QStringList warnings;
    if (!RunStatQuery(this, o, *m_durationCmps, *m_result, [&](const TStatDuration &duration) {
            RunZhangHaoTongJi(o, selection, *m_tables, &warnings);
            o.CxTiaoJian = ui->ComboBoxField->currentText() + ui->ComboBoxCompare->currentText() + value +
                           QStringLiteral("    ") + StatConditionTail(o, duration);
        }))
        return false;
    if (!warnings.isEmpty())
        QvTell(warnings.join(QStringLiteral("\r\n")), TqvMsgIcon::Warning);
    UpdateFormActions(this);
    return true;
}

// sumList is tested first, then the master field: ("", "", true) prints the summary list, ("", "")
// the charge list and ("Account", ...) the master-detail report.
bool TfrmZhangHaoTongJi::Print(const QString &masterField, const QString &masterCaption, bool sumList)
{
    const THdReportLinks &links = HdReportLinks();
    return PrintStatResult(this, *m_result, *m_option, masterField, masterCaption,
                           sumList                 ? links.PreviewHuaDanSumListByAccount
                           : masterField.isEmpty() ? links.PreviewHuaFeiListByAccount
                                                   : links.PreviewHuaFeiMasterDetailByAccount);
}

void ShowZhangHaoTongJi(QWidget *mainWindow)
{
    auto *form = new TfrmZhangHaoTongJi(mainWindow, true);
    form->show();
}
