/*
 * Collects the conditions of a call query, runs it into work tables, and lists or prints the calls
 * found. The controls are read into a TChaXunInput, BuildChaXunOption turns that into m_option,
 * RunChaXun works from the option, and OpenResult opens the sorted list. Printing hands over the
 * same m_option with a master field added. Editing a condition closes the list, while m_filling
 * keeps the handlers quiet when the code itself fills the controls. The grid must exist before the
 * conditions are filled, because a field change also sets up the grid.
 */
#include "rating/forms/UfrmChaXunHuaDan.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/UHdReportLinks.h"
#include "rating/UHdTongJi.h"
#include "rating/UHuaDanStore.h"
#include "rating/UPhoneUser.h"
#include "rating/URatingSchema.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/Ufrmmianfeijuxiang.h"
#include "rating/forms/ui_UfrmChaXunHuaDan.h"
#include "ui/UDBGridEh.h"
#include "ui/Ufrmprogress.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>

namespace {
// Points to the window constructed last and turns null when that one is deleted, even if an older
// window is still open.
QPointer<TfrmChaXunHuaDan> frmChaXunHuaDan; // the newest

// The columns of the call list (their titles, footers and sort marker: SetupHuaDanGrid).
constexpr TqvColumnSpec kQueryCallColumns[] = {
    {"PhoneNum"}, {"UserName"},  {"Dept"},          {"BAccount"}, {"Account"},     {"AccountUser"}, {"Trk"},
    {"callNum"},  {"callPlace"}, {"startDateTime"}, {"Duration"}, {"coefficient"}, {"callMoney"}};
} // namespace

TfrmChaXunHuaDan::TfrmChaXunHuaDan(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmChaXunHuaDan>()),
      m_fields(std::make_unique<TqvStrItems<TQvCXField>>()), m_cmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()),
      m_durationCmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()), m_tables(std::make_unique<TTmpTableMgr>()),
      m_option(std::make_unique<TDHCXOption>()), m_result(std::make_unique<TADOQuery>(dmConnect->ADOConnection.get())),
      m_dsResult(std::make_unique<TDataSource>(m_result.get()))
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("查询话单"));
    // The order matters: FillConditions ends in ComboBoxFieldChange, which uses DBGridEh1, and the
    // signals are connected last so that the first filling sets off no handlers.
    SetUpGrid();
    FillConditions();
    ConnectConditions();
    // Builds the click handler of one print button. The handler keeps its own copies of the field,
    // caption and flag because it runs long after the constructor has returned. An empty field
    // asks for a plain list, a named one for a print-out grouped by that field.
    const auto print = [this](const char *field, const char *caption, bool byAccount) {
        const QString master = *field ? QString::fromLatin1(field) : QString();
        const QString title = *caption ? QString::fromUtf8(caption) : QString();
        return [=, this](QWidget *) { Print(master, title, byAccount); };
    };
    BindButtons(this, {
                          {"btnJuXiang", "", "",
                           [this](QWidget *) {
                               ShowFreeJuXiangDialog(this,
                                                     ui->btnJuXiang->mapToGlobal(QPoint(0, ui->btnJuXiang->height())));
                           }},
                          {"tbnChaXun", "", "", [this](QWidget *) { Query(); }},
                          {"tbnAccHuaDan", "", "", print("", "", true)},
                          {"tbnAccMingXi", "", "", print("Account", "主叫帐号", true)},
                          {"tbnAccUserMingXi", "", "", print("AccountUser", "帐号用户", true)},
                          {"tbnHuaDanLieBiao", "", "", print("", "", false)},
                          {"tbnZhuJiaoMingXi", "", "", print("PhoneNum", "主叫号码", false)},
                          {"tbnUserMingXi", "", "", print("UserName", "电话用户", false)},
                          {"tbnDeptMingXi", "", "", print("Dept", "部门", false)},
                          {"tbnAgreeMingXi", "", "", print("AgreeNum", "合同号", false)},
                          {"tbnTrkMingXi", "", "", print("Trk", "中继号", false)},
                          {"tbnHelp", "", "",
                           [](QWidget *) {
                               // Without an application object the test is false and the ruvo
                               // topic is opened.
                               const bool box = g_App && g_App->HasRunOpt(roBillingBox);
                               ShowHelpTopicOrTell(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                                                   (box ? QStringLiteral("pexa.chm::/pexa.htm#ChaXunHuaDan")
                                                        : QStringLiteral("ruvo.chm::/ruvo.htm#ChaXunHuaDan")));
                           }},
                          {"tbnQuit", "", "", [this](QWidget *) { close(); }},
                      });
    frmChaXunHuaDan = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

void TfrmChaXunHuaDan::SetUpGrid()
{
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumHeight(240);
    ui->gridLayout->addWidget(DBGridEh1);
    DBGridEh1->SetDataSource(m_dsResult.get());
    AddGridColumns(DBGridEh1, kQueryCallColumns);
    SetupHuaDanGrid(DBGridEh1, 4);
    // Captures a weak pointer to the grid, so a close that comes after the grid has been destroyed
    // does nothing.
    m_result->AfterClose = [grid = QPointer<TDBGridEh>(DBGridEh1)](TDataSet *) {
        if (grid)
            BlankMoneyTotals(grid);
    };
    // The clicked column gets the sort marker, and OpenResult reads it back as the sort field. The
    // list is reopened in the new order without running the whole query again. With no rows shown,
    // a click just sets the marker.
    DBGridEh1->OnTitleClick = [this](TColumnEh *column) {
        column->Title.SetSortMarker(smUpEh);
        if (ResultOpen() && !m_result->IsEmpty())
            OpenResult();
    };
    // The grid's pop-up menu: the tool buttons.
    AttachControlPopup(this, {DBGridEh1}, QStringLiteral("PopupMenu1"), [this] {
        // Gathered anew at each call by object name. btnJuXiang starts with "btn" and so stays out
        // of the menu.
        const QList<QPushButton *> buttons = findChildren<QPushButton *>(QRegularExpression(QStringLiteral("^tbn")));
        return QList<QWidget *>(buttons.begin(), buttons.end());
    });
}

void TfrmChaXunHuaDan::FillConditions()
{
    m_filling = true;
    // The defaults follow the server's clock, not the workstation's. Opened at 14:30 server time,
    // the time period runs from 00:00 to 14:30 of that day.
    const QDateTime now = dmConnect->GetServerTime();
    ui->DateTimePickerFrom->setDateTime(QDateTime(now.date(), QTime(0, 0)));
    ui->DateTimePickerTo->setDateTime(now);
    ui->DatePickerFrom->setDate(now.date());
    ui->DatePickerTo->setDate(now.date());
    // Input reads the check marks back by row number, so the rows must keep the order of
    // kChaXunCategories. Rows 0 to 4 start ticked, the rest unticked.
    for (size_t i = 0; i < kChaXunCategories.size(); ++i) {
        auto *item = new QListWidgetItem(QString::fromUtf8(kChaXunCategories[i].checkText), ui->CheckListBoxHd);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(i < 5 ? Qt::Checked : Qt::Unchecked);
    }
    AddHuaDanQueryFields(*m_fields);
    m_fields->AssignTo(ui->ComboBoxField);
    FillStatCompareBoxes(this, *m_cmps, *m_durationCmps);
    ui->TimePickerDuration->setTime(QTime(0, 0));
    m_filling = false;
    ui->ComboBoxField->setCurrentIndex(0);
    // Called directly because the change signal is not connected yet; this gives the value box its
    // first contents and the print buttons their first state.
    ComboBoxFieldChange();
}

// Every change of a condition closes the result shown; a period or duration edited also switches it on.
void TfrmChaXunHuaDan::ConnectConditions()
{
    // Refilling the value box sends the same signals as a user's edit, so the flag is tested each
    // time a signal arrives.
    auto closes = [this] {
        if (!m_filling)
            CloseResult();
    };
    connect(ui->ComboBoxField, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            ComboBoxFieldChange();
    });
    connect(ui->ComboBoxCompare, &QComboBox::currentIndexChanged, this, closes);
    connect(ui->ComboBoxValue, &QComboBox::currentTextChanged, this, closes);
    connect(ui->RadioButtonTime, &QRadioButton::clicked, this, closes);
    connect(ui->RadioButtonDate, &QRadioButton::clicked, this, closes);
    for (QDateTimeEdit *p : {ui->DateTimePickerFrom, ui->DateTimePickerTo})
        connect(p, &QDateTimeEdit::dateTimeChanged, this, [this, closes] {
            // setChecked does not emit clicked, so the radio button's own handler stays silent and
            // the result has to be closed here.
            ui->RadioButtonTime->setChecked(true);
            closes();
        });
    for (QDateEdit *p : {ui->DatePickerFrom, ui->DatePickerTo})
        connect(p, &QDateEdit::dateChanged, this, [this, closes] {
            ui->RadioButtonDate->setChecked(true);
            closes();
        });
    connect(ui->CheckBoxDuration, &QCheckBox::clicked, this, closes);
    connect(ui->ComboBoxDurationCmp, &QComboBox::currentIndexChanged, this, [this, closes] {
        ui->CheckBoxDuration->setChecked(true);
        closes();
    });
    connect(ui->TimePickerDuration, &QTimeEdit::timeChanged, this, [this, closes] {
        ui->CheckBoxDuration->setChecked(true);
        closes();
    });
    connect(ui->CheckBoxJuXiang, &QCheckBox::clicked, this, closes);
    // itemChanged is also emitted when a check mark flips, so ticking or unticking a call category
    // closes the result.
    connect(ui->CheckListBoxHd, &QListWidget::itemChanged, this, closes);
}

TfrmChaXunHuaDan::~TfrmChaXunHuaDan()
{
    DBGridEh1->SetDataSource(nullptr); // before its query goes
    // Closed before DropAll, so that the list is not still open on a work table being dropped.
    m_result->Close();
    // An exception leaving a destructor would end the program, so a failed drop has to be caught
    // here.
    try {
        m_tables->DropAll();
    } catch (const std::exception &) {
        // the connection is gone; the work tables go with the next run's clean-up
    }
}

// WA_DeleteOnClose deletes the accepted window afterwards, and the work tables are dropped then,
// in the destructor.
void TfrmChaXunHuaDan::closeEvent(QCloseEvent *event)
{
    m_result->Close();
    event->accept();
}

bool TfrmChaXunHuaDan::ResultOpen() const
{
    return m_result->Active();
}

TDataSet *TfrmChaXunHuaDan::Rows() const
{
    return m_result.get();
}

void TfrmChaXunHuaDan::CloseResult()
{
    m_result->Close();
}

// Refills the value box for the chosen field and switches the print buttons to match. Phone, user
// and account lists start with an "all" entry; department and agreement lists hold plain values,
// and other fields leave the box empty. The wording of the "all" entries must stay the same as in
// Input, which recognises them by their text.
void TfrmChaXunHuaDan::ComboBoxFieldChange()
{
    CloseResult();
    const TQvCXField *f = m_fields->GetItem(ui->ComboBoxField->currentData().toInt());
    const QString name = f ? f->FieldName : QString();
    QStringList values;
    auto distinct = [&](const char *column) { FillDistinctPhoneUserValues(QLatin1String(column), values); };
    m_filling = true;
    ui->ComboBoxValue->clear();
    if (name.compare(QLatin1String("PhoneNum"), Qt::CaseInsensitive) == 0) {
        values << QStringLiteral("全部电话");
        distinct("PhoneNum");
    } else if (name.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0) {
        values << QStringLiteral("全部用户");
        distinct("UserName");
    } else if (name.compare(QLatin1String("Dept"), Qt::CaseInsensitive) == 0) {
        distinct("Dept");
    } else if (name.compare(QLatin1String("AgreeNum"), Qt::CaseInsensitive) == 0) {
        distinct("AgreeNum");
    } else if (name.compare(QLatin1String("Account"), Qt::CaseInsensitive) == 0) {
        values << QStringLiteral("所有电话帐号");
        // Read into a list of their own so that each account can be trimmed before it joins the
        // "all" entry.
        QStringList accounts;
        g_SqlFunc->QueryStrings(
            QStringLiteral("select distinct Account from %1 ").arg(QLatin1String(ratingschema::kAccounts)),
            QStringLiteral("Account"), accounts);
        for (const QString &a : accounts)
            values << a.trimmed();
    }
    ui->ComboBoxValue->addItems(values);
    // An empty list gets no selection and an empty text, so Input then reads an empty value.
    ui->ComboBoxValue->setCurrentIndex(values.isEmpty() ? -1 : 0);
    if (values.isEmpty())
        ui->ComboBoxValue->setEditText(QString());
    m_filling = false;
    // Account print-outs need the account field, and the user, department and agreement ones need
    // another field. The call list, phone and trunk buttons are not touched here.
    const bool account = name.compare(QLatin1String("Account"), Qt::CaseInsensitive) == 0;
    ui->tbnAccHuaDan->setEnabled(account);
    ui->tbnAccMingXi->setEnabled(account);
    ui->tbnAccUserMingXi->setEnabled(account);
    ui->tbnUserMingXi->setEnabled(!account);
    ui->tbnDeptMingXi->setEnabled(!account);
    ui->tbnAgreeMingXi->setEnabled(!account);
    SetupHuaDanGrid(DBGridEh1, 4);
}

// Takes a snapshot of the controls without judging it; refusing a condition is left to
// BuildChaXunOption.
TChaXunInput TfrmChaXunHuaDan::Input() const
{
    TChaXunInput in;
    if (const TQvCXField *f = m_fields->GetItem(ui->ComboBoxField->currentData().toInt()))
        in.Field = f->FieldName;
    in.FieldCaption = ui->ComboBoxField->currentText();
    if (const TqvCmpSymbol *c = m_cmps->GetItem(ui->ComboBoxCompare->currentData().toInt()))
        in.CmpSymbol = c->Symbol, in.CmpCaption = c->Caption;
    in.Value = ui->ComboBoxValue->currentText();
    // Both tests are needed. A department list has an ordinary value in row 0, so position alone
    // proves nothing. "全部用户" typed while phone numbers are listed is not found, gives -1 and
    // counts as an ordinary value.
    const int index = ui->ComboBoxValue->findText(in.Value, Qt::MatchExactly);
    in.AllEntry = index == 0 && (in.Value == QStringLiteral("全部电话") || in.Value == QStringLiteral("全部用户") ||
                                 in.Value == QStringLiteral("所有电话帐号"));
    in.ByDateTime = ui->RadioButtonTime->isChecked();
    if (in.ByDateTime) {
        in.From = ui->DateTimePickerFrom->dateTime();
        in.To = ui->DateTimePickerTo->dateTime();
    } else {
        // In date mode both ends carry 00:00: the 1st to the 3rd gives the 1st 00:00 and the 3rd
        // 00:00. To therefore names the last day, not its end, and ByDateTime tells the two cases
        // apart.
        in.From = QDateTime(ui->DatePickerFrom->date(), QTime(0, 0));
        in.To = QDateTime(ui->DatePickerTo->date(), QTime(0, 0));
    }
    in.DurationOn = ui->CheckBoxDuration->isChecked();
    if (const TqvCmpSymbol *c = m_durationCmps->GetItem(ui->ComboBoxDurationCmp->currentData().toInt()))
        in.DurationCmpSymbol = c->Symbol, in.DurationCmpCaption = c->Caption;
    else
        in.DurationCmpSymbol.clear();
    in.Duration = ui->TimePickerDuration->time();
    in.JuXiangFilter = ui->CheckBoxJuXiang->isChecked();
    // Rows 0 to 7 are read without a null check, so the category list must hold at least eight
    // entries.
    for (int i = 0; i < 8; ++i)
        in.Tables[static_cast<size_t>(i)] = ui->CheckListBoxHd->item(i)->checkState() == Qt::Checked;
    return in;
}

// The flag is set after RunQuery has returned, so a refused condition or a failure on the way
// gives false.
bool TfrmChaXunHuaDan::Query()
{
    bool done = false;
    RunGuarded([this, &done] {
        if (!TakeConditions())
            return;
        RunQuery();
        done = true;
    });
    return done;
}

// The conditions as the query's option; a condition refused is shown at its control.
bool TfrmChaXunHuaDan::TakeConditions()
{
    // The option is filled in the member, not in a local, because RunQuery, OpenResult and Print
    // read it later.
    if (const TqvRefusal refusal = BuildChaXunOption(Input(), *m_option); refusal.IsRefused()) {
        ShowRefusal(this, refusal, TqvBalloonFocus::Keep);
        return false;
    }
    return true;
}

void TfrmChaXunHuaDan::RunQuery()
{
    m_result->Close();
    m_dsResult->SetEnabled(false);
    // Runs when the scope ends, after OpenResult on success and also when an exception passes
    // through. The grid thus stays detached from the changes in between, but cannot be left
    // disabled.
    TqvAtExit enable([this] { m_dsResult->SetEnabled(true); });
    TqvWaitCursor wait;
    const bool flags[8] = {m_option->bguoji,  m_option->bguonei,  m_option->bbendi,  m_option->bip,
                           m_option->bshihua, m_option->bNeiXian, m_option->bComing, m_option->bWake};
    // Each report from RunChaXun moves the bar by 1, so its length is the number of categories
    // switched on: three flags set give a bar from 0 to 3.
    const int steps = static_cast<int>(std::count(std::begin(flags), std::end(flags), true));
    auto progress = std::make_unique<TfrmProgress>(this, 0, steps, true);
    RunChaXun(*m_option, *m_tables, [&](const QString &text) { progress->Step(text, 1); });
    progress.reset();
    OpenResult();
}

// Shared by a new query and by a click on a title. The sort field must be in the option before
// ChaXunResultSql builds the statement; startDateTime serves while no column is marked.
void TfrmChaXunHuaDan::OpenResult()
{
    m_option->strOrderBy = GetSortFieldName(DBGridEh1, QStringLiteral("startDateTime"));
    TADOQuery *q = m_result.get();
    q->Close();
    q->SQL.SetText(ChaXunResultSql(*m_option));
    q->Open();
    SetupHuaDanColumns(q);
    // The Close above blanked the footer, so it is filled again on each opening. The total is
    // taken from the same statement as the list, with the option unchanged in between.
    ShowCallMoneyTotal(DBGridEh1, ShownCallMoneyTotal(ChaXunResultSql(*m_option)));
}

bool TfrmChaXunHuaDan::Print(const QString &masterField, const QString &masterCaption, bool byAccount)
{
    if (!ResultOpen() || m_result->IsEmpty()) {
        QvTell(byAccount && !masterField.isEmpty() ? QStringLiteral("请先查询记录。")
                                                   : QStringLiteral("请先查询记录."));
        return false;
    }
    // Written on each print, so a plain list clears the master field that an earlier grouped
    // print-out left in the option.
    m_option->strMasterField = masterField;
    m_option->strMasterCaption = masterCaption;
    const THdReportLinks &links = HdReportLinks();
    // Two choices pick one of four print-outs: "Account" with byAccount gives
    // PreviewAccountHdMasterDetail, an empty field without it PreviewHuaDanLieBiao.
    const THdReportLinks::TShow &show =
        masterField.isEmpty() ? (byAccount ? links.PreviewAccHuaDanList : links.PreviewHuaDanLieBiao)
                              : (byAccount ? links.PreviewAccountHdMasterDetail : links.PreviewHuaDanMasterDetail);
    // The preview's outcome is not passed on: true means that there were rows to print and the
    // preview was called.
    RunGuarded([&] { show(this, *m_option); });
    return true;
}

void ShowChaXunHuaDan(QWidget *mainWindow)
{
    // No pointer needs to be kept: the window deletes itself when closed, or goes with its owner.
    auto *form = new TfrmChaXunHuaDan(mainWindow, true);
    form->show();
}
