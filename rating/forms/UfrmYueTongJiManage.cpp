/*
 * Shows phone users, the phones of one user with their settlement rules, and the past settlements
 * of the phone under the cursor, and lets the operator change those rules. Control runs downwards:
 * ShowUser opens the phones, a cursor move calls PhoneChanged, and that loads m_user and calls
 * OpenSettlements. m_user mirrors the current phone row, and its empty PhoneNum means that no
 * phone is chosen. ChangeRule passes a copy of it to the rule dialog, which checks and confirms
 * the input; the window then stores the rule for the chosen scope, rereads its data and has the
 * call-record chain reload.
 */
#include "rating/forms/UfrmYueTongJiManage.h"

#include "core/UdmConnect.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "rating/URatingSchema.h"
#include "rating/UYueJieSuan.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/UfrmYueJieSuan.h"
#include "rating/forms/Ufrmmianfeijuxiang.h"
#include "rating/forms/ui_UfrmYueTongJiManage.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QPointer<TfrmYueTongJiManage> frmYueTongJiManage; // the newest
QPointer<TfrmYueTongJiRule> frmYueTongJiRule;     // while shown

constexpr TqvColumnSpec kRuleColumns[] = {
    {"PhoneNum", "", 90},         {"YueZuJin", "", 80},      {"YueBuZhu", "", 80}, {"BYaJinControl", "", 70},
    {"BLeftBuZhuToZero", "", 70}, {"BGuoLvJuXiang", "", 70}, {"BShiHua", "", 70},  {"Ri", "", 50},
    {"InitDateTime", "", 140},    {"BAutoYueTongJi", "", 70}};
constexpr TqvColumnSpec kPeriodColumns[] = {{"Nian", "", 50}, {"Yue", "", 40}};

// The position is the scope code that Scope() returns and the rule functions receive: 0 this
// phone, 1 all phones of the user, 2 all users. Reordering the texts would apply rules to the
// wrong phones. The text also appears in the confirmation question.
const char *const kScopeTexts[] = {"该部电话", "该用户所有电话", "所有用户"};

// After a rule change the running call-record chain rates and settles with the new rule.
void ReloadChain()
{
    SubsystemLinks().ReloadJfSettings();
}
} // namespace

// The dataset handlers are set before the first ShowUser at the end, so the opening user already
// goes through them.
TfrmYueTongJiManage::TfrmYueTongJiManage(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmYueTongJiManage>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("电话月统计管理"));
    m_phones = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    m_dsPhones = std::make_unique<TDataSource>(m_phones.get());
    m_settlements = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    m_dsSettlements = std::make_unique<TDataSource>(m_settlements.get());

    DBGridEhRule = new TDBGridEh(this);
    DBGridEhRule->setObjectName(QStringLiteral("DBGridEhRule"));
    DBGridEhRule->SetReadOnly(true);
    ui->ruleGridLayout->addWidget(DBGridEhRule);
    DBGridEhRule->SetDataSource(m_dsPhones.get());
    AddGridColumns(DBGridEhRule, kRuleColumns);
    DBGridEhYueTongJiJiLu = new TDBGridEh(this);
    DBGridEhYueTongJiJiLu->setObjectName(QStringLiteral("DBGridEhYueTongJiJiLu"));
    ui->recordGridLayout->addWidget(DBGridEhYueTongJiJiLu);
    DBGridEhYueTongJiJiLu->SetDataSource(m_dsSettlements.get());
    AddGridColumns(DBGridEhYueTongJiJiLu, kPeriodColumns);
    AddMonthGridColumns(DBGridEhYueTongJiJiLu);
    SetupStatGrid(DBGridEhYueTongJiJiLu, 6);
    // Also runs when OpenSettlements closes the old rows and then finds no phone, so the totals of
    // the previous phone do not linger.
    m_settlements->AfterClose = [grid = QPointer<TDBGridEh>(DBGridEhYueTongJiJiLu)](TDataSet *) {
        if (grid)
            BlankMoneyTotals(grid);
    };

    // Column setup belongs to AfterOpen because ShowUser closes and reopens this query for each
    // user.
    m_phones->AfterOpen = [this](TDataSet *ds) { SetupJiXiangPeiZhiColumns(ds, m_user); };
    m_phones->AfterScroll = [this](TDataSet *) { PhoneChanged(); };

    BindButtons(this, {{"btnReInit", "", "", [this](QWidget *) { ChangeRule(true); }},
                       {"btnModifyRule", "", "", [this](QWidget *) { ChangeRule(false); }},
                       {"btnRefresh", "", "", [this](QWidget *) { Refresh(); }},
                       {"btnHelp", "", "", [](QWidget *) { ShowRatingHelp(QStringLiteral("YueTongJiManage")); }},
                       {"btnClose", "", "", [this](QWidget *) { close(); }},
                       {"tbnYueTongJi", "", "",
                        [this](QWidget *) {
                            // The dialog starts from the selected settlement row; without one, a
                            // fresh object goes in, and the dialog replaces a month of 0 by
                            // today's.
                            TYueJieSuan month;
                            if (!m_settlements->IsEmpty())
                                month.LoadFromDataSet(m_settlements.get());
                            ShowAddYueTongJi(this, month);
                            // The rows are reread even if nothing was recomputed. The dialog
                            // writes the settled month back into `month`, so Locate lands on it:
                            // from 2024/3, settling 2024/5 puts the cursor on 2024/5, while
                            // closing without a run returns it to 2024/3.
                            OpenSettlements();
                            QvProcessMessages();
                            m_settlements->Locate(QStringLiteral("Nian;Yue"), QVariantList{month.Nian, month.Yue});
                        }},
                       {"tbnQuery", "", "", [this](QWidget *) { ShowYueJieSuan(this); }}});

    QStringList names;
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct UserName from %1 Order By UserName Asc ")
                                .arg(QLatin1String(ratingschema::kPhoneUsers)),
                            QStringLiteral("UserName"), names);
    // Trimmed here because the name shown in the list is also the value ShowUser looks up.
    for (QString &n : names)
        n = n.trimmed();
    ui->ListViewPhoneUser->addItems(names);
    // Phones are loaded on a click, not on a change of the current row, so the selection can move
    // without a query.
    connect(ui->ListViewPhoneUser, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { RunGuarded([this, item] { ShowUser(item->text().trimmed()); }); });
    connect(ui->EditFindUser, &QLineEdit::textEdited, this, [this](const QString &text) { FindUser(text); });
    // Setting the row from code sends no itemClicked, so the first user is loaded by a direct
    // call.
    if (!names.isEmpty()) {
        ui->ListViewPhoneUser->setCurrentRow(0);
        ShowUser(names.first());
    }
    ui->PageControl1->setCurrentIndex(0);
    frmYueTongJiManage = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

// The grids are child widgets and outlive the members, so they are detached from the data sources
// first. AfterScroll is cleared because PhoneChanged uses m_settlements and ui, which may already
// be gone when m_phones is destroyed.
TfrmYueTongJiManage::~TfrmYueTongJiManage()
{
    DBGridEhRule->SetDataSource(nullptr);
    DBGridEhYueTongJiJiLu->SetDataSource(nullptr);
    m_phones->AfterScroll = nullptr;
}

// The name is bound as a parameter, so quotes in it cannot break the statement; the text is set
// first because the parameter is looked up by the name used there. PhoneChanged is also called
// directly, so a user without rows clears the lower half whether or not a scroll event came.
void TfrmYueTongJiManage::ShowUser(const QString &name)
{
    m_phones->Close();
    m_phones->SQL.SetText(QStringLiteral(" select * from %1 where UserName = :UserName  Order By PhoneNum ")
                              .arg(QLatin1String(ratingschema::kPhoneUsers)));
    m_phones->Parameters.ParamByName(QStringLiteral("UserName"))->SetValue(name);
    m_phones->Open();
    ui->tbnPhoneListTitle->setText(QStringLiteral("用户名称：") + name);
    PhoneChanged();
}

// Keeps m_user equal to the current phone row. Without a row it is reset to an empty one, which
// makes OpenSettlements and ChangeRule do nothing for a phone that is no longer shown.
void TfrmYueTongJiManage::PhoneChanged()
{
    if (!m_phones->Active() || m_phones->IsEmpty()) {
        m_user = TPhoneUser();
        m_settlements->Close();
        ui->tbnTitle->clear();
        return;
    }
    TqvWaitCursor wait;
    m_user.LoadFromDataSet(m_phones.get());
    ui->tbnTitle->setText(QStringLiteral("电话号码：") + m_user.PhoneNum.trimmed() + QStringLiteral(" 的月统计记录"));
    OpenSettlements();
}

// Closing comes before the test for a phone, so old rows never stay under an empty choice. The
// totals are set after Open, since the close has just blanked them.
void TfrmYueTongJiManage::OpenSettlements()
{
    m_settlements->Close();
    if (m_user.PhoneNum.isEmpty())
        return;
    m_settlements->SQL.SetText(YueJieSuanOfPhoneSql());
    m_settlements->Parameters.ParamByName(QStringLiteral("PhoneNum"))->SetValue(m_user.PhoneNum);
    m_settlements->Open();
    SetupYueJieSuanColumns(m_settlements.get());
    // The money totals: the phone's settlements as the rows show them, added.
    ShowMonthTotals(DBGridEhYueTongJiJiLu, YueJieSuanRowsOfPhone(m_user.PhoneNum).Total);
}

// PhoneChanged is called explicitly because the settlements and m_user must be reread even when
// the cursor stays on the same phone.
void TfrmYueTongJiManage::Refresh()
{
    if (m_phones->Active())
        RefreshDataSet(m_phones.get());
    PhoneChanged();
}

// Selects the first name that contains the text anywhere, ignoring case: "10" stops at "A110" if
// that stands before "B10". Empty text or no match leaves the selection alone. The phones shown do
// not change until the name is clicked.
void TfrmYueTongJiManage::FindUser(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    for (int i = 0; i < ui->ListViewPhoneUser->count(); ++i)
        if (ui->ListViewPhoneUser->item(i)->text().contains(t, Qt::CaseInsensitive)) {
            ui->ListViewPhoneUser->setCurrentRow(i);
            ui->ListViewPhoneUser->scrollToItem(ui->ListViewPhoneUser->item(i));
            return;
        }
}

// Works on a copy of m_user, so a cancelled dialog leaves the window's state untouched. If storing
// the rule raises, neither the refresh nor the chain reload takes place.
void TfrmYueTongJiManage::ChangeRule(bool initialise)
{
    if (m_user.PhoneNum.isEmpty())
        return;
    TPhoneUser user = m_user;
    TfrmYueTongJiRule dialog(this, user, initialise);
    frmYueTongJiRule = &dialog;
    // EditRule, when set, answers in place of the modal dialog; true has to mean that the rule in
    // `user` is ready to store.
    const bool ok = EditRule ? EditRule(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return;
    // Initialising and changing go to different functions: the dialog warns that the first deletes
    // the settlement records in scope, and the second makes no such announcement.
    if (initialise)
        ApplyYueTongJiRule(user, dialog.Scope());
    else
        SaveYueTongJiRule(user, dialog.Scope());
    Refresh();
    ReloadChain();
}

void ShowYueTongJiManage(QWidget *mainWindow)
{
    // No pointer is kept here, since the window deletes itself on close.
    auto *form = new TfrmYueTongJiManage(mainWindow, true);
    form->show();
}

// --- the rule dialog ---------------------------------------------------------------------------------------

TfrmYueTongJiRule::TfrmYueTongJiRule(QWidget *owner, TPhoneUser &user, bool initialise)
    : QDialog(owner, Qt::Tool), m_user(user), m_initialise(initialise)
{
    setObjectName(QStringLiteral("frmYueTongJiRule"));
    setWindowTitle(initialise ? QStringLiteral("初始化月统计规则") : QStringLiteral("修改月统计规则"));
    TYueTongJiRule &rule = m_user.Rule;
    // A phone without an initial time is offered the database server's clock, not this machine's.
    // It goes into the caller's copy of the rule before the picker is built from it.
    if (!rule.InitDateTime.isValid())
        rule.InitDateTime = dmConnect->GetServerTime();
    auto *title = new QLabel(QStringLiteral("电话号码：") + m_user.PhoneNum.trimmed() + QStringLiteral(" 用户名称：") +
                                 m_user.UserName.trimmed(),
                             this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    DateTimePickerInit = new QDateTimeEdit(rule.InitDateTime, this);
    DateTimePickerInit->setObjectName(QStringLiteral("DateTimePickerInit"));
    DateTimePickerInit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The initial time can be edited only when initialising; for a plain change it is shown, and
    // Confirm still passes it on.
    DateTimePickerInit->setEnabled(initialise);
    connect(DateTimePickerInit, &QDateTimeEdit::editingFinished, this, [this] { ApplyPickerText(DateTimePickerInit); });
    auto edit = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    EditYueZuJin = edit("EditYueZuJin", QString::number(rule.YueZuJin));
    EditYueBuZhu = edit("EditYueBuZhu", QString::number(rule.YueBuZhu));
    EditRi = edit("EditRi", QString::number(rule.Ri));
    // What the settlement day typed is saved as, said beside it when it is another day.
    auto *riNote = new QLabel(this);
    riNote->setObjectName(QStringLiteral("LabelRiNote"));
    QPalette maroon = riNote->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    riNote->setPalette(maroon);
    // Run once by hand for the stored day, because the signal is connected after the text is set,
    // and then on each keystroke. An empty note hides the label.
    const auto sayDay = [riNote](const QString &typed) {
        riNote->setText(YueTongJiRuleDayNote(typed));
        riNote->setVisible(!riNote->text().isEmpty());
    };
    sayDay(EditRi->text());
    connect(EditRi, &QLineEdit::textChanged, this, sayDay);
    auto check = [this](const char *name, const char *text, bool value) {
        auto *c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(QLatin1String(name));
        c->setChecked(value);
        return c;
    };
    CheckBoxYaJinControl = check("CheckBoxYaJinControl", "余额不够锁分机(需交换机支持)", rule.BYaJinControl);
    CheckBoxLeftBuZhuToZero = check("CheckBoxLeftBuZhuToZero", "剩余补助归零", rule.BLeftBuZhuToZero);
    CheckBoxGuoLvJuXiang = check("CheckBoxGuoLvJuXiang", "过滤自定义免费局向", rule.BGuoLvJuXiang);
    CheckBoxShiHua = check("CheckBoxShiHua", "月统计含市话", rule.BShiHua);
    CheckBoxAutoYueTongJi = check("CheckBoxAutoYueTongJi", "处理话单时自动月统计(不推荐)", rule.BAutoYueTongJi);
    // Shown for information only. Confirm does not read this box; the stored setting enters the
    // new rule through the copy made there.
    CheckBoxAutoYueTongJi->setEnabled(false);
    ComboBoxScope = new QComboBox(this);
    ComboBoxScope->setObjectName(QStringLiteral("ComboBoxScope"));
    for (const char *s : kScopeTexts)
        ComboBoxScope->addItem(QString::fromUtf8(s));
    // The narrowest scope is the default, so reaching further takes a deliberate choice.
    ComboBoxScope->setCurrentIndex(0);
    auto *juXiang = new QToolButton(this);
    juXiang->setObjectName(QStringLiteral("btnJuXiang"));
    juXiang->setText(QStringLiteral("..."));
    juXiang->setToolTip(QStringLiteral("自定义免费局向设置"));
    // The point (0, height) is the button's lower left corner, so the dialog is given a place
    // right beneath it.
    connect(juXiang, &QToolButton::clicked, this,
            [this, juXiang] { ShowFreeJuXiangDialog(this, juXiang->mapToGlobal(QPoint(0, juXiang->height()))); });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("月统计初始时间"), DateTimePickerInit);
    form->addRow(QStringLiteral("月租金"), EditYueZuJin);
    form->addRow(QStringLiteral("月补助"), EditYueBuZhu);
    auto *riRow = new QHBoxLayout;
    riRow->addWidget(EditRi);
    riRow->addWidget(riNote);
    form->addRow(QStringLiteral("结算日"), riRow);
    auto *juXiangRow = new QHBoxLayout;
    juXiangRow->addWidget(CheckBoxGuoLvJuXiang);
    juXiangRow->addWidget(juXiang);
    juXiangRow->addStretch();
    auto *buttons = new QHBoxLayout;
    // The buttons get no caption here; BindButtons supplies caption and handler by object name, so
    // both lists must use the same names.
    for (const char *b : {"btnOk", "btnHelp", "btnCancel"}) {
        auto *p = new QPushButton(this);
        p->setObjectName(QLatin1String(b));
        buttons->addWidget(p);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(form);
    layout->addWidget(CheckBoxYaJinControl);
    layout->addWidget(CheckBoxLeftBuZhuToZero);
    layout->addLayout(juXiangRow);
    layout->addWidget(CheckBoxShiHua);
    layout->addWidget(CheckBoxAutoYueTongJi);
    auto *scope = new QFormLayout;
    scope->addRow(QStringLiteral("规则适用范围"), ComboBoxScope);
    layout->addLayout(scope);
    layout->addLayout(buttons);
    BindButtons(this, {{"btnOk", "确认", "", [this](QWidget *) { Confirm(); }},
                       {"btnHelp", "帮助", "", [](QWidget *) { ShowRatingHelp(QStringLiteral("YueTongJiManage")); }},
                       {"btnCancel", "取消", "", [this](QWidget *) { reject(); }}});
}

// A combo box without a selection reports -1, which becomes 0, this phone alone.
int TfrmYueTongJiRule::Scope() const
{
    return std::max(0, ComboBoxScope->currentIndex());
}

// Runs in the order read, check, ask, write. A refusal or a "no" returns false with the dialog
// still open and m_user.Rule unchanged.
bool TfrmYueTongJiRule::Confirm()
{
    // The values are read first: nothing is asked about a rule that cannot be saved.
    TYueTongJiRuleInput in;
    // Repeated here so that the time does not depend on the picker having sent editingFinished
    // before the button was pressed.
    ApplyPickerText(DateTimePickerInit);
    in.InitDateTime = DateTimePickerInit->dateTime();
    in.YueZuJin = EditYueZuJin->text();
    in.YueBuZhu = EditYueBuZhu->text();
    in.Ri = EditRi->text();
    in.BYaJinControl = CheckBoxYaJinControl->isChecked();
    in.BLeftBuZhuToZero = CheckBoxLeftBuZhuToZero->isChecked();
    in.BGuoLvJuXiang = CheckBoxGuoLvJuXiang->isChecked();
    in.BShiHua = CheckBoxShiHua->isChecked();
    // The input is read into a copy that starts from the stored rule, so a refused value cannot
    // leave the caller with a half-changed one.
    TYueTongJiRule rule = m_user.Rule;
    if (const TqvRefusal refusal = ReadYueTongJiRuleInput(in, rule); refusal.IsRefused()) {
        ShowRefusal(this, refusal);
        return false;
    }
    const QString scope = ComboBoxScope->currentText();
    const QString question = m_initialise ? QStringLiteral("月统计初始化将删除%1的月统计记录，确认继续吗？").arg(scope)
                                          : QStringLiteral("确认修改%1的月统计规则吗？").arg(scope);
    if (!QvAsk(question))
        return false;
    // Written before accept(), because the caller stores this rule as soon as exec() reports
    // Accepted.
    m_user.Rule = rule;
    accept();
    return true;
}
