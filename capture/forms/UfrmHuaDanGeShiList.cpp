/*
 * Lets the user pick or name a format of the library, where each ini section is one saved format.
 * Confirm only puts the name into the caller's format and accepts; loading or saving the format
 * itself is left to the caller. Row numbers of the view, the model and m_names must agree, and
 * ReadNames sets them together. Deleting works in both modes and isn't undone by cancelling the
 * dialog afterwards.
 */
#include "capture/forms/UfrmHuaDanGeShiList.h"

#include "capture/format/Uqvhdgsclasses.h"
#include "capture/forms/ui_UfrmHuaDanGeShiList.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "platform/UqvIniFile.h"

#include <QPointer>
#include <QStringListModel>

namespace {
QPointer<TfrmHuaDanGeShiList> frmHuaDanGeShiList;
} // namespace

// The format is held by reference and must outlive the dialog. The mode decides which page shows
// and where Confirm takes the name from.
TfrmHuaDanGeShiList::TfrmHuaDanGeShiList(QWidget *owner, ThdgsBase &format, TMode mode)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmHuaDanGeShiList>()), m_format(format), m_mode(mode)
{
    ui->setupUi(this);
    // Only the page of the mode shows; it takes no more height than its one row.
    ui->PageControlHdgs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    for (QWidget *page : {ui->TabSheetNewHdgs, ui->TabSheetFindHdgs})
        page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_model = new QStringListModel(this);
    ui->ListViewHDGS->setModel(m_model);
    ReadNames();
    if (mode == hmSave) {
        setWindowTitle(QStringLiteral("保存话单格式"));
        ui->PageControlHdgs->setCurrentWidget(ui->TabSheetNewHdgs);
        ui->EditNewHdgsName->clear();
    } else {
        setWindowTitle(QStringLiteral("调用话单格式"));
        ui->PageControlHdgs->setCurrentWidget(ui->TabSheetFindHdgs);
    }
    connect(ui->EditFind, &QLineEdit::textChanged, this, [this](const QString &t) { Find(t); });
    connect(ui->ListViewHDGS, &QListView::doubleClicked, this, [this] { Confirm(); });
    BindButtons(this, {{"btnOk", "", "", [this](QWidget *) { Confirm(); }},
                       {"btnDelete", "", "", [this](QWidget *) { DeleteSelected(); }},
                       {"btnCancel", "", "", [this](QWidget *) { reject(); }}});
    frmHuaDanGeShiList = this;
}

TfrmHuaDanGeShiList::~TfrmHuaDanGeShiList()
{
    if (frmHuaDanGeShiList == this)
        frmHuaDanGeShiList = nullptr;
}

// m_names and the model get the same sorted list, so row i of the view is m_names[i]. The
// selection is cleared, so after a deletion the user must choose again before the next one.
void TfrmHuaDanGeShiList::ReadNames()
{
    TIniFile library(m_format.DataPath + QLatin1String(kHdgsLibraryFileName));
    m_names = library.ReadSections();
    std::sort(m_names.begin(), m_names.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    m_model->setStringList(m_names);
    ui->ListViewHDGS->clearSelection();
    ui->ListViewHDGS->setCurrentIndex(QModelIndex());
}

QString TfrmHuaDanGeShiList::SelectedName() const
{
    const QModelIndexList rows = ui->ListViewHDGS->selectionModel()->selectedIndexes();
    // value() gives an empty string for a row outside the list, which the callers treat as nothing
    // selected.
    return rows.isEmpty() ? QString() : m_names.value(rows.first().row());
}

// Takes the first hit in sorted order: for "ab" in abc, Cab, X1 that is abc. Empty text or no hit
// leaves the selection as it was.
void TfrmHuaDanGeShiList::Find(const QString &text)
{
    if (text.isEmpty())
        return;
    const QString wanted = text.toUpper();
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].toUpper().contains(wanted)) {
            const QModelIndex index = m_model->index(i);
            ui->ListViewHDGS->setCurrentIndex(index);
            ui->ListViewHDGS->scrollTo(index);
            return;
        }
}

// In save mode the typed name counts, not the selected row, even on a double click in the list.
void TfrmHuaDanGeShiList::Confirm()
{
    if (m_mode == hmSave) {
        const QString name = ui->EditNewHdgsName->text().trimmed();
        if (name.isEmpty()) {
            return ShowBalloon(ui->EditNewHdgsName, QStringLiteral("请输入话单格式名称."));
        }
        // Case is ignored, so typing hw when HW exists asks about replacing; MachineName still
        // gets the spelling typed.
        const bool exists = m_names.contains(name, Qt::CaseInsensitive);
        const QString question = exists ? QStringLiteral("确定要替换话单格式：\"%1\" 吗？").arg(name)
                                        : QStringLiteral("确定要保存话单格式为：\"%1\" 吗？").arg(name);
        if (!QvAsk(question, TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
            return;
        m_format.MachineName = name;
        accept();
        return;
    }
    const QString name = SelectedName();
    if (name.isEmpty()) {
        QvTell(QStringLiteral("请选择话单格式."), TqvMsgIcon::Error);
        return;
    }
    m_format.MachineName = name;
    accept();
}

void TfrmHuaDanGeShiList::DeleteSelected()
{
    const QString name = SelectedName();
    if (name.isEmpty()) {
        QvTell(QStringLiteral("请选择要删除的话单格式。"), TqvMsgIcon::Error);
        return;
    }
    if (!QvAsk(QStringLiteral("确认删除话单格式: %1 吗？").arg(name), TqvMsgButtons::OkCancel, TqvMsgIcon::Question))
        return;
    {
        // The inner block destroys this library object before ReadNames opens the same file again.
        TIniFile library(m_format.DataPath + QLatin1String(kHdgsLibraryFileName));
        library.EraseSection(name);
    }
    m_format.CallTypes().DeleteFromXml(name);
    m_format.CallRights().DeleteFromXml(name);
    ReadNames();
    ui->EditNewHdgsName->clear();
}

namespace {
bool ShowList(QWidget *owner, ThdgsBase &format, TfrmHuaDanGeShiList::TMode mode)
{
    TfrmHuaDanGeShiList form(owner, format, mode);
    return form.exec() == QDialog::Accepted;
}
} // namespace

bool ShowHdgsListSave(QWidget *owner, ThdgsBase &format)
{
    return ShowList(owner, format, TfrmHuaDanGeShiList::hmSave);
}

bool ShowHdgsListChoose(QWidget *owner, ThdgsBase &format)
{
    return ShowList(owner, format, TfrmHuaDanGeShiList::hmChoose);
}
