/*
 * Turns one field condition and a period into charge totals on the screen and in print. Query
 * reads the pickers into m_option, RunHuaFeiTongJi does the counting with the work tables of
 * m_tables, and m_result is the hand-over point: it is filled through RunStatQuery and read again
 * by Print. A change of a condition leads to CloseResult, either directly or by way of
 * FieldChange, which also refills the value box. m_filling marks the spans in which the code
 * itself fills boxes, so that these can be told from the operator's changes.
 */
#include "rating/forms/UfrmHuaFeiTongJi.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UDHCXOption.h"
#include "rating/UHdReportLinks.h"
#include "rating/UHdTongJi.h"
#include "rating/UHuaDanStore.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/ui_UfrmHuaFeiTongJi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCloseEvent>
#include <QPointer>
#include <QToolBar>

namespace {
QPointer<TfrmHuaFeiTongJi> frmHuaFeiTongJi; // the newest
}

TfrmHuaFeiTongJi::TfrmHuaFeiTongJi(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmHuaFeiTongJi>()),
      m_fields(std::make_unique<TqvStrItems<TQvCXField>>()), m_cmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()),
      m_durationCmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()), m_tables(std::make_unique<TTmpTableMgr>()),
      m_option(std::make_unique<TDHCXOption>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("话费统计"));
    // The three detail buttons differ only in the master field they hand to Print; the two list
    // buttons pass an empty one and are told apart by sumList.
    ToolBar1 = BuildToolBar(this, QStringLiteral("ToolBar1"),
                            {{"tbnQuery", "查询", "", [this](QWidget *) { Query(); }},
                             {"tbnSumList", "统计列表", "", [this](QWidget *) { Print(QString(), QString(), true); }},
                             {"tbnHuaFeiList", "话费列表", "", [this](QWidget *) { Print(QString(), QString()); }},
                             {"tbnUserMingXi", "用户明细", "", [this](QWidget *) { Print("UserName", "用户名称"); }},
                             {"tbnDeptMingXi", "部门明细", "", [this](QWidget *) { Print("Dept", "部门名称"); }},
                             {"tbnAgreeMingXi", "合同明细", "", [this](QWidget *) { Print("AgreeNum", "合同号"); }},
                             {"-", "", "", {}},
                             {"tbnHelp", "帮助", "", [](QWidget *) { ShowRatingHelp(QStringLiteral("HuaFeiTongJi")); }},
                             {"tbnQuit", "关闭", "", [this](QWidget *) { close(); }}});
    ui->mainLayout->insertWidget(0, ToolBar1);
    DBGridEh1 = MakeStatGrid(this, ui->gridLayout, "DBGridEh1", false, 3);
    // Built here and not in the initialiser list because it needs DBGridEh1, which exists only
    // from the line above.
    m_result = std::make_unique<TStatResultGrid>(DBGridEh1, *m_option, m_tables.get());
    AttachBarPopup(this, QStringLiteral("PopupMenu1"), [this] { return QList<QWidget *>{ToolBar1}; });

    m_filling = true;
    InitStatPickers(this);
    const int deptIndex = FillStatFieldBox(*m_fields, ui->ComboBoxField);
    FillStatCompareBoxes(this, *m_cmps, *m_durationCmps);
    ui->ComboBoxField->setCurrentIndex(deptIndex);
    m_filling = false;
    // The handlers are wired only below, so preselecting the field filled no value box; this call
    // does it.
    FieldChange();

    WireStatConditions(
        this, m_filling, [this] { CloseResult(); }, [this] { FieldChange(); });
    DBGridEh1->setFocus();
    frmHuaFeiTongJi = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

TfrmHuaFeiTongJi::~TfrmHuaFeiTongJi() = default;

void TfrmHuaFeiTongJi::closeEvent(QCloseEvent *event)
{
    CloseResult();
    event->accept();
}

bool TfrmHuaFeiTongJi::ResultOpen() const
{
    return m_result->IsOpen();
}

void TfrmHuaFeiTongJi::CloseResult()
{
    m_result->Close();
}

void TfrmHuaFeiTongJi::FieldChange()
{
    CloseResult();
    // Refilling the box changes its text and index; the flag keeps this from counting as a choice
    // of the operator.
    m_filling = true;
    FillStatValueBox(*m_fields, ui->ComboBoxField, ui->ComboBoxValue, TStatAllEntries::Charges);
    m_filling = false;
}

bool TfrmHuaFeiTongJi::Query()
{
    // A condition that cannot be read ends the query before m_option is touched.
    TFieldCompare selection;
    if (!ReadFieldCompare(*m_fields, *m_cmps, ui->ComboBoxField, ui->ComboBoxCompare, ui->ComboBoxValue, selection))
        return false;
    TDHCXOption &o = *m_option;
    o.bZhangHao = false;
    o.Account.clear();
    if (!RunStatQuery(this, o, *m_durationCmps, *m_result, [&](const TStatDuration &duration) {
            RunHuaFeiTongJi(o, selection, *m_tables);
            // The heading text joins field, comparison and value without separators: the texts F,
            // = and 5 give "F=5", then six spaces and the tail for period and duration.
            o.CxTiaoJian = ui->ComboBoxField->currentText() + ui->ComboBoxCompare->currentText() +
                           ui->ComboBoxValue->currentText() + QStringLiteral("      ") + StatConditionTail(o, duration);
        }))
        return false;
    UpdateFormActions(this);
    return true;
}

bool TfrmHuaFeiTongJi::Print(const QString &masterField, const QString &masterCaption, bool sumList)
{
    const THdReportLinks &links = HdReportLinks();
    // sumList is tested first and wins over a master field; without it an empty field gives the
    // charge list and "Dept", for example, the grouped print-out.
    return PrintStatResult(this, *m_result, *m_option, masterField, masterCaption,
                           sumList                 ? links.PreviewHuaDanSumList
                           : masterField.isEmpty() ? links.PreviewHuaFeiList
                                                   : links.PreviewHuaFeiMasterDetail);
}

void ShowHuaFeiTongJi(QWidget *mainWindow)
{
    auto *form = new TfrmHuaFeiTongJi(mainWindow, true);
    form->show();
}
