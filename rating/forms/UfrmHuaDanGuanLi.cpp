/*
 * Lists stored calls by one phone-user field and a period, and deletes the marked ones after a
 * confirmation, a login and a rights check. Changing a condition closes the list, so the open rows
 * match the boxes and the conditions saved in m_listed. Query saves those conditions together with
 * the ids of the rows; Delete depends on both when the whole list is marked, and otherwise
 * collects the marked records one by one. The m_filling flag keeps the program's own changes to
 * the boxes from acting as the user's.
 */
#include "rating/forms/UfrmHuaDanGuanLi.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "core/forms/Ufrmlogin.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UField.h"
#include "rating/UHdTongJi.h"
#include "rating/UHuaDanStore.h"
#include "rating/UPhoneUser.h"
#include "rating/forms/URatingGrids.h"
#include "rating/forms/UStatWindowParts.h"
#include "rating/forms/ui_UfrmHuaDanGuanLi.h"
#include "ui/UDBGridEh.h"
#include "ui/Uqvdatetimefunc.h"
#include "ui/Uqvmdichildmgr.h"

#include <QPointer>

namespace {
QPointer<TfrmHuaDanGuanLi> frmHuaDanGuanLi; // the newest

// One choice of the field box: the column name, its caption, and the entry that stands for all
// values.
struct TListField {
    const char *field;
    const char *caption;
    const char *all;
};
// The field box is filled in this order and its index is used directly on this array, so items
// must not be sorted or inserted in the box alone.
constexpr TListField kListFields[] = {{"PhoneNum", "主叫号码", "所有电话"}, {"UserName", "用户名称", "所有用户"}};

// The columns of the call list (their titles, footers and sort marker: SetupHuaDanGrid).
constexpr TqvColumnSpec kListedCallColumns[] = {{"PhoneNum"},      {"Account"},  {"UserName"},    {"Dept"},
                                                {"AgreeNum"},      {"Trk"},      {"callNum"},     {"callPlace"},
                                                {"startDateTime"}, {"Duration"}, {"coefficient"}, {"callMoney"}};
} // namespace

TfrmHuaDanGuanLi::TfrmHuaDanGuanLi(QWidget *owner, bool asMdiChild)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmHuaDanGuanLi>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("话单管理"));
    // Kept as a replaceable callable; Delete refuses when it is empty or returns false.
    Login = [] { return ShowLoginDialog(); };
    m_list = std::make_unique<TADOQuery>(dmConnect->ADOConnection.get());
    m_dsList = std::make_unique<TDataSource>(m_list.get());
    DBGridEh1 = new TDBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMinimumHeight(240);
    ui->gridLayout->addWidget(DBGridEh1);
    DBGridEh1->SetDataSource(m_dsList.get());
    AddGridColumns(DBGridEh1, kListedCallColumns);
    SetupHuaDanGrid(DBGridEh1, 1);
    // Closing the list also blanks the money totals, so no sum stays under an empty grid. The
    // guarded pointer makes the handler harmless once the grid has gone.
    m_list->AfterClose = [grid = QPointer<TDBGridEh>(DBGridEh1)](TDataSet *) {
        if (grid)
            BlankMoneyTotals(grid);
    };
    DBGridEh1->SetOptions(DBGridEh1->Options() | dgMultiSelect | dgIndicator);
    DBGridEh1->SetReadOnly(true);

    m_filling = true;
    // The period starts as the server's current day, from 00:00:00 to 23:59:59, so a wrong clock
    // on the workstation does not shift it.
    const QDate today = dmConnect->GetServerTime().date();
    ui->DateTimePickerFrom->setDateTime(QDateTime(today, QTime(0, 0)));
    ui->DateTimePickerTo->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    for (const TListField &f : kListFields)
        ui->ComboBoxField->addItem(QString::fromUtf8(f.caption));
    ui->ComboBoxField->setCurrentIndex(0);
    m_filling = false;
    // Called by hand because the box's signal is connected further down; without it the value box
    // would start empty.
    FieldChange();

    auto closes = [this] {
        if (!m_filling)
            CloseList();
    };
    connect(ui->ComboBoxField, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            FieldChange();
    });
    connect(ui->ComboBoxValue, &QComboBox::currentTextChanged, this, closes);
    for (QDateTimeEdit *p : {ui->DateTimePickerFrom, ui->DateTimePickerTo})
        connect(p, &QDateTimeEdit::dateTimeChanged, this, [p, closes] {
            ApplyPickerText(p);
            closes();
        });
    BindButtons(this, {{"tbnQuery", "", "", [this](QWidget *) { Query(); }},
                       {"tbnSelectAll", "", "", [this](QWidget *) { SelectAll(); }},
                       {"tbnDelete", "", "", [this](QWidget *) { Delete(); }},
                       {"tbnQuit", "", "", [this](QWidget *) { close(); }}});
    frmHuaDanGuanLi = this;
    if (asMdiChild)
        SetAsMDIChildForm(this);
    CreateTraceInfo(this);
}

// The grid is a Qt child and outlives the data source held as a member, so it has to let go of it
// first.
TfrmHuaDanGuanLi::~TfrmHuaDanGuanLi()
{
    DBGridEh1->SetDataSource(nullptr);
}

void TfrmHuaDanGuanLi::CloseList()
{
    m_list->Close();
    ui->StatusPanel1->clear();
}

// Puts the entry for all values at index 0, ahead of the distinct values of the field; Input
// relies on that position. For the second field the box begins with 所有用户.
void TfrmHuaDanGuanLi::FieldChange()
{
    CloseList();
    const int i = ui->ComboBoxField->currentIndex();
    QStringList values;
    if (i >= 0) {
        values << QString::fromUtf8(kListFields[i].all);
        FillDistinctPhoneUserValues(QLatin1String(kListFields[i].field), values);
    }
    // Clearing and refilling the box changes its text, and the flag stops those signals from
    // closing the list again for each step.
    m_filling = true;
    ui->ComboBoxValue->clear();
    ui->ComboBoxValue->addItems(values);
    ui->ComboBoxValue->setCurrentIndex(values.isEmpty() ? -1 : 0);
    m_filling = false;
}

THuaDanGuanLiInput TfrmHuaDanGuanLi::Input() const
{
    THuaDanGuanLiInput in;
    const int i = ui->ComboBoxField->currentIndex();
    if (i >= 0)
        in.Field = QLatin1String(kListFields[i].field);
    in.Value = ui->ComboBoxValue->currentText().trimmed();
    // The index alone is not enough, since an editable box can keep index 0 while other text is
    // typed. With 801 typed over the first entry, AllValues is false and Value is 801.
    in.AllValues =
        ui->ComboBoxValue->currentIndex() == 0 && ui->ComboBoxValue->currentText() == ui->ComboBoxValue->itemText(0);
    in.From = ui->DateTimePickerFrom->dateTime();
    in.To = ui->DateTimePickerTo->dateTime();
    return in;
}

// Returns false when the field or value is missing, leaving the shown list untouched. The
// condition panel is disabled during the run and enabled again on each way out.
bool TfrmHuaDanGuanLi::Query()
{
    const THuaDanGuanLiInput in = Input();
    if (in.Field.isEmpty()) {
        QvTell(QStringLiteral("请选择字段."));
        return false;
    }
    if (in.Value.isEmpty()) {
        QvTell(QStringLiteral("请选择比较值."));
        return false;
    }
    TqvWaitCursor wait;
    ui->PanelCondition->setEnabled(false);
    TqvAtExit enable([this] { ui->PanelCondition->setEnabled(true); });
    CloseList();
    TqvSqlParams p;
    const QString sql = HuaDanGuanLiListSql(in, p);
    m_list->SQL.SetText(sql);
    m_list->Parameters.AssignValues(*p.Params());
    m_list->Open();
    // Saved after Open has succeeded, so the conditions and ids describe the rows now shown.
    m_listed = in;
    m_listedIds = HuaDanListedIds(m_list.get());
    SetupHuaDanColumns(m_list.get());
    // Both columns stay in the result although hidden, because Delete reads them to name a record.
    for (const char *hidden : {"id", "hdType"})
        if (TField *f = m_list->FindField(QLatin1String(hidden)))
            f->SetVisible(false);
    // The total comes from the same statement and parameters as the list, so it covers the same
    // calls.
    ShowCallMoneyTotal(DBGridEh1, ShownCallMoneyTotal(sql, &p));
    ui->StatusPanel1->setText(QString::number(m_list->RecordCount()));
    return true;
}

// Marks the full list, which makes the marked count equal the record count and sends Delete down
// its whole-list branch.
void TfrmHuaDanGuanLi::SelectAll()
{
    if (!m_list->Active() || m_list->IsEmpty())
        return;
    TqvWaitCursor wait;
    DBGridEh1->SelectedRows().SelectAll();
    m_list->First();
    DBGridEh1->setFocus();
}

// Returns the number deleted, or 0 when nothing was chosen or a step was refused. The closing
// Query reads the boxes again instead of m_listed; they agree because a changed condition would
// have closed the list.
int TfrmHuaDanGuanLi::Delete()
{
    if (!m_list->Active() || m_list->IsEmpty())
        return 0;
    TBookmarkListEh &selected = DBGridEh1->ShownSelectedRows(); // a plain click chooses the row it marks
    if (selected.Count() == 0) {
        QvTell(QStringLiteral("请选择要删除的话单，Ctrl+鼠标左键可选多项。"));
        return 0;
    }
    if (!QvAsk(QStringLiteral("请谨慎考虑，是否要删除所选择的话单？"), TqvMsgButtons::OkCancel, TqvMsgIcon::Question,
               QStringLiteral("警告")))
        return 0;
    if (!Login || !Login())
        return 0;
    // Tested after the login, so it applies to the user g_LoginUser holds once the dialog has
    // ended.
    if (!g_LoginUser.CheckRight(QStringLiteral("NHuaDanGuanLi"), QStringLiteral("话单管理")))
        return 0;
    int deleted = 0;
    {
        TqvWaitCursor wait;
        // With 200 calls listed and 200 marked, the saved conditions and ids are handed over
        // together; with 3 marked, three pairs of hdType and id are collected.
        if (selected.Count() == m_list->RecordCount()) {
            deleted = DeleteListedHuaDan(m_listed, m_listedIds);
        } else {
            std::vector<std::pair<int, qint64>> records;
            for (int i = 0; i < selected.Count(); ++i) {
                // The fields are read from the current row, so the cursor has to move to each
                // bookmark first.
                m_list->GotoBookmark(selected.Items(i));
                records.emplace_back(m_list->FieldByName(QStringLiteral("hdType"))->AsInteger(),
                                     m_list->FieldByName(QStringLiteral("id"))->AsLargeInt());
            }
            deleted = DeleteHuaDanRecords(records);
        }
    }
    // The list again, with the conditions it was made with.
    Query();
    return deleted;
}

void ShowHuaDanGuanLi(QWidget *mainWindow)
{
    auto *form = new TfrmHuaDanGuanLi(mainWindow, true);
    form->show();
}
