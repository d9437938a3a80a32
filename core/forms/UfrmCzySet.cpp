/*
 * Shows the operators in a grid and edits the current one in boxes beside it. Grid and boxes share
 * dmConnect's tbuser: its AfterScroll calls ShowCurrentOperator, so moving in the grid refills the
 * boxes. The widget takes over that table and its handler while it exists and gives the handler
 * back when destroyed. Adding and changing go through one path that collects the boxes, checks
 * them, saves, and then reads the table again. The group box is filled separately, so
 * RefreshGroups has to be called whenever the groups change.
 */
#include "core/forms/UfrmCzySet.h"

#include "core/UCoreSchema.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvOperatorMgr.h"
#include "core/Uqvappbase.h"
#include "core/Uqvapprunopt.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UfrmSelectDept.h"
#include "core/forms/ui_UfrmCzySet.h"
#include "ui/UDBCtrls.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvcombobox.h"

#include <QDir>
#include <QKeyEvent>
#include <algorithm>

namespace {
constexpr TqvColumnSpec kOperatorColumns[] = {{"strName", "操作员", 100},
                                              {"Dept", "部门", 100},
                                              {"OperatorId", "工号", 70},
                                              {"UserGroup", "分组权限", 100},
                                              {"isAdmin", "系统管理员", 80}};
} // namespace

TfrmCzySet::TfrmCzySet(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TfrmCzySet>())
{
    ui->setupUi(this);
    EditOperatorName = ui->EditOperatorName;
    EditOperatorId = ui->EditOperatorId;
    EditKouLing = ui->EditKouLing;
    EditReKouLing = ui->EditReKouLing;
    EditDept = ui->EditDept;
    ComboBoxUserGroup = ui->ComboBoxUserGroup;
    btnSelDept = ui->btnSelDept;
    CheckBoxAdmin = ui->CheckBoxAdmin;
    btnAdd = ui->btnAdd;
    btnModify = ui->btnModify;
    btnDelete = ui->btnDelete;
    btnHelp = ui->btnHelp;
    btnClose = ui->btnClose;
    // Name and number are typed without an input method, so keystrokes arrive as plain characters.
    EditOperatorName->setAttribute(Qt::WA_InputMethodEnabled, false);
    EditOperatorId->setAttribute(Qt::WA_InputMethodEnabled, false);
    const QString operators = QLatin1String(coreschema::kOperators);
    // The name is noted in every record the operator writes: it takes what those records keep.
    const int nameLength =
        LimitToColumn(EditOperatorName, operators, QStringLiteral("strName"), QStringLiteral("操作员"));
    // The smaller limit wins: a column of 50 with a kOperatorNameLength of 20 would give 20. When
    // no column length comes back (0 or less), the constant alone applies.
    LimitTypedText(EditOperatorName, nameLength > 0 ? std::min(nameLength, kOperatorNameLength) : kOperatorNameLength);
    LimitToColumn(EditOperatorId, operators, QStringLiteral("OperatorId"), QStringLiteral("工号"));
    ComboBoxUserGroup->setEditable(false);
    qvcombo::KeepLaidOutWidth(ComboBoxUserGroup); // a long group name never widens the rights window

    DBGridEhUsers = new TDBGridEh(this);
    DBGridEhUsers->setObjectName(QStringLiteral("DBGridEhUsers"));
    DBGridEhUsers->SetReadOnly(true);
    DBGridEhUsers->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEhUsers->setMinimumSize(500, 300);
    ui->gridLayout->addWidget(DBGridEhUsers);

    // dept carries the present name in and the chosen one out; it is left alone when the pick is
    // cancelled. The pick opens just below the department box.
    PickDept = [this](QString &dept) {
        TBuMenOpt opt;
        opt.BuMenName = dept;
        if (!SelectDept(this, opt, EditDept->mapToGlobal(QPoint(0, EditDept->height()))))
            return false;
        dept = opt.BuMenName;
        return true;
    };

    // The table is shared, so it is closed and its filter removed first, to list every operator.
    // The former AfterScroll is kept for the destructor and is not called while this one is set.
    TADOTable *users = dmConnect->tbuser.get();
    users->Close();
    users->SetFilter(QString());
    users->SetFiltered(false);
    m_previousAfterScroll = users->AfterScroll;
    users->AfterScroll = [this](TDataSet *ds) { ShowCurrentOperator(ds); };
    users->Open();
    DBGridEhUsers->SetDataSource(dmConnect->dsuser.get());
    AddGridColumns(DBGridEhUsers, kOperatorColumns);
    // Comes after Open: it fills the group box and then shows the current record, whose group can
    // only be selected once the list is there.
    RefreshGroups();

    BindButtons(this, {
                          {"btnAdd", "", "", [this](QWidget *) { SaveClick(true); }},
                          {"btnModify", "", "", [this](QWidget *) { SaveClick(false); }},
                          {"btnDelete", "", "", [this](QWidget *) { btnDeleteClick(); }},
                          {"btnHelp", "", "", [this](QWidget *) { ShowHelp(); }},
                          {"btnSelDept", "", "", [this](QWidget *) { SelectDeptClick(); }},
                          {"btnClose", "", "", [this](QWidget *) { window()->close(); }},
                      });
    EditDept->installEventFilter(this);
}

TfrmCzySet::~TfrmCzySet()
{
    // The data module may already be gone at shutdown. Otherwise the grid is detached before the
    // table closes, and the old handler is put back, because ours captured this and would be
    // called on a destroyed widget.
    if (dmConnect) {
        DBGridEhUsers->SetDataSource(nullptr);
        dmConnect->tbuser->Close();
        dmConnect->tbuser->AfterScroll = m_previousAfterScroll;
    }
}

// Makes the department box pick-only: a double-click or a key opens the pick and the event is
// swallowed. Tab and Backtab pass through so that the keyboard can still leave the box.
bool TfrmCzySet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == EditDept && (event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::KeyPress)) {
        if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
                return false;
        }
        SelectDeptClick(); // typing opens the pick instead
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Clearing the box loses its selection, so the current operator is shown again to restore it. That
// also replaces anything typed in the other boxes and not yet saved.
void TfrmCzySet::RefreshGroups()
{
    QStringList groups;
    FillUserGroupNames(groups);
    ComboBoxUserGroup->clear();
    ComboBoxUserGroup->addItems(groups);
    ShowCurrentOperator(dmConnect->tbuser.get());
}

// Without a current record the boxes take the values of a fresh TLoginUser.
void TfrmCzySet::ShowCurrentOperator(TDataSet *dataSet)
{
    TLoginUser user;
    if (dataSet && dataSet->Active() && !IsDataSetEmpty(dataSet))
        user.AssignUserFromDataSet(dataSet);
    EditOperatorName->setText(user.strName);
    EditDept->setText(user.Dept);
    EditOperatorId->setText(user.OperatorId);
    CheckBoxAdmin->setChecked(user.isAdmin);
    // findText gives -1 for a group that is not listed, which leaves the box with nothing
    // selected.
    ComboBoxUserGroup->setCurrentIndex(ComboBoxUserGroup->findText(user.UserGroup, Qt::MatchExactly));
    // The password boxes are emptied for each record, so what was typed for one operator is not
    // carried over to the next.
    EditKouLing->clear();
    EditReKouLing->clear();
}

void TfrmCzySet::SelectDeptClick()
{
    QString dept = EditDept->text();
    // Only a confirmed pick with a name that is not blank replaces the text.
    if (PickDept && PickDept(dept) && !dept.trimmed().isEmpty())
        EditDept->setText(dept.trimmed());
}

// Serves both the add and the change button; they differ in oldName, which stays empty when
// adding.
void TfrmCzySet::SaveClick(bool adding)
{
    TqvOperatorInput in;
    in.Name = EditOperatorName->text();
    in.Dept = EditDept->text();
    in.OperatorId = EditOperatorId->text();
    in.UserGroup = ComboBoxUserGroup->currentIndex() >= 0 ? ComboBoxUserGroup->currentText() : QString();
    in.IsAdmin = CheckBoxAdmin->isChecked();
    in.Password = EditKouLing->text();
    in.RePassword = EditReKouLing->text();
    if (const TqvRefusal refusal = CheckOperatorInput(in); refusal.IsRefused()) {
        // The department is picked with its button, not typed: its box does not take the focus.
        const bool pickedOnly = refusal.Control == QLatin1String("EditDept");
        return ShowRefusal(this, refusal, pickedOnly ? TqvBalloonFocus::Keep : TqvBalloonFocus::Focus);
    }
    TADOTable *users = dmConnect->tbuser.get();
    if (!users->Active())
        return;
    QString oldName;
    if (!adding) {
        if (IsDataSetEmpty(users))
            return;
        // Taken from the record, not from the box, so that the operator is found under the stored
        // name even when the box holds a new one.
        oldName = users->FieldByName(QStringLiteral("strName"))->AsString().trimmed();
    }
    // On failure the boxes keep what was typed, so it can be corrected and saved again.
    if (!RunTelling([&] { SaveOperator(in, oldName); }, TqvMsgIcon::Information))
        return;
    if (!adding)
        QvTell(QStringLiteral("修改完毕."));
    // After the table is read again the current record may be another one, so the saved operator
    // is looked up by the trimmed name and shown explicitly.
    RefreshDataSet(users);
    users->Locate(QStringLiteral("strName"), in.Name.trimmed());
    ShowCurrentOperator(users);
}

void TfrmCzySet::btnDeleteClick()
{
    TADOTable *users = dmConnect->tbuser.get();
    if (!users->Active() || IsDataSetEmpty(users))
        return;
    // The name comes from the current record: text typed in the name box does not change who is
    // deleted.
    const QString name = users->FieldByName(QStringLiteral("strName"))->AsString().trimmed();
    if (!QvAsk(QStringLiteral("确认删除操作员：%1 吗？").arg(name)))
        return;
    DeleteOperator(name);
    RefreshDataSet(users);
    ShowCurrentOperator(users);
}

// With both options on, the guest room help wins; with neither, or without g_App, nothing opens.
void TfrmCzySet::ShowHelp()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    if (g_App && g_App->HasRunOpt(roGuestRoom))
        ShowHelpTopic(dir.filePath(QStringLiteral("tolq.chm::/tolq.htm#UserGroupRight")));
    else if (g_App && g_App->HasRunOpt(roCallBilling))
        ShowHelpTopic(dir.filePath(QStringLiteral("ruvo.chm::/ruvo.htm#UserGroupRight")));
}
