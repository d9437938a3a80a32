/*
 * Searches the checked-out stays by one column, one comparison and one value or date range, and
 * lists the hits in a read-only grid. The current row of the borrowed data set m_guests supplies
 * the first criterion. Choosing a column rebuilds the comparisons and inputs, and a new column,
 * comparison or typed value closes the old result. From a found stay the user can open a preview,
 * or copy the identity into the current row of m_guests, after which the host form is notified.
 * The form runs as an MDI child or embedded through PlaceInto.
 */
#include "frontdesk/forms/UfrmHistoryGuest.h"

#include "core/UDataModule.h"
#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/UFrontDeskOpeners.h"
#include "frontdesk/forms/ui_UfrmHistoryGuest.h"
#include "hotel/UGuestInfo.h"
#include "hotel/UStayFields.h"
#include "hotel/UStayQueryFields.h"
#include "hotel/UStaySchema.h"
#include "hotel/Udmtolq.h"
#include "hotel/forms/UHotelGrids.h"
#include "hotel/forms/UHotelWindowLinks.h"
#include "platform/db/UADODataSet.h"
#include "reports/UpLvKeInfo.h"
#include "ui/UDBGridEh.h"
#include "ui/UQvTitleToolBar.h"
#include "ui/Uqvcolor.h"
#include "ui/Uqvmdichildmgr.h"
#include "ui/Uqvstatusbar.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The former stays found.
constexpr TqvColumnSpec kGuestHistoryColumns[] = {{"LvKeName", "姓名", 85},      {"zjMingCheng", "证件名称", 94},
                                                  {"zjNumber", "证件号码", 150}, {"LevelOfGuest", "旅客级别", 79},
                                                  {"djlsh", "流水号", 60},       {"JDDX", "接待对象", 90},
                                                  {"djTime", "登记时间", 140},   {"jzTime", "结帐时间", 140}};
QPointer<TfrmHistoryGuest> g_frmHistoryGuest;

// Decides between the two date pickers and the value box. ComboBoxFieldChange and tbnChaXunClick
// must use the same test, or the search would read the input that is hidden.
bool IsDateColumn(const TQvCXField &field)
{
    return field.DataType == ftDateTime || field.DataType == ftDate || field.DataType == ftTime;
}
} // namespace

TfrmHistoryGuest *frmHistoryGuest()
{
    return g_frmHistoryGuest.data();
}

// Builds the query, the controls and the first criteria; it does not search yet. The guest data
// set is only borrowed and must outlive the form's use of it.
TfrmHistoryGuest::TfrmHistoryGuest(QWidget *owner, bool mdiChild, TDataSet *guestDataSet)
    : QWidget(owner, mdiChild ? Qt::Window : Qt::Widget),
      tblvkejiezhangjilu(qvdatamodule::Query(dmConnect->ADOConnection.get(), "tblvkejiezhangjilu")),
      dslvkejiezhangjilu(qvdatamodule::Source(tblvkejiezhangjilu.get(), "dslvkejiezhangjilu")),
      ui(std::make_unique<Ui::TfrmHistoryGuest>()), m_guests(guestDataSet), m_hostForm(this), m_mdiChild(mdiChild)
{
    tblvkejiezhangjilu->LockType = ltReadOnly;
    // The query selects all columns, so captions and widths are applied once the opened result has
    // supplied its fields.
    tblvkejiezhangjilu->AfterOpen = [](TDataSet *ds) {
        qvdatamodule::WithControlsDisabled(ds, [ds] {
            SetStayFieldCaptions(ds);
            SetStayFieldWidths(ds);
        });
    };
    ui->setupUi(this);
    ComboBoxField = ui->ComboBoxField;
    ComboBoxCompare = ui->ComboBoxCompare;
    ComboBoxValue = ui->ComboBoxValue;
    PanelDateTime = ui->PanelDateTime;
    LabelJZTime = ui->LabelJZTime;
    DateTimePickerFrom = ui->DateTimePickerFrom;
    DateTimePickerTo = ui->DateTimePickerTo;
    tbnChaXun = ui->tbnChaXun;
    tbnLvKeZiLiao = ui->tbnLvKeZiLiao;
    tbnCopyInfo = ui->tbnCopyInfo;
    tbnClose = ui->tbnClose;
    DBGridEhHistory = ui->DBGridEhHistory;
    StatusBarJilu = ui->StatusBarJilu;
    setWindowTitle(QStringLiteral("客历查询"));
    // If the guest check below throws, the QWidget base is still destroyed and clears this
    // QPointer, so no dangling pointer remains.
    g_frmHistoryGuest = this;

    if (IsDataSetEmpty(m_guests))
        throw Exception(QStringLiteral("没有选择在住旅客."));
    // Both dates start at the server's day, not the workstation's.
    const QDate today = dmConnect->GetServerTime().date();
    DateTimePickerFrom->setDate(today);
    DateTimePickerTo->setDate(today);

    ui->TitleToolBar->SetFont(TqvFont(ui->TitleToolBar->font(), clWhite));
    QAction *title = ui->TitleToolBar->AddButton(QStringLiteral("tbnTitle"), QStringLiteral("客历查询"));
    title->setCheckable(true);
    title->setChecked(true);
    title->setEnabled(false);
    ui->TitleToolBar->Loaded();

    DBGridEhHistory->SetDataSource(dslvkejiezhangjilu.get());
    DBGridEhHistory->SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgRowSelect |
                                dgAlwaysShowSelection);
    DBGridEhHistory->SetReadOnly(true);
    AddGridColumns(DBGridEhHistory, kGuestHistoryColumns);
    // Panel 0 is the fixed label; panel 1 holds the number of hits and is the one the other
    // methods write.
    StatusBarJilu->AddPanel(70, QStringLiteral("记录数："));
    StatusBarJilu->AddPanel(50);

    // Needs the status bar panels from above, because it reaches ComboBoxFieldChange, which writes
    // panel 1.
    PrepareFromGuest();

    BindButtons(this, {{"tbnChaXun", "", "", [this](QWidget *) { tbnChaXunClick(); }},
                       {"tbnLvKeZiLiao", "", "", [this](QWidget *) { tbnLvKeZiLiaoClick(); }},
                       {"tbnCopyInfo", "", "", [this](QWidget *) { tbnCopyInfoClick(); }},
                       {"tbnClose", "", "", [this](QWidget *) { tbnCloseClick(); }}});
    // activated fires only on a user's choice, so setting an index in code does not run these
    // handlers. editTextChanged also fires for changes made in code, which is why the other
    // methods block ComboBoxValue's signals while they fill it.
    connect(ComboBoxField, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxFieldChange(); });
    connect(ComboBoxCompare, qOverload<int>(&QComboBox::activated), this, [this] { CriteriaChanged(); });
    connect(ComboBoxValue, &QComboBox::editTextChanged, this, [this] { CriteriaChanged(); });

    // The grid's pop-up menu mirrors the tool buttons shown (their state at the moment it opens).
    PopupMenu1 = AttachControlPopup(this, {DBGridEhHistory}, QStringLiteral("PopupMenu1"), [this] {
        return QList<QWidget *>{tbnChaXun, tbnLvKeZiLiao, tbnCopyInfo, tbnClose};
    });

    if (m_mdiChild) {
        tbnCopyInfo->setEnabled(false);
        // Closing the MDI child destroys it, which also frees its query and clears the global
        // pointer.
        setAttribute(Qt::WA_DeleteOnClose);
        SetAsMDIChildForm(this);
    }
    m_trace = CreateTraceInfo(this);
}

TfrmHistoryGuest::~TfrmHistoryGuest()
{
    // The query and data source are members and are destroyed before the child widgets, so the
    // grid must let go of them here.
    DBGridEhHistory->SetDataSource(nullptr);
    tblvkejiezhangjilu->Close();
    // Another instance may have taken over the pointer since; only its current holder clears it.
    if (g_frmHistoryGuest == this)
        g_frmHistoryGuest = nullptr;
}

void TfrmHistoryGuest::PlaceInto(QWidget *parent, QWidget *hostForm)
{
    setWindowFlags(Qt::Widget);
    setParent(parent);
    if (!parent->layout()) {
        auto *layout = new QVBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    parent->layout()->addWidget(this);
    tbnClose->setVisible(false);
    // Without a host the form stands in for it, so notifications and the close command go to the
    // form itself.
    m_hostForm = hostForm ? hostForm : this;
    show();
}

// Presets the search from the current guest: by zjNumber when it is filled, otherwise by LvKeName.
// A guest with a blank number is therefore looked up by name. A closed data set leaves the
// criteria empty.
void TfrmHistoryGuest::PrepareFromGuest()
{
    if (!m_guests || !m_guests->Active())
        return;
    Fields.Clear();
    FillStayQueryFields(Fields, 1);
    {
        const QSignalBlocker block(ComboBoxField);
        Fields.AssignTo(ComboBoxField);
        ComboBoxField->setCurrentIndex(Fields.Count() > 0 ? 0 : -1);
    }
    const QString number = m_guests->FieldByName(QStringLiteral("zjNumber"))->AsString().trimmed();
    const QString column = number.isEmpty() ? QStringLiteral("LvKeName") : QStringLiteral("zjNumber");
    for (int i = 0; i < Fields.Count(); ++i)
        if (Fields.GetItem(i)->FieldName.compare(column, Qt::CaseInsensitive) == 0) {
            const QSignalBlocker block(ComboBoxField);
            ComboBoxField->setCurrentIndex(i);
        }
    // Must run before the value is set, because it empties the value box.
    ComboBoxFieldChange();
    const QSignalBlocker block(ComboBoxValue);
    ComboBoxValue->setEditText(m_guests->FieldByName(column)->AsString().trimmed());
}

// Adapts the inputs to the chosen column: drops the old result and count, then offers either the
// date range or the value box with its suggestions, and the comparisons that go with it. The first
// comparison is preselected.
void TfrmHistoryGuest::ComboBoxFieldChange()
{
    tblvkejiezhangjilu->Close();
    StatusBarJilu->SetPanelText(1, QString());
    const TQvCXField *field = Fields.GetItem(ComboBoxField->currentIndex());
    if (!field)
        return;
    ComboBoxCompare->clear();
    {
        const QSignalBlocker block(ComboBoxValue);
        ComboBoxValue->setEditText(QString());
    }
    CmpSymbols.Clear();
    if (IsDateColumn(*field)) {
        ComboBoxValue->setVisible(false);
        PanelDateTime->setVisible(true);
        LabelJZTime->setText(field->DisplayName);
        // For a date column the search writes two bounds behind the symbol, so only this
        // comparison is offered.
        FillCmpSymbols({7}, CmpSymbols);
    } else {
        ComboBoxValue->setVisible(true);
        PanelDateTime->setVisible(false);
        FillCmpSymbols({0, 1, 2, 3, 4, 5, 6}, CmpSymbols);
        FillValueSuggestions(field->FieldName);
    }
    CmpSymbols.AssignTo(ComboBoxCompare);
    ComboBoxCompare->setCurrentIndex(CmpSymbols.Count() > 0 ? 0 : -1);
}

// Offers the distinct values of the column among stays checked out in the last 730 days, counted
// from the workstation's clock. Older values can still be typed, since the search itself has no
// such limit.
void TfrmHistoryGuest::FillValueSuggestions(const QString &column)
{
    const QSignalBlocker block(ComboBoxValue);
    ComboBoxValue->clear();
    ComboBoxValue->setEditText(QString());
    // The column name comes from the program's own list of searchable columns.
    QStringList values;
    TqvSqlParams p;
    p.Add(QStringLiteral("Time1"), QDateTime::currentDateTime().addDays(-730), ftDateTime);
    g_SqlFunc->QueryStrings(
        QStringLiteral(" select distinct %1 from %2 ").arg(column, QLatin1String(stayschema::kCheckedOut)) +
            QStringLiteral(" where jzTime >= :Time1 "),
        column, values, p);
    ComboBoxValue->addItems(values);
    // Adding items to an empty combo box selects the first one; this undoes it so that the user
    // starts without a value.
    ComboBoxValue->setCurrentIndex(-1);
    ComboBoxValue->setEditText(QString());
}

// Rows and count found with the previous criteria must not stay on show beside the new ones.
void TfrmHistoryGuest::CriteriaChanged()
{
    tblvkejiezhangjilu->Close();
    StatusBarJilu->SetPanelText(1, QString());
}

// Turns the criteria into one condition with parameters and runs it twice, once for the rows and
// once for the count. An empty value gives a balloon at the box and leaves the method without a
// search; a missing column or comparison raises an exception.
void TfrmHistoryGuest::tbnChaXunClick()
{
    const TQvCXField *field = Fields.GetItem(ComboBoxField->currentIndex());
    if (!field)
        throw Exception(QStringLiteral("Please select comparison field."));
    // An item's data, where present, is the index into CmpSymbols; otherwise its position in the
    // list serves as the index.
    const int symbolIndex = ComboBoxCompare->currentData().isValid() ? ComboBoxCompare->currentData().toInt()
                                                                     : ComboBoxCompare->currentIndex();
    const TqvCmpSymbol *symbol = CmpSymbols.GetItem(symbolIndex);
    if (!symbol)
        throw Exception(QStringLiteral("Please select comparison symbol."));
    TqvSqlParams p;
    QString condition;
    if (IsDateColumn(*field)) {
        condition = field->FieldName + QLatin1Char(' ') + symbol->Symbol + QStringLiteral(" :fromtime and :totime ");
        // Both days count in full: the 1st to the 3rd becomes the 1st at 00:00:00 up to the 3rd at
        // 23:59:59.
        p.Add(QStringLiteral("fromtime"), QDateTime(DateTimePickerFrom->date(), QTime(0, 0, 0)), ftDateTime);
        p.Add(QStringLiteral("totime"), QDateTime(DateTimePickerTo->date(), QTime(23, 59, 59)), ftDateTime);
    } else {
        const QString value = ComboBoxValue->currentText().trimmed();
        if (value.isEmpty()) {
            ShowBalloon(ComboBoxValue, QStringLiteral("请输入比较值."));
            return;
        }
        // Column and symbol come from the program's own lists and go into the text, as SQL takes
        // no parameters for them; the typed value is passed as a parameter.
        condition = field->FieldName + QLatin1Char(' ') + symbol->Symbol + QStringLiteral(" :MyValue ");
        // Code 1 wraps the value in wildcards, so 138 is sent as %138%. The other codes send the
        // trimmed text as it is.
        p.Add(QStringLiteral("MyValue"), symbol->Code == 1 ? QStringLiteral("%") + value + QStringLiteral("%") : value,
              ftString);
    }
    TADOQuery *q = tblvkejiezhangjilu.get();
    q->Close();
    q->SQL.SetText(QStringLiteral(" select * from %1 where ").arg(QLatin1String(stayschema::kCheckedOut)) + condition);
    AssignSqlParams(&q->Parameters, p);
    q->Open();
    // Counted with the same condition and parameters as the rows, so both follow the same
    // criteria.
    StatusBarJilu->SetPanelText(
        1, QString::number(g_SqlFunc->QueryInt(
               QStringLiteral(" select count(djlsh) from %1 where ").arg(QLatin1String(stayschema::kCheckedOut)) +
                   condition,
               p)));
}

// Previews the selected former stay. The host form may be hidden meanwhile and is brought back
// when the method ends.
void TfrmHistoryGuest::tbnLvKeZiLiaoClick()
{
    TADOQuery *history = tblvkejiezhangjilu.get();
    if (IsDataSetEmpty(history))
        return;
    const int number = history->FieldByName(QStringLiteral("djlsh"))->AsInteger();
    // A host form outside the MDI area steps aside while the preview shows. A modal host (the registration
    // dialog) stays: hiding it would end the dialog and lose the registration being edited.
    QPointer<QWidget> host = m_hostForm;
    const bool mdiChild = host && (MdiChildMgrOf(host) || qobject_cast<QMdiSubWindow *>(host->parentWidget()));
    // Remembered for the restore step, so that a host which was already hidden is not shown
    // afterwards.
    const bool hide = host && !mdiChild && !host->isModal() && host->isVisible();
    if (hide)
        host->hide();
    // Captures by reference, which works because restoreAfter is declared last and is destroyed
    // before the locals it uses. The QPointer covers a host that was destroyed during the preview.
    auto restore = [&] {
        if (!host)
            return;
        if (hide)
            host->show();
        if (host->isMinimized())
            host->showNormal();
        if (host->isVisible()) {
            host->raise();
            host->activateWindow();
        }
        QvProcessMessages();
    };
    const TqvAtExit restoreAfter(restore); // after the preview, whether it failed or not
    PreviewLvKeInfo(this, number, 1);
}

// Copies the selected former guest into the current row of m_guests, after a confirmation and a
// check of the user's right. The photo follows only under the conditions below, and the host hears
// of it last.
void TfrmHistoryGuest::tbnCopyInfoClick()
{
    TADOQuery *history = tblvkejiezhangjilu.get();
    if (IsDataSetEmpty(history))
        return;
    if (!QvAsk(QStringLiteral("要将该客历资料复制为在住旅客资料吗？"), TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    RunTelling([&] {
        if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("复制资料")))
            return;
        if (!m_guests || !m_guests->Active())
            throw Exception(QStringLiteral("没有选择在住旅客."));
        TGuestInfo guest;
        guest.LoadFromDataSet(history);
        // The whole former row was loaded, so the values that belong to the current stay, its
        // state and serial, are replaced before saving.
        guest.GuestState = 0;
        const int historyNumber = history->FieldByName(QStringLiteral("djlsh"))->AsInteger();
        // A row already being edited or inserted keeps its state and its unsaved values.
        if (!DataSetEditing(m_guests))
            m_guests->Edit();
        // The current stay keeps its own serial.
        guest.djlsh = m_guests->FieldByName(QStringLiteral("djlsh"))->AsInteger();
        guest.SaveToDataSet(m_guests);
        // A new registration without a serial yet gets no photo; a former stay without one gives none.
        const int number = m_guests->FieldByName(QStringLiteral("djlsh"))->AsInteger();
        TqvSqlParams key;
        key.Add(QStringLiteral("djlsh"), historyNumber, ftInteger);
        // Counting first avoids loading a photo that does not exist. Without one, the current
        // guest's photo is left as it is.
        if (number > 0 && g_SqlFunc->QueryInt(
                              QStringLiteral(" select count(djlsh) from %1 where djlsh = :djlsh and Photo is not null ")
                                  .arg(QLatin1String(stayschema::kPhotos)),
                              key) > 0) {
            TLvKePhoto photo;
            const QImage &picture = photo.Load(historyNumber, 1, 1);
            if (!photo.JpegData().isEmpty())
                photo.SaveGraphic(number, picture);
        }
        // sendEvent delivers at once, so the host has handled the copied data before the user is
        // asked to check it.
        TqvMessageEvent copied(WM_QV_GUESTCOPIED, 0, 0);
        QApplication::sendEvent(m_hostForm, &copied);
        QvTell(QStringLiteral("旅客资料复制完毕，请核对资料是否准确。"), TqvMsgIcon::Information);
    });
}

void TfrmHistoryGuest::tbnCloseClick()
{
    // For an embedded form this closes the whole host, otherwise the form itself.
    if (m_hostForm)
        m_hostForm->close();
}

void ShowGuestHistory(QWidget *desk, TDataSet *stays)
{
    // Deleted directly rather than closed, so the old window is gone before the new one registers
    // itself in the global pointer. If the new one then raises, no history window is left.
    delete g_frmHistoryGuest.data();
    auto *form = new TfrmHistoryGuest(desk, true, stays);
    form->show();
}
