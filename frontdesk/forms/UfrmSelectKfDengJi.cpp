/*
 * Lets the operator set a room's grade from the shared list of grades and edit that list on the
 * way. The rows of ListBox1 are the working copy: the constructor fills them from the common
 * options, the add, rename and delete handlers change them and set m_changed, and the destructor
 * writes them back when that flag is set. A confirmed pick goes into the caller's room object;
 * nothing here stores the room.
 */
#include "frontdesk/forms/UfrmSelectKfDengJi.h"
#include "frontdesk/forms/ui_UfrmSelectKfDengJi.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "core/forms/UqvInputBox.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "hotel/URoomSchema.h"
#include "platform/Exception.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {
QPointer<TfrmSelectKfDengJi> g_frmSelectKfDengJi;

} // namespace

TfrmSelectKfDengJi::TfrmSelectKfDengJi(QWidget *owner, TFangJianInfo *room)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TfrmSelectKfDengJi>()), m_room(room)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSelectKfDengJi"));
    setWindowTitle(m_room->RoomNum + QStringLiteral(" 的客房等级设置为"));
    ListBox1 = ui->ListBox1;
    btnSel = ui->btnSel;
    btnNew = ui->btnNew;
    BtnModify = ui->BtnModify;
    btnDel = ui->btnDel;
    btnCancel = ui->btnCancel;

    // A grade typed takes what a room's grade column holds.
    InputQuery = [this](const QString &title, const QString &prompt, QString &value) {
        return InputColumnText(this, title, prompt, value, QLatin1String(roomschema::kRooms),
                               QLatin1String(roomschema::col::kfDengJi), QStringLiteral("客房等级"));
    };
    TCommonOption common;
    // A CR LF pair, a lone LF and a lone CR all end a line, and blank lines are dropped.
    for (const QString &line :
         common.Kefangdengji.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            ListBox1->addItem(line.trimmed());
    ListBox1->setCurrentRow(-1);
    // Preselects the room's present grade, ignoring case; a grade missing from the list leaves
    // nothing selected, and btnSelClick then does nothing.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->text().compare(m_room->kfDengJi.trimmed(), Qt::CaseInsensitive) == 0) {
            ListBox1->setCurrentRow(i);
            break;
        }
    connect(btnSel, &QPushButton::clicked, this, &TfrmSelectKfDengJi::btnSelClick);
    BindButtons(this, {{"btnNew", "", "", [this](QWidget *) { btnNewClick(); }},
                       {"BtnModify", "", "", [this](QWidget *) { BtnModifyClick(); }}});
    connect(btnDel, &QPushButton::clicked, this, &TfrmSelectKfDengJi::btnDelClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { btnSelClick(); });
    CreateTraceInfo(this);
}

TfrmSelectKfDengJi::~TfrmSelectKfDengJi()
{
    // Reached after an accept as well as a cancel. The list box is still alive here, since child
    // widgets go in the base destructor.
    if (!m_changed)
        return;
    RunGuarded([this] {
        TCommonOption common;
        // Loaded anew just before the write so that the other options are stored as they are now,
        // not as they were when the window opened.
        common.Load();
        common.Kefangdengji = Grades().join(QStringLiteral("\r\n")).trimmed();
        common.Save();
    });
}

QStringList TfrmSelectKfDengJi::Grades() const
{
    QStringList grades;
    for (int i = 0; i < ListBox1->count(); ++i)
        grades << ListBox1->item(i)->text();
    return grades;
}

void TfrmSelectKfDengJi::btnSelClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString grade = item->text().trimmed();
    if (!QvAsk(QStringLiteral("确认将 %1 房间的客房等级设为 \"%2\" 吗？").arg(m_room->RoomNum, grade),
               TqvMsgButtons::YesNo, TqvMsgIcon::Question))
        return;
    m_room->kfDengJi = grade;
    accept();
}

void TfrmSelectKfDengJi::btnNewClick()
{
    QString value;
    if (!InputQuery(QStringLiteral("新增客房等级定义"), QStringLiteral("请输入新的客房等级"), value))
        return;
    value = value.trimmed();
    if (value.isEmpty())
        return;
    // A grade already listed, compared without case, is selected instead of added, and m_changed
    // stays as it was: typing "vip" with "VIP" present just moves to that row.
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->text().compare(value, Qt::CaseInsensitive) == 0) {
            ListBox1->setCurrentRow(i);
            return;
        }
    ListBox1->addItem(value);
    ListBox1->setCurrentRow(ListBox1->count() - 1);
    m_changed = true;
}

void TfrmSelectKfDengJi::BtnModifyClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        throw Exception(QStringLiteral("请选择要修改的客房等级定义。"));
    QString value = item->text();
    if (!InputQuery(QStringLiteral("修改客房等级定义"), QStringLiteral("请输入新的客房等级"), value))
        return;
    value = value.trimmed();
    if (value.isEmpty())
        return;
    item->setText(value);
    m_changed = true;
}

void TfrmSelectKfDengJi::btnDelClick()
{
    QListWidgetItem *item = ListBox1->currentItem();
    if (!item || !item->isSelected())
        return;
    if (!QvAsk(QStringLiteral("确认删除客房等级定义：%1 吗？").arg(item->text()), TqvMsgButtons::OkCancel,
               TqvMsgIcon::Question))
        return;
    const int row = ListBox1->row(item);
    // takeItem hands ownership of the item to the caller, so it is deleted here.
    delete ListBox1->takeItem(row);
    // Selects the row that moved up, or else the new last one: of three rows, deleting row 0
    // selects row 0 again, deleting row 2 selects row 1.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(row < ListBox1->count() ? row : ListBox1->count() - 1);
    m_changed = true;
}

TfrmSelectKfDengJi *frmSelectKfDengJi()
{
    return g_frmSelectKfDengJi.data();
}

bool SelectRoomGrade(QWidget *owner, TFangJianInfo &room, QPoint at)
{
    bool chosen = false;
    {
        // The form goes at the end of this block, so a changed grade list is written before the
        // function returns.
        std::unique_ptr<TfrmSelectKfDengJi> form = std::make_unique<TfrmSelectKfDengJi>(owner, &room);
        g_frmSelectKfDengJi = form.get();
        FitFormToWorkArea(form.get(), at);
        chosen = form->exec() == QDialog::Accepted;
    }
    QvProcessMessages();
    return chosen;
}
