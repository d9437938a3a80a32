/*
 * Edits the phone users in a grid bound directly to a table, and deletes the selected rows or sets
 * their extension services. Grid, m_source and m_users form one chain: typing edits the current
 * row, Post stores it, and state changes come back through StateChange. Dept and jfStyle are
 * filled by pickers through DoubleClick, which on other cells goes to PhoneServiceClick. m_cmd,
 * taken from the call-record format or from SetCmdFormat, decides which service columns are
 * visible and whether services can be set. On closing, the grid is detached before the table
 * closes.
 */
#include "rating/forms/UfrmJiXiangPeiZhi.h"

#include "capture/format/UPBXCallType.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvSubsystemLinks.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UfrmSelectDept.h"
#include "platform/db/UADOConnection.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/UHdReportLinks.h"
#include "rating/URatingDataSets.h"
#include "rating/forms/UfrmPhoneService.h"
#include "rating/forms/ui_UfrmJiXiangPeiZhi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdbgridehmgr.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvmenumgr.h"
#include "ui/html/UfrmSelFieldValue.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// Compares field names ignoring case; a null field matches nothing, so callers can pass the
// selected field unchecked.
bool Is(const TField *f, const char *name)
{
    return f && f->FieldName().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmJiXiangPeiZhi::TfrmJiXiangPeiZhi(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmJiXiangPeiZhi>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // A format that cannot be read must not keep the window from opening: the users stay editable
    // and only the extension services are off. The call classes are gathered in a local list, so
    // that a failure halfway leaves m_rights empty instead of half filled.
    try {
        ThdgsBase format;
        std::vector<std::pair<int, QString>> rights;
        for (int i = 0; i < format.CallRights().Count(); ++i)
            if (const TCallRightItem *r = format.CallRights().GetItem(i))
                rights.emplace_back(r->CallRight, r->strMemo);
        m_cmd = TPhoneCmdFormat::FromFormat(format);
        m_rights = std::move(rights);
        m_machine = format.MachineName;
    } catch (const Exception &) {
        m_cmd = TPhoneCmdFormat(); // no format: no extension commands
    }
    // Must come before the table is built from m_formatOf. SetCmdFormat later updates this same
    // object, so it has to live as long as the table.
    m_formatOf.SetCmdFormat(m_cmd);
    m_users = NewPhoneUserTable(m_formatOf);
    m_source = std::make_unique<TDataSource>(m_users.get());
    ui->ComboBoxFindField->addItems({QStringLiteral("电话号码"), QStringLiteral("用户名称")});
    ui->ComboBoxFindField->setCurrentIndex(0);
    if (g_App && g_App->HasRunOpt(roComComponent))
        ui->sbtnYueTongJiManage->hide();

    SetUpGrid();

    m_source->OnStateChange = [this](TDataSource *) { StateChange(); };
    m_users->Open();
    SetupColumns();
    KeepGridButtons(this, m_users.get(),
                    {.Add = ui->sbtnNew, .Delete = ui->sbtnDelete, .Apply = ui->sbtnApply, .Cancel = ui->sbtnCancel});
    // The record count is shown only for an active table, so this follows Open; it also gives the
    // service button its first state.
    StateChange();

    // dept works both ways: the old name goes into the picker's options, and it is overwritten
    // only after a confirmed choice. The picker opens at the selected cell.
    PickDept = [this](QString &dept) {
        TBuMenOpt opt;
        opt.BuMenName = dept;
        if (!SelectDept(this, opt, GetFieldCellScreenPoint(DBGridJxUsers, DBGridJxUsers->SelectedField())))
            return false;
        dept = opt.BuMenName;
        return true;
    };
    PickJfStyle = [this](TPhoneUser &user) {
        return SelectJfStyle(this, user, GetFieldCellScreenPoint(DBGridJxUsers, DBGridJxUsers->SelectedField()));
    };
    EditServices = [this](TPhoneUser &user) {
        TfrmPhoneService d(this, user, m_cmd, m_rights);
        return d.exec() == QDialog::Accepted;
    };

    m_menu = BuildMenu(this, QStringLiteral("PopupMenu1"), {}); // filled as it opens
    m_menuMgr = new TqvMenuMgr(this);
    connect(m_menu, &QMenu::aboutToShow, this, [this] { BuildBatchSetMenu(); });
    // Searches with every character typed. loPartialKey accepts the beginning of a value, so "80"
    // can find 8012; without it only a complete number or name would match.
    connect(ui->Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString field =
            ui->ComboBoxFindField->currentIndex() == 1 ? QStringLiteral("UserName") : QStringLiteral("PhoneNum");
        if (m_users->Active())
            m_users->Locate(field, text, loPartialKey);
    });
    BindCommands();
    DBGridJxUsers->setFocus();
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

void TfrmJiXiangPeiZhi::SetUpGrid()
{
    DBGridJxUsers = new TDBGridEh(this);
    DBGridJxUsers->setObjectName(QStringLiteral("DBGridJxUsers"));
    DBGridJxUsers->SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                              dgConfirmDelete | dgCancelOnExit | dgMultiSelect | dgAlwaysShowSelection);
    // The first column, the phone number, stays in view while the others scroll sideways.
    DBGridJxUsers->SetFrozenCols(1);
    ui->gridLayout->addWidget(DBGridJxUsers);
    DBGridJxUsers->SetDataSource(m_source.get());
    static constexpr TqvColumnSpec columns[] = {{"PhoneNum", "", 90, colSortUp},
                                                {"UserName", "", 110},
                                                {"Dept", "", 100},
                                                {"AgreeNum", "", 80},
                                                {"BeAddFee", "", 70},
                                                {"jfStyle", "", 80},
                                                {"PortNum", "", 130},
                                                {"CallRight", "", 70},
                                                {"strKTState", "", 80},
                                                {"WakeTime", "", 80},
                                                {"BLockPhone", "", 60},
                                                {"BFreeDisturb", "", 60}};
    AddGridColumns(DBGridJxUsers, columns);
    // Counts by position in the list above: 0 to 3 (PhoneNum, UserName, Dept, AgreeNum) are passed
    // over, and from 4 on each column but PortNum becomes read-only, for example jfStyle at 5.
    // Moving a column across index 4 therefore changes whether it can be typed into.
    for (int i = 4; i < DBGridJxUsers->Columns().Count(); ++i)
        DBGridJxUsers->Columns()[i]->ReadOnly = DBGridJxUsers->Columns()[i]->FieldName() != QLatin1String("PortNum");
    // Departments are picked from the department list, never typed: the cell opens no editor, so that a key
    // typed there, however the clerk came to the cell, reaches the grid and opens the picker.
    DBGridJxUsers->FieldColumns(QStringLiteral("Dept"))->ReadOnly = true;
    DBGridJxUsers->FieldColumns(QStringLiteral("BeAddFee"))->Checkboxes = true; // one click turns it over
    DBGridJxUsers->FieldColumns(QStringLiteral("Dept"))->ButtonStyle = cbsEllipsis;
    DBGridJxUsers->FieldColumns(QStringLiteral("jfStyle"))->ButtonStyle = cbsEllipsis;
    DBGridJxUsers->OnEditButtonClick = [this](TDBGridEh *) { DoubleClick(); };
    DBGridJxUsers->OnDblClick = [this](QObject *) { DoubleClick(); };
    // Sorts by the clicked column, ascending; a second click on the same title sets the same order
    // again.
    DBGridJxUsers->OnTitleClick = [this](TColumnEh *c) {
        c->Title.SetSortMarker(smUpEh);
        m_users->SetIndexFieldNames(c->FieldName());
    };
    DBGridJxUsers->installEventFilter(this);
}

void TfrmJiXiangPeiZhi::BindCommands()
{
    BindButtons(this, {
                          {"sbtnApply", "", "", [this](QWidget *) { ApplyClick(); }},
                          {"sbtnDelete", "", "", [this](QWidget *) { DeleteClick(); }},
                          {"sbtnCancel", "", "", [this](QWidget *) { CancelClick(); }},
                          {"sbtnNew", "", "", [this](QWidget *) { NewClick(); }},
                          {"sbtnYueTongJiManage", "", "", [this](QWidget *) { YueTongJiManageClick(); }},
                          {"sbtnClose", "", "", [this](QWidget *) { close(); }},
                          {"sbtnBatset", "", "",
                           [this](QWidget *) {
                               m_menu->popup(ui->sbtnBatset->mapToGlobal(QPoint(0, ui->sbtnBatset->height())));
                           }},
                          {"sbtnPhoneService", "", "", [this](QWidget *) { PhoneServiceClick(); }},
                          {"sbtnPrintPreview", "", "",
                           [this](QWidget *) { HdReportLinks().PreviewYongHuLieBiao(this, m_users.get()); }},
                          {"sbtnRefresh", "", "", [this](QWidget *) { RefreshDataSet(m_users.get()); }},
                          {"sbtnSelectAll", "", "",
                           [this](QWidget *) {
                               if (!m_users->IsEmpty())
                                   DBGridJxUsers->SelectedRows().SelectAll();
                           }},
                          {"sbtnHelp", "", "",
                           [](QWidget *) {
                               ShowHelpTopicOrTell(QCoreApplication::applicationDirPath() +
                                                   QStringLiteral("/rarevodo.chm::/instdoc.htm#PhoneUserSet"));
                           }},
                      });
}

TfrmJiXiangPeiZhi::~TfrmJiXiangPeiZhi()
{
    DBGridJxUsers->SetDataSource(nullptr); // before its table goes
    // Cancel and Close below change the table's state; with the handler gone they cannot call
    // StateChange in a window being destroyed.
    m_source->OnStateChange = nullptr;
    // After an accepted closeEvent the table is closed already and this block is skipped. It
    // serves a window that is deleted without being closed, for instance together with its parent.
    if (m_users->Active()) {
        m_users->Cancel(); // a window that was not closed stores nothing
        m_users->Close();
    }
}

TDataSet *TfrmJiXiangPeiZhi::Users() const
{
    return m_users.get();
}

void TfrmJiXiangPeiZhi::SetCmdFormat(const TPhoneCmdFormat &format, std::vector<std::pair<int, QString>> rights,
                                     const QString &machine)
{
    // The users of the format are brought up to date together: m_cmd for the button and for new
    // TPhoneUser objects, m_formatOf for the table, then the columns and the button. Changing
    // m_cmd alone would leave them disagreeing.
    m_cmd = format;
    m_rights = std::move(rights);
    m_machine = machine;
    m_formatOf.SetCmdFormat(format);
    SetupColumns();
    StateChange();
}

void TfrmJiXiangPeiZhi::SetupColumns()
{
    auto show = [this](const char *name, bool visible) {
        if (TColumnEh *c = DBGridJxUsers->FieldColumns(QLatin1String(name)))
            c->SetVisible(visible);
    };
    show("CallRight", m_cmd.HasCmd(hcCallRight));
    // This column follows the same command as CallRight, so the two appear and vanish together.
    show("strKTState", m_cmd.HasCmd(hcCallRight));
    show("WakeTime", m_cmd.HasCmd(hcWakeCall));
    show("BLockPhone", m_cmd.HasCmd(hcLockPhone));
    show("BFreeDisturb", m_cmd.HasCmd(hcFreeDisturb));
}

void TfrmJiXiangPeiZhi::StateChange()
{
    TADOTable *t = m_users.get();
    // While a row is being edited the panel keeps its number, so a new row counts only once the
    // edit has ended.
    if (!DataSetEditing(t) && t->Active())
        ui->StatusPanel1->setText(QString::number(t->RecordCount()));
    // The extension services follow the exchange's commands, not the rows.
    ui->sbtnPhoneService->setEnabled(m_cmd.CmdAvailable != 0);
}

void TfrmJiXiangPeiZhi::NewClick()
{
    AppendGridRow(DBGridJxUsers); // a row being typed is stored first
}

bool TfrmJiXiangPeiZhi::ApplyClick()
{
    // Nothing being edited counts as success. Otherwise UpdateRecord first brings text still
    // standing in the cell editor into the row, since Post stores only what the row holds. A
    // refusal is told to the operator and gives false, which closeEvent uses to keep the window
    // open.
    TADOTable *t = m_users.get();
    if (!DataSetEditing(t))
        return true;
    return RunTelling(this, [t] {
        t->UpdateRecord();
        t->Post();
    });
}

void TfrmJiXiangPeiZhi::CancelClick()
{
    TADOTable *t = m_users.get();
    if (DataSetEditing(t))
        t->Cancel();
}

bool TfrmJiXiangPeiZhi::DeleteClick()
{
    if (DBGridJxUsers->ShownSelectedRows().Count() == 0) {
        QvTell(QStringLiteral("请选择要删除的记录，Ctrl键+鼠标左键可选多项。"));
        return false;
    }
    if (!QvAsk(QStringLiteral("确认删除所选记录吗?")))
        return false;
    // The numbers are collected while the rows still exist, because SelectedPhones reads them from
    // the table through the selection's bookmarks.
    const QStringList phones = SelectedPhones();
    const bool deleted = RunGuarded([&] { DeletePhoneUsers(phones); });
    // Done after a failed deletion too: the selection must not keep bookmarks of rows that are
    // gone, and the grid should show what is really stored.
    DBGridJxUsers->SelectedRows().Clear();
    RefreshDataSet(m_users.get());
    StateChange();
    return deleted;
}

// Loads the current row into a TPhoneUser, lets change alter it, and writes the whole user back in
// one Post. The row is put into edit only when it is not there yet, so a new row being typed stays
// the same row. A refusal is told, and nothing is cancelled here.
void TfrmJiXiangPeiZhi::WriteCurrent(const std::function<void(TPhoneUser &)> &change)
{
    TADOTable *t = m_users.get();
    TPhoneUser user;
    user.SetCmdFormat(m_cmd);
    user.LoadFromDataSet(t);
    change(user);
    if (!DataSetEditing(t))
        t->Edit();
    RunTelling(this, [&] {
        user.SaveToDataSet(t);
        t->Post();
    });
}

void TfrmJiXiangPeiZhi::DoubleClick()
{
    TADOTable *t = m_users.get();
    if (!t->Active() || (t->IsEmpty() && !DataSetEditing(t))) // the first phone user, being typed, is a row
        return;
    TField *f = DBGridJxUsers->SelectedField();
    if (Is(f, "Dept")) {
        QString dept = t->FieldByName(QStringLiteral("Dept"))->AsString().trimmed();
        // Both sides are compared trimmed, so choosing the same department again returns before
        // Edit and stores nothing.
        const QString old = dept;
        if (!PickDept || !PickDept(dept) || dept.trimmed().isEmpty() || dept.trimmed() == old)
            return; // an empty choice leaves the department
        // The department goes into the row, which is then stored; a row that is refused (a new one without
        // its number yet) keeps it, the refusal at its cell.
        if (!DataSetEditing(t))
            t->Edit();
        t->FieldByName(QStringLiteral("Dept"))->SetAsString(dept.trimmed());
        RunTelling(this, [t] { t->Post(); });
    } else if (Is(f, "jfStyle")) {
        // The picker works on a copy. WriteCurrent loads the row afresh and takes over jfStyle
        // alone, so anything else altered in the copy is not stored.
        TPhoneUser user;
        user.SetCmdFormat(m_cmd);
        user.LoadFromDataSet(t);
        if (PickJfStyle && PickJfStyle(user))
            WriteCurrent([&](TPhoneUser &u) { u.jfStyle = user.jfStyle; });
    } else {
        // PhoneServiceClick works on the selected rows, not on the current one, so the current row
        // has to be among them first.
        if (!DBGridJxUsers->SelectedRows().CurrentRowSelected())
            DBGridJxUsers->SelectedRows().SetCurrentRowSelected(true);
        PhoneServiceClick();
    }
}

// An event filter sees the key before the grid does, and returning true keeps it from the grid.
// Only printable text opens the picker: "a" does, while arrow keys (no text) and Enter (a control
// character) go on to the grid as usual.
bool TfrmJiXiangPeiZhi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBGridJxUsers && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        TField *f = DBGridJxUsers->SelectedField();
        if ((Is(f, "Dept") || Is(f, "jfStyle")) && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            DoubleClick(); // departments and billing methods are picked, never typed
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TfrmJiXiangPeiZhi::PhoneServiceClick()
{
    TADOTable *t = m_users.get();
    // The double click comes here without passing through the button, so the button's enabled
    // state is checked as well.
    if (!ui->sbtnPhoneService->isEnabled() || !t->Active() || t->IsEmpty())
        return false;
    if (m_cmd.CmdAvailable == 0) {
        QvTell(QStringLiteral("%1的话单格式中没有设置分机服务(交换机指令)选项。").arg(m_machine), TqvMsgIcon::Warning);
        return false;
    }
    if (DBGridJxUsers->ShownSelectedRows().Count() == 0) {
        QvTell(QStringLiteral("请选择要设置的记录，Ctrl键+鼠标左键可选多项。"));
        return false;
    }
    // The current row supplies the dialog's starting values; what the operator confirms is then
    // used for all selected phones.
    TPhoneUser chosen;
    chosen.SetCmdFormat(m_cmd);
    chosen.LoadFromDataSet(t);
    if (!EditServices || !EditServices(chosen))
        return false;
    // The rows are written in one transaction; the commands are queued once every row is stored.
    std::vector<TPhoneUser> users;
    // Called only after chosen was loaded, because SelectedPhones moves the table away from the
    // current row.
    const QStringList phones = SelectedPhones();
    const bool stored = RunTelling([&] {
        TqvWaitCursor wait;
        users = SetPhoneServices(phones, chosen);
    });
    RefreshDataSet(t); // the rows as they are now
    if (!stored)
        return false;
    // The rows are stored by now, so a refused command undoes nothing: the refusals are shown in
    // one message and the method still returns true.
    const QString failed = SendServiceCmds(users);
    if (!failed.isEmpty())
        QvTell(failed.trimmed(), TqvMsgIcon::Warning);
    else
        QvTell(QStringLiteral("分机服务设置完毕。"));
    return true;
}

// Moves the table to each selected row in turn and leaves it on the last one, so whatever is
// needed from the current row must be read before the call. Without a selection the list is empty
// and the table does not move.
QStringList TfrmJiXiangPeiZhi::SelectedPhones()
{
    QStringList phones;
    TBookmarkListEh &rows = DBGridJxUsers->ShownSelectedRows();
    for (int i = 0; i < rows.Count(); ++i) {
        m_users->GotoBookmark(rows.Items(i));
        phones << m_users->FieldByName(QStringLiteral("PhoneNum"))->AsString();
    }
    return phones;
}

QString TfrmJiXiangPeiZhi::SendServiceCmds(const std::vector<TPhoneUser> &users)
{
    TqvWaitCursor wait;
    QString failed;
    // Each user has a try of its own: if the second of three is refused, the third is still sent.
    // Each message ends in a line feed, and the caller trims the last one.
    for (const TPhoneUser &u : users) {
        try {
            u.SendServiceCmds();
        } catch (const Exception &e) {
            failed += e.Message() + QLatin1Char('\n'); // one notice for every phone refused
        }
    }
    return failed;
}

void TfrmJiXiangPeiZhi::YueTongJiManageClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NYueTongJiManage"), QStringLiteral("月统计管理")))
        return;
    // The other window is opened by its menu command, so this form does not depend on its class.
    SubsystemLinks().RunMenuCommand(QStringLiteral("NYueTongJiManage"), window());
}

void TfrmJiXiangPeiZhi::BuildBatchSetMenu()
{
    // Filled anew at each opening, so the entries of the last time have to go first. With the
    // table closed the menu stays empty.
    m_menu->clear();
    if (!m_users->Active())
        return;
    m_menu->addSection(QStringLiteral("批量设置↓"));
    for (const auto &c : DBGridJxUsers->Columns()) {
        TField *field = c->Field();
        if (!field || !(Is(field, "Dept") || Is(field, "YueZuJin") || Is(field, "YueBuZhu")))
            continue;
        QAction *a = m_menu->addAction(field->DisplayLabel());
        connect(a, &QAction::triggered, this, [this, field] {
            // The current row joins the selection because it is the source of the copy: the chosen
            // department is written into it first, and CopyFieldToSelectedRows takes it from there
            // to the selected rows. A cancelled or blank choice changes no department.
            DBGridJxUsers->SelectedRows().SetCurrentRowSelected(true);
            QString value = field->AsString().trimmed();
            if (Is(field, "Dept") && PickDept && PickDept(value) && !value.trimmed().isEmpty()) {
                TDataSet *ds = field->DataSet();
                if (!DataSetEditing(ds))
                    ds->Edit();
                field->SetAsString(value.trimmed());
                CopyFieldToSelectedRows(DBGridJxUsers, field);
            }
        });
    }
    m_menu->addSection(QStringLiteral("功能菜单↓"));
    AddBarCopies(*m_menuMgr, m_menu,
                 {ui->sbtnRefresh, ui->sbtnPrintPreview, ui->sbtnYueTongJiManage, ui->sbtnNew, ui->sbtnDelete,
                  ui->sbtnCancel, ui->sbtnApply, ui->sbtnPhoneService, ui->sbtnSelectAll, ui->sbtnClose});
}

void TfrmJiXiangPeiZhi::closeEvent(QCloseEvent *event)
{
    TADOTable *t = m_users.get();
    // A row still being typed is stored on closing, in contrast to the destructor, which cancels
    // it.
    if (DataSetEditing(t) && !ApplyClick()) {
        event->ignore(); // the refused row stays for correction
        return;
    }
    DBGridJxUsers->SetDataSource(nullptr);
    t->Close();
    m_source->OnStateChange = nullptr;
    // Runs at each accepted closing, whether or not a row was changed; a window destroyed without
    // being closed does not come here.
    SubsystemLinks().ReloadJfSettings();
    event->accept();
}

void ShowJiXiangPeiZhi(QWidget *mainWindow)
{
    // The pointer is not kept: WA_DeleteOnClose, set in the constructor, deletes the form when it
    // is closed.
    auto *form = new TfrmJiXiangPeiZhi(mainWindow, true);
    form->show();
}
