/*
 * Edits three small lists directly in a grid: free directions, restricted prefixes and dialling
 * parameters. TqvListEditDialog holds the shared work, and each derived dialog supplies its data
 * set, value field and delete question, then calls Setup, opens the data set and connects the
 * grid. PostPending is the common gate before a new row and before closing, so a refused row keeps
 * the dialog open. The openers check a right or a run option first, and the two billing-box lists
 * are written to the boxes after their dialog has closed.
 */
#include "rating/forms/Ufrmmianfeijuxiang.h"

#include "core/UDataModule.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvGuarded.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UBillingBoxLinks.h"
#include "rating/URatingSchema.h"
#include "rating/forms/ui_UfrmBoHaoCanShu.h"
#include "rating/forms/ui_UfrmXianBoJuHao.h"
#include "rating/forms/ui_Ufrmmianfeijuxiang.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QApplication>
#include <QScreen>

namespace {
constexpr TqvColumnSpec kFreeDirectionColumns[] = {{"JuXiang", "免费局向", 260}};
constexpr TqvColumnSpec kRestrictedPrefixColumns[] = {{"SpecialJuHao", "限拨局向", 260}};
constexpr TqvColumnSpec kDialParamColumns[] = {{"strDialPrefix", "拨号前缀", 90},
                                               {"maxDialLength", "拨号长度", 80, colCenter},
                                               {"DelayTime", "延时计时(秒)", 90, colCenter}};

// dmConnect is used without a test, so it must exist before one of these dialogs is constructed.
TADOConnection *ListConnection()
{
    return dmConnect->ADOConnection.get();
}
} // namespace

// Leaves the data set closed and DBGrid1 unset; the derived constructor must run setupUi, then
// Setup, then Open.
TqvListEditDialog::TqvListEditDialog(QWidget *owner, std::unique_ptr<TDataSet> dataSet, const char *sourceName,
                                     QString valueField, QString deleteText, QString deleteCaption)
    : QDialog(owner), m_dataSet(std::move(dataSet)), m_source(qvdatamodule::Source(m_dataSet.get(), sourceName)),
      m_valueField(std::move(valueField)), m_deleteText(std::move(deleteText)),
      m_deleteCaption(std::move(deleteCaption))
{
}

// The grid is a child widget and is deleted after the members, so it has to let go of m_source
// before that is destroyed.
TqvListEditDialog::~TqvListEditDialog()
{
    if (DBGrid1)
        DBGrid1->SetDataSource(nullptr);
}

// Needs the layout made by the derived dialog's setupUi. status may be null, and ShowCount then
// does nothing.
void TqvListEditDialog::Setup(QLayout *gridLayout, QLabel *status)
{
    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetOptions(dgEditing | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgIndicator |
                        dgAlwaysShowSelection);
    DBGrid1->setMinimumSize(300, 220);
    gridLayout->addWidget(DBGrid1);
    m_status = status;
}

void TqvListEditDialog::ShowCount()
{
    if (m_status)
        m_status->setText(QStringLiteral("记录数：%1").arg(m_dataSet->Active() ? m_dataSet->RecordCount() : 0));
}

void TqvListEditDialog::NewClick()
{
    // A row still being edited is posted first; if it is refused, no new row is started and the
    // operator stays on it.
    if (!PostPending())
        return;
    m_dataSet->Append();
    DBGrid1->setFocus();
}

// Returns true when a row was removed, false when there was none or the question was cancelled.
bool TqvListEditDialog::DeleteClick()
{
    if (!m_dataSet->Active() || m_dataSet->IsEmpty())
        return false;
    // A new row is not stored yet, so it is cancelled without a question.
    if (m_dataSet->State() == dsInsert) {
        m_dataSet->Cancel();
        ShowCount();
        return true;
    }
    if (!QvAsk(m_deleteText, TqvMsgButtons::OkCancel, TqvMsgIcon::Question, m_deleteCaption))
        return false;
    m_dataSet->Delete();
    ShowCount();
    return true;
}

// Returns false only when the post was refused. A closed data set, or one not being edited, has
// nothing pending and gives true.
bool TqvListEditDialog::PostPending()
{
    if (!m_dataSet->Active())
        return true;
    if (DataSetEditing(m_dataSet.get())) {
        // Must come before the blank test: a value still in the grid's cell editor would otherwise
        // read as empty and its new row would be cancelled.
        m_dataSet->UpdateRecord(); // the grid's pending cell edit
        // A new row left without a value is dropped; anything typed is kept.
        if (m_dataSet->State() == dsInsert && m_dataSet->FieldByName(m_valueField)->AsString().trimmed().isEmpty()) {
            m_dataSet->Cancel();
        } else if (!RunTelling(
                       this, [this] { m_dataSet->Post(); }, TqvMsgIcon::Information)) {
            return false;
        }
        ShowCount();
    }
    return true;
}

// accept(), reject(), Esc and the window's close button all end here, so each of them posts the
// pending row. Returning without QDialog::done keeps exec() running.
void TqvListEditDialog::done(int result)
{
    if (!PostPending())
        return; // stays open on the refused row
    // The grid is detached before the data set closes, so it does not follow the closing.
    DBGrid1->SetDataSource(nullptr);
    m_dataSet->Close();
    QDialog::done(result);
}

// --- free directions -----------------------------------------------------------------------------------------

Tfrmmianfeijuxiang::Tfrmmianfeijuxiang(QWidget *owner)
    : TqvListEditDialog(owner, qvdatamodule::Table(ListConnection(), "tbmianfeijuxiang", ratingschema::kFreeDirections),
                        "dsmianfeijuxiang", QStringLiteral("JuXiang"), QStringLiteral("确认删除该记录吗?"),
                        QStringLiteral("提示")),
      ui(std::make_unique<Ui::Tfrmmianfeijuxiang>())
{
    ui->setupUi(this);
    Setup(ui->gridLayout, nullptr);
    DBGrid1->SetOptions(DBGrid1->Options() & ~dgTitles);
    m_dataSet->Open();
    DBGrid1->SetDataSource(m_source.get());
    AddGridColumns(DBGrid1, kFreeDirectionColumns);
    // btnClose calls reject(), yet a pending edit is still posted, because done() runs PostPending
    // whatever the result code.
    BindButtons(this, {
                          {"btnNew", "", "", [this](QWidget *) { NewClick(); }},
                          {"btnDelete", "", "",
                           [this](QWidget *) {
                               // Only a stored row is asked about. With an empty list the handler
                               // ends below without a question, and an unsaved new row is simply
                               // cancelled.
                               if (!m_dataSet->IsEmpty() && m_dataSet->State() != dsInsert &&
                                   !QvAsk(m_deleteText, TqvMsgButtons::YesNo, TqvMsgIcon::Question, m_deleteCaption))
                                   return;
                               if (m_dataSet->IsEmpty())
                                   return;
                               if (m_dataSet->State() == dsInsert)
                                   m_dataSet->Cancel();
                               else
                                   m_dataSet->Delete();
                           }},
                          {"btnClose", "", "", [this](QWidget *) { reject(); }},
                      });
}

Tfrmmianfeijuxiang::~Tfrmmianfeijuxiang() = default;

// --- restricted prefixes -------------------------------------------------------------------------------------

TfrmXianBoJuHao::TfrmXianBoJuHao(QWidget *owner)
    : TqvListEditDialog(owner,
                        qvdatamodule::Query(
                            ListConnection(), "tbteshujuhao",
                            QStringLiteral(" select * from %1 ").arg(QLatin1String(ratingschema::kRestrictedPrefixes))),
                        "dsteshujuhao", QStringLiteral("SpecialJuHao"), QStringLiteral("真的删除该记录码？"),
                        QStringLiteral("警告")),
      ui(std::make_unique<Ui::TfrmXianBoJuHao>())
{
    ui->setupUi(this);
    Setup(ui->gridLayout, ui->StatusBar1);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    DBGrid1->SetOptions(DBGrid1->Options() & ~dgTitles);
    // Input methods are off, so typed keys go straight into the cell without a composition step.
    DBGrid1->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_dataSet->Open();
    DBGrid1->SetDataSource(m_source.get());
    AddGridColumns(DBGrid1, kRestrictedPrefixColumns);
    // Has to follow Open, as a closed data set is counted as 0.
    ShowCount();
    BindButtons(this, {
                          {"btnNew", "", "", [this](QWidget *) { NewClick(); }},
                          {"btnDelete", "", "", [this](QWidget *) { DeleteClick(); }},
                          {"btnClose", "", "", [this](QWidget *) { accept(); }},
                      });
}

TfrmXianBoJuHao::~TfrmXianBoJuHao() = default;

// --- dialling parameters -------------------------------------------------------------------------------------

TfrmBoHaoCanShu::TfrmBoHaoCanShu(QWidget *owner)
    : TqvListEditDialog(owner,
                        qvdatamodule::Query(ListConnection(), "tbbohaocanshu",
                                            QStringLiteral(" select * from %1  order by strDialPrefix ")
                                                .arg(QLatin1String(ratingschema::kDialParameters))),
                        "dsbohaocanshu", QStringLiteral("strDialPrefix"), QStringLiteral("真的删除该记录码？"),
                        QStringLiteral("警告")),
      ui(std::make_unique<Ui::TfrmBoHaoCanShu>())
{
    ui->setupUi(this);
    Setup(ui->gridLayout, ui->StatusBar1);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Setup's options carry no titles; this list has three columns and adds them to show the
    // captions.
    DBGrid1->SetOptions(DBGrid1->Options() | dgTitles);
    DBGrid1->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_dataSet->Open();
    DBGrid1->SetDataSource(m_source.get());
    AddGridColumns(DBGrid1, kDialParamColumns);
    ShowCount();
    BindButtons(this, {
                          {"btnNew", "", "", [this](QWidget *) { NewClick(); }},
                          {"btnDelete", "", "", [this](QWidget *) { DeleteClick(); }},
                          {"btnClose", "", "", [this](QWidget *) { accept(); }},
                      });
}

TfrmBoHaoCanShu::~TfrmBoHaoCanShu() = default;

// --- openers ---------------------------------------------------------------------------------------------------

void ShowFreeJuXiangDialog(QWidget *owner, QPoint point)
{
    // The menu opener comes through here too, so the right is checked for both ways in.
    if (!g_LoginUser.CheckRight(QStringLiteral("NFreeJuXiangSet"), QStringLiteral("自定义免费局向设置")))
        return;
    Tfrmmianfeijuxiang form(owner);
    // The size is settled before the form is fitted to the work area, and the move comes last so
    // that it takes the point as the fit leaves it.
    form.adjustSize();
    FitFormToWorkArea(&form, point);
    form.move(point);
    form.exec();
}

void ShowFreeJuXiangFromMenu(QWidget *mainWindow)
{
    QPoint point(0, 0);
    if (QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Puts the top left corner 180 left of and 190 above the centre: a work area of 1920 x
        // 1040 at (0, 0) has its centre at (959, 519) and gives (779, 329). Without a screen the
        // point stays (0, 0).
        point = area.center() - QPoint(180, 190);
    }
    ShowFreeJuXiangDialog(mainWindow, point);
}

// The list just closed goes to every billing box (the box thread stopped meanwhile); a failure is shown.
static void WriteToBillingBoxes(const TqvLink<int()> &write)
{
    TqvWaitCursor wait;
    // The number returned by the link is not used.
    RunGuarded([&] { write(); });
}

void ShowXianBoJuHao(QWidget *mainWindow)
{
    if (!g_App || !g_App->HasRunOpt(roBillingBox))
        return;
    {
        // The block destroys the dialog before the write below; by then done() has posted the last
        // row and closed the data set.
        TfrmXianBoJuHao form(mainWindow);
        form.exec();
    }
    // Runs after every closing of the dialog, whether or not a row was changed.
    WriteToBillingBoxes(BillingBoxLinks().WriteRestrictedPrefixes);
}

void ShowBoHaoCanShu(QWidget *mainWindow)
{
    if (!g_App || !g_App->HasRunOpt(roBillingBox))
        return;
    {
        TfrmBoHaoCanShu form(mainWindow);
        form.exec();
    }
    // As with the restricted prefixes, the write waits until the dialog is gone and does not
    // depend on its result.
    WriteToBillingBoxes(BillingBoxLinks().WriteDialParams);
}
