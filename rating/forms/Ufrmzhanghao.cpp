/*
 * Builds the modal grid window over the phone-account table and wires its buttons to that table.
 * Adding, applying and cancelling act on the open table, while deletion gathers ids from the
 * grid's marks, hands them to DeletePhoneAccounts and reopens the table to show the result. A
 * state callback on the data source keeps the row count on the status line. Closing the dialog
 * goes through done(), which closes the table before it asks for the settings to be reloaded.
 */
#include "rating/forms/Ufrmzhanghao.h"

#include "core/UqvSubsystemLinks.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/UFenZu.h"
#include "rating/URatingDataSets.h"
#include "ui/UDBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr TqvColumnSpec kZhangHaoColumns[] = {{"Account", "帐号", 160}, {"AccountUser", "帐号用户", 200}};
}

Tfrmzhanghao::Tfrmzhanghao(QWidget *owner)
    : QDialog(owner, Qt::Tool), m_accounts(NewPhoneAccountTable()),
      m_source(std::make_unique<TDataSource>(m_accounts.get()))
{
    setObjectName(QStringLiteral("frmzhanghao"));
    setWindowTitle(QStringLiteral("设置电话帐号"));
    setSizeGripEnabled(true);
    TADOTable *t = m_accounts.get();
    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // Multi-select is what fills SelectedRows(), from which DeleteSelected takes its rows.
    DBGrid1->SetOptions(DBGrid1->Options() | dgMultiSelect);
    DBGrid1->SetDataSource(m_source.get());
    AddGridColumns(DBGrid1, kZhangHaoColumns);
    auto *buttons = new QHBoxLayout;
    for (const char *b : {"btnAdd", "btnApply", "btnCancel", "btnDelete", "btnClose"}) {
        auto *p = new QPushButton(this);
        // BindButtons and the findChild calls below go by these object names, so a name changed
        // here must be changed there too.
        p->setObjectName(QLatin1String(b));
        buttons->addWidget(p);
    }
    auto *status = new QHBoxLayout;
    status->addWidget(new QLabel(QStringLiteral("帐号数:"), this));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    status->addWidget(StatusPanel1);
    status->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    layout->addLayout(status);
    BindButtons(this, {{"btnAdd", "增加", "", [this](QWidget *) { AppendGridRow(DBGrid1); }},
                       {"btnApply", "应用", "", [t](QWidget *) { t->Post(); }},
                       {"btnCancel", "取消", "", [t](QWidget *) { t->Cancel(); }},
                       {"btnDelete", "删除", "", [this](QWidget *) { DeleteSelected(); }},
                       {"btnClose", "关闭", "", [this](QWidget *) { reject(); }}});
    // Set before Open so that the callback is in place when the table first changes state. It
    // captures this, which is why the destructor clears it.
    m_source->OnStateChange = [this](TDataSource *) { StateChange(); };
    t->Open();
    KeepGridButtons(this, t,
                    {.Add = findChild<QPushButton *>(QStringLiteral("btnAdd")),
                     .Delete = findChild<QPushButton *>(QStringLiteral("btnDelete")),
                     .Apply = findChild<QPushButton *>(QStringLiteral("btnApply")),
                     .Cancel = findChild<QPushButton *>(QStringLiteral("btnCancel"))});
    StateChange();
    resize(420, 460);
    CreateTraceInfo(this);
}

// The members die before the child widgets do: m_source is gone when the QDialog base finally
// deletes DBGrid1. The grid is therefore detached here, and the callback is cleared so that
// closing the table cannot call back into a dialog being destroyed.
Tfrmzhanghao::~Tfrmzhanghao()
{
    m_source->OnStateChange = nullptr;
    DBGrid1->SetDataSource(nullptr);
}

void Tfrmzhanghao::StateChange()
{
    TADOTable *t = m_accounts.get();
    // Outside browse state, such as while a row is being typed, the label keeps the last count.
    if (t->State() == dsBrowse)
        StatusPanel1->setText(QString::number(t->RecordCount()));
}

int Tfrmzhanghao::DeleteSelected()
{
    TADOTable *t = m_accounts.get();
    if (!t->Active() || t->IsEmpty())
        return 0;
    // The rows marked with Ctrl+click, else the row the clerk stands on.
    TBookmarkListEh &selected = DBGrid1->SelectedRows();
    // The ids are collected before anything is deleted, because reading a marked row means moving
    // the table's cursor to it. Three marks give three ids; no marks give the current row's id
    // alone.
    std::vector<qint64> ids;
    if (selected.Count() == 0)
        ids.push_back(t->FieldByName(QStringLiteral("id"))->AsLargeInt());
    for (int i = 0; i < selected.Count(); ++i) {
        t->GotoBookmark(selected.Items(i));
        ids.push_back(t->FieldByName(QStringLiteral("id"))->AsLargeInt());
    }
    if (!QvAsk(QStringLiteral("确认删除选择的账号吗?"), TqvMsgButtons::YesNo))
        return 0;
    const int deleted = DeletePhoneAccounts(ids);
    // The marks point into the row set that is about to be closed, so they go first.
    // DeletePhoneAccounts does not work through this table, which has to be reopened to lose the
    // deleted rows.
    selected.Clear();
    t->Close();
    t->Open();
    StateChange();
    return deleted;
}

void Tfrmzhanghao::done(int result)
{
    TADOTable *t = m_accounts.get();
    if (t->Active()) {
        // Leaving the current row ends an edit still open on it; closing straight away would drop
        // what was typed.
        t->First();
        t->Close();
    }
    SubsystemLinks().ReloadJfSettings();
    QDialog::done(result);
}

void ShowZhangHao(QWidget *mainWindow)
{
    Tfrmzhanghao dialog(mainWindow);
    dialog.exec();
}
