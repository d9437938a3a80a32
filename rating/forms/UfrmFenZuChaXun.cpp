/*
 * Edits groups of phones through three grids (groups, members of the current group, the whole
 * phone list) and runs charge statistics for the current group. Scrolling the group grid reloads
 * the members, and the editing steps reload what they changed, so the grids follow the database.
 * Query gathers the window's conditions into one option object, fills a work table from it and
 * opens a child window on the rows. That child keeps a reference to the option and reads the group
 * window's tables, so it must be destroyed before them.
 */
#include "rating/forms/UfrmFenZuChaXun.h"

#include "core/UTmpTableMgr.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UqvInputBox.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/UDHCXOption.h"
#include "rating/UFenZu.h"
#include "rating/UHdReportLinks.h"
#include "rating/UHdTongJi.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/Ufrmmianfeijuxiang.h"
#include "rating/forms/ui_UfrmFenZuChaXun.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPointer<TfrmFenZuChaXun> frmFenZuChaXun; // the newest
QPointer<TfrmFenZuTongJi> frmFenZuTongJi; // the newest result

// The form owns the grid as its Qt parent, so callers keep plain pointers. The grid is read-only
// with whole-row selection, because edits go through the buttons and not through cells.
TDBGridEh *ListGrid(QWidget *form, const char *name, TDataSource *source, QLayout *into)
{
    auto *grid = new TDBGridEh(form);
    grid->setObjectName(QLatin1String(name));
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() | dgRowSelect);
    grid->SetDataSource(source);
    into->addWidget(grid);
    return grid;
}
} // namespace

TfrmFenZuChaXun::TfrmFenZuChaXun(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmFenZuChaXun>()),
      m_durationCmps(std::make_unique<TqvStrItems<TqvCmpSymbol>>()), m_tables(std::make_unique<TTmpTableMgr>()),
      m_option(std::make_unique<TDHCXOption>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("自定义分组查询"));
    TADOConnection *conn = dmConnect->ADOConnection.get();
    m_groups = std::make_unique<TADOQuery>(conn);
    m_members = std::make_unique<TADOQuery>(conn);
    m_users = std::make_unique<TADOQuery>(conn);
    // The data sources are declared after the queries in the class, so they are destroyed first
    // and do not outlive the query they point to.
    m_dsGroups = std::make_unique<TDataSource>(m_groups.get());
    m_dsMembers = std::make_unique<TDataSource>(m_members.get());
    m_dsUsers = std::make_unique<TDataSource>(m_users.get());
    DBGridGroupName = ListGrid(this, "DBGridGroupName", m_dsGroups.get(), ui->groupGridLayout);
    DBGridGroupUser = ListGrid(this, "DBGridGroupUser", m_dsMembers.get(), ui->memberGridLayout);
    DBGridJxUser = ListGrid(this, "DBGridJxUser", m_dsUsers.get(), ui->userGridLayout);
    AddGridColumns(DBGridGroupName, std::array<TqvColumnSpec, 1>{{{"groupname", "分组名", 200}}});
    AddGridColumns(DBGridGroupUser, std::array<TqvColumnSpec, 2>{{{"PhoneNum", "分组用户|电话号码", 90},
                                                                  {"UserName", "分组用户|用户名称", 110}}});
    AddGridColumns(DBGridJxUser, std::array<TqvColumnSpec, 3>{{{"PhoneNum", "电话用户列表|电话号码", 90},
                                                               {"UserName", "电话用户列表|用户名称", 110},
                                                               {"Dept", "电话用户列表|部门名称", 100}}});

    // Set before the first open, so moving to another group refreshes the member grid from the
    // start. The handler captures this window, which is why the destructor clears it.
    m_groups->AfterScroll = [this](TDataSet *) { ShowMembers(); };
    ReopenGroups(QString());
    m_users->SQL.SetText(QStringLiteral(" select PhoneNum, UserName, Dept from JiXiangPeiZhi order by PhoneNum "));
    m_users->Open();

    InitStatPickers(this);
    FillDurationCmpSymbols(*m_durationCmps);
    m_durationCmps->AssignTo(ui->ComboBoxDurationCmp);
    ui->ComboBoxDurationCmp->setCurrentIndex(0);
    // Connected after InitStatPickers, so values set there do not switch the radio button through
    // these handlers. Afterwards, touching a date-time picker chooses the time period, and
    // touching a date picker chooses the date period.
    for (QDateTimeEdit *p : {ui->DateTimePickerFrom, ui->DateTimePickerTo})
        connect(p, &QDateTimeEdit::dateTimeChanged, this, [this, p] {
            ui->RadioButtonTime->setChecked(true);
            ApplyPickerText(p);
        });
    for (QDateEdit *p : {ui->DatePickerFrom, ui->DatePickerTo})
        connect(p, &QDateEdit::dateChanged, this, [this] { ui->RadioButtonDate->setChecked(true); });
    // Connected after the box is filled and set to its first entry; otherwise that filling would
    // tick the duration condition before the user asked for it.
    connect(ui->ComboBoxDurationCmp, &QComboBox::currentIndexChanged, this,
            [this] { ui->CheckBoxDuration->setChecked(true); });
    connect(ui->TimePickerDuration, &QTimeEdit::timeChanged, this, [this] { ui->CheckBoxDuration->setChecked(true); });
    connect(ui->btnJuXiang, &QToolButton::clicked, this,
            [this] { ShowFreeJuXiangDialog(this, ui->btnJuXiang->mapToGlobal(QPoint(0, ui->btnJuXiang->height()))); });
    // The list is ordered by PhoneNum, so with 1201, 1305 and 1310 the text 13 stops at 1305.
    // Empty text matches the first row at once, and text without a match returns to the first row.
    connect(ui->EditIndex, &QLineEdit::textChanged, this, [this](const QString &text) {
        // the first phone number that begins with the text, ignoring case
        for (m_users->First(); !m_users->Eof(); m_users->Next())
            if (m_users->FieldByName(QStringLiteral("PhoneNum"))->AsString().startsWith(text, Qt::CaseInsensitive))
                return;
        m_users->First();
    });
    DBGridJxUser->OnDblClick = [this](QObject *) { RunGuarded([this] { AddPhone(); }); };
    BindButtons(this, {{"sbtnAddGroup", "", "增加分组", [this](QWidget *) { AddGroup(); }},
                       {"sbtnDeleteGroup", "", "删除分组", [this](QWidget *) { DeleteGroup(); }},
                       {"sbtnDeleteUser", "", "删除分组用户", [this](QWidget *) { DeleteMember(); }},
                       {"sbtnClearGroup", "", "", [this](QWidget *) { ClearGroup(); }},
                       {"sbtnAddUser", "", "", [this](QWidget *) { AddPhone(); }},
                       {"sbtnAddAllUsers", "", "", [this](QWidget *) { AddAllPhones(); }},
                       {"btnQuery", "", "", [this](QWidget *) { Query(); }},
                       {"btnClose", "", "", [this](QWidget *) { close(); }}});
    frmFenZuChaXun = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

// The grids are Qt children and live until the QWidget base is destroyed, after the queries and
// data sources held as members, so they are detached here. The result windows are deleted by hand
// for the same reason: left to Qt, they would still refer to m_option and the work tables after
// both were gone. The tables are dropped last, when no result window reads them.
TfrmFenZuChaXun::~TfrmFenZuChaXun()
{
    m_groups->AfterScroll = nullptr;
    for (TDBGridEh *g : {DBGridGroupName, DBGridGroupUser, DBGridJxUser})
        g->SetDataSource(nullptr);
    for (TfrmFenZuTongJi *r : findChildren<TfrmFenZuTongJi *>())
        delete r; // the result windows show this window's work table
    DropWorkTablesQuietly(*m_tables);
}

// Returns an empty string when the list is closed or has no rows; callers use that as the sign
// that there is no group to work on.
QString TfrmFenZuChaXun::CurrentGroup() const
{
    if (!m_groups->Active() || m_groups->IsEmpty())
        return QString();
    return m_groups->FieldByName(QStringLiteral("groupname"))->AsString().trimmed();
}

// A non-empty name is looked up again after the reload, so a group just added becomes the current
// one; an empty name leaves the cursor where opening put it. The closing ShowMembers call
// refreshes the members without relying on a scroll event, which matters when the last group has
// gone.
void TfrmFenZuChaXun::ReopenGroups(const QString &current)
{
    m_groups->Close();
    m_groups->SQL.SetText(QStringLiteral(" select groupname from groupname order by groupname "));
    m_groups->Open();
    if (!current.isEmpty())
        m_groups->Locate(QStringLiteral("groupname"), current);
    ShowMembers();
}

// The group name is passed as a parameter, so quotes in it cannot break the statement. With no
// current group the query still opens, with an empty name, and the name label is cleared.
void TfrmFenZuChaXun::ShowMembers()
{
    const QString group = CurrentGroup();
    ui->DBTextGroupName->setText(group);
    m_members->Close();
    m_members->SQL.SetText(
        QStringLiteral(" select PhoneNum, UserName from groupuser where groupname = :groupname order by PhoneNum "));
    m_members->Parameters.ParamByName(QStringLiteral("groupname"))->SetValue(group);
    m_members->Open();
}

void TfrmFenZuChaXun::AddGroup()
{
    // The box stays open on an empty or taken name, the refusal at its field.
    QString name;
    int length = 0;
    // The size of the groupname column goes to the input box as its length; it stays 0 when the
    // cached table information has no such column.
    if (const TColumnInfo *column =
            dmConnect->ADOConnection->CachedTableInfo(QStringLiteral("groupname")).Find(QStringLiteral("groupname")))
        length = column->size;
    // AddFenZu runs as the box's check, so the group is already stored when InputText returns true
    // and just the grid is left to refresh. The typed name comes back in name and selects the new
    // row.
    if (!InputText(
            this, QStringLiteral("增加新组"), QString(), name, [](const QString &typed) { return AddFenZu(typed); },
            length))
        return;
    ReopenGroups(name);
}

// The name is read before the question and used for the deletion. The list is then reopened
// without a name, since the old one can no longer be found.
void TfrmFenZuChaXun::DeleteGroup()
{
    const QString group = CurrentGroup();
    if (group.isEmpty() || !QvAsk(QStringLiteral("确定删除该用户组吗？")))
        return;
    DeleteFenZu(group);
    ReopenGroups(QString());
}

// The emptiness test comes first because the phone number is read from the current member row.
void TfrmFenZuChaXun::DeleteMember()
{
    if (!m_members->Active() || m_members->IsEmpty())
        return;
    if (!QvAsk(QStringLiteral("确定删除该用户吗？"), TqvMsgButtons::OkCancel, TqvMsgIcon::Question,
               QStringLiteral("警告")))
        return;
    DeleteFenZuUser(CurrentGroup(), m_members->FieldByName(QStringLiteral("PhoneNum"))->AsString());
    ShowMembers();
}

void TfrmFenZuChaXun::ClearGroup()
{
    if (!m_members->Active() || m_members->IsEmpty() || !QvAsk(QStringLiteral("确定清空该组用户吗?")))
        return;
    ClearFenZu(CurrentGroup());
    ShowMembers();
}

// Takes the current row of the phone list; the button and a double click on that list both end
// here. A refusal from AddFenZuUser is shown and leaves the member grid as it was.
void TfrmFenZuChaXun::AddPhone()
{
    const QString group = CurrentGroup();
    if (group.isEmpty())
        return QvTell(QStringLiteral("请先增加分组!"));
    if (!m_users->Active() || m_users->IsEmpty())
        return;
    if (const TqvRefusal r = AddFenZuUser(group, m_users->FieldByName(QStringLiteral("PhoneNum"))->AsString());
        r.IsRefused())
        return QvTell(r.Text);
    ShowMembers();
}

void TfrmFenZuChaXun::AddAllPhones()
{
    const QString group = CurrentGroup();
    if (group.isEmpty())
        return QvTell(QStringLiteral("请先增加分组!"));
    if (!QvAsk(QStringLiteral("确定将所有用户加入该组吗?")))
        return;
    if (const TqvRefusal r = AddAllPhonesToFenZu(group); r.IsRefused())
        return QvTell(r.Text);
    ShowMembers();
}

// Fills the option, runs the statistics, then writes the condition text that the result window
// shows. Returns null when the duration condition is refused, before any counting starts.
TfrmFenZuTongJi *TfrmFenZuChaXun::Query()
{
    TDHCXOption &o = *m_option;
    ReadStatPeriod(this, o);
    o.strGroupName = CurrentGroup();
    // These switches are fixed for this window: five kinds of call counted, three left out. The
    // line of ticked kinds in the condition text below is a constant, so a change here has to be
    // made there too.
    o.bguoji = o.bguonei = o.bbendi = o.bip = o.bshihua = true;
    o.bNeiXian = o.bComing = o.bWake = false;
    o.bZhangHao = false;
    o.Account.clear();
    o.bJuXiangFilter = ui->CheckBoxJuXiang->isChecked();
    TStatDuration duration;
    if (!ReadStatDuration(*m_durationCmps, ui->CheckBoxDuration, ui->ComboBoxDurationCmp, ui->TimePickerDuration,
                          duration))
        return nullptr;
    SetStatConditions(o, duration);
    o.strOrderBy = QStringLiteral("PhoneNum");
    {
        // The block ends the wait cursor with the run, before the result window is built.
        TqvWaitCursor wait;
        RunFenZuTongJi(o, *m_tables);
    }
    // With group 销售, caption >= and one minute, the text begins 自定义分组名: 销售，并且通话时长 >= 00:01:00. The
    // duration part is left out when that condition is off.
    o.CxTiaoJian = QStringLiteral("自定义分组名: ") + o.strGroupName;
    if (duration.On)
        o.CxTiaoJian += QStringLiteral("，并且通话时长 %1 %2 ")
                            .arg(duration.Caption, duration.Time.toString(QStringLiteral("HH:mm:ss")));
    o.CxTiaoJian += QStringLiteral("\r\n\r\n话单包含：国际长途√ 国内长途√ 本地网电话√ IP电话√ 普通市话√");
    if (o.bJuXiangFilter)
        o.CxTiaoJian += QStringLiteral("\r\n\r\n过滤自定义免费局向(%1) ").arg(GetFreeJuXiangList());
    o.CxTiaoJian += QStringLiteral("\r\n\r\n起止时间：从") + o.time1.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                    QStringLiteral("  至  ") + o.time2.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Created with this window as parent, which is how the destructor finds it. It becomes an MDI
    // child when the group window itself has a parent.
    auto *result = new TfrmFenZuTongJi(this, o, parentWidget() != nullptr);
    frmFenZuTongJi = result;
    result->show();
    return result;
}

// --- the result window -------------------------------------------------------------------------------------

TfrmFenZuTongJi::TfrmFenZuTongJi(QWidget *owner, TDHCXOption &option, bool asMdiChild)
    : QWidget(owner, Qt::Window), m_option(option)
{
    setObjectName(QStringLiteral("frmFenZuTongJi"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("自定义分组名:") + option.strGroupName);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("电话索引："), this));
    auto *index = new QLineEdit(this);
    index->setObjectName(QStringLiteral("EditPhoneIndex"));
    index->setMaximumWidth(140);
    bar->addWidget(index);
    // BindButtons below finds the buttons by these object names and supplies their captions, so
    // both lists have to agree.
    for (const char *b : {"tbnSumList", "tbnHuaFeiList", "tbnQuit"}) {
        auto *p = new QPushButton(this);
        p->setObjectName(QLatin1String(b));
        bar->addWidget(p);
    }
    bar->addStretch();
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    AddStatGridColumns(DBGridEh1, false);
    SetupStatGrid(DBGridEh1, 3);
    m_result = std::make_unique<TStatResultGrid>(DBGridEh1, option, nullptr); // the group window's work tables
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(150);
    // The replacement works on a copy, because replace edits in place and the option's own text
    // has to keep its \r\n line ends.
    Memo1->setPlainText(QStringLiteral("查询条件:\n\n") +
                        QString(option.CxTiaoJian).replace(QStringLiteral("\r\n"), "\n"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(Memo1);
    BindButtons(this, {{"tbnSumList", "统计列表", "", [this](QWidget *) { Print(true); }},
                       {"tbnHuaFeiList", "话费列表", "", [this](QWidget *) { Print(false); }},
                       {"tbnQuit", "关闭", "", [this](QWidget *) { close(); }}});
    // A partial-key search, so 80 moves to a row whose number begins with 80. Empty text leaves
    // the current row alone.
    connect(index, &QLineEdit::textChanged, this, [this](const QString &text) {
        TADOQuery *t = m_result->Rows();
        if (t->Active() && !text.isEmpty())
            t->Locate(QStringLiteral("PhoneNum"), text, loPartialKey);
    });
    m_result->Open();
    if (asMdiChild)
        SetAsMDIChildForm(this);
}

// Defined here because the header only forward-declares TStatResultGrid, and unique_ptr needs the
// complete type to delete it.
TfrmFenZuTongJi::~TfrmFenZuTongJi() = default;

// Both print-outs use the same rows and option and differ just in the preview link, which is
// looked up at the time of the call.
bool TfrmFenZuTongJi::Print(bool sumList)
{
    const THdReportLinks &links = HdReportLinks();
    return PrintStatResult(this, *m_result, m_option, {}, {},
                           sumList ? links.PreviewHuaDanSumList : links.PreviewHuaFeiList);
}

// Nobody has to keep the pointer: the window deletes itself on close.
void ShowFenZuChaXun(QWidget *mainWindow)
{
    auto *form = new TfrmFenZuChaXun(mainWindow, true);
    form->show();
}
