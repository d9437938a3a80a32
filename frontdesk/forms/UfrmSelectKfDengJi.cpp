#include "frontdesk/forms/UfrmSelectKfDengJi.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/UHotelEnums.h"
#include "platform/Exception.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QGridLayout>
#include <QInputDialog>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

namespace {
QPointer<TfrmSelectKfDengJi> g_frmSelectKfDengJi;

void Guard(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        QvShowError(e.Message());
    }
}
} // namespace

TfrmSelectKfDengJi::TfrmSelectKfDengJi(QWidget *owner, TFangJianInfo *room)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_room(room)
{
    setObjectName(QStringLiteral("frmSelectKfDengJi"));
    setWindowTitle(m_room->RoomNum + QStringLiteral(" 的客房等级设置为"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    auto button = [this](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    btnSel = button("btnSel", QStringLiteral("确认选择"), QString());
    btnNew = button("btnNew", QStringLiteral("新增等级"), QStringLiteral("新增客房等级定义"));
    BtnModify = button("BtnModify", QStringLiteral("修改等级"), QStringLiteral("修改客房等级定义"));
    btnDel = button("btnDel", QStringLiteral("删除等级"), QStringLiteral("删除客房等级定义"));
    btnCancel = button("btnCancel", QStringLiteral("取消"), QString());
    auto *layout = new QGridLayout(this);
    layout->addWidget(ListBox1, 0, 0, 6, 1);
    layout->addWidget(btnSel, 0, 1);
    layout->addWidget(btnNew, 1, 1);
    layout->addWidget(BtnModify, 2, 1);
    layout->addWidget(btnDel, 3, 1);
    layout->addWidget(btnCancel, 5, 1);
    layout->setRowStretch(4, 1);
    resize(300, 240);

    InputQuery = [this](const QString &title, const QString &prompt, QString &value) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    };
    TCommonOption common;
    for (const QString &line :
         common.Kefangdengji.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            ListBox1->addItem(line.trimmed());
    ListBox1->setCurrentRow(-1);
    for (int i = 0; i < ListBox1->count(); ++i)
        if (ListBox1->item(i)->text().compare(m_room->kfDengJi.trimmed(), Qt::CaseInsensitive) == 0) {
            ListBox1->setCurrentRow(i);
            break;
        }
    connect(btnSel, &QPushButton::clicked, this, &TfrmSelectKfDengJi::btnSelClick);
    connect(btnNew, &QPushButton::clicked, this, [this] { Guard([this] { btnNewClick(); }); });
    connect(BtnModify, &QPushButton::clicked, this, [this] { Guard([this] { BtnModifyClick(); }); });
    connect(btnDel, &QPushButton::clicked, this, &TfrmSelectKfDengJi::btnDelClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] { btnSelClick(); });
    CreateTraceInfo(this);
}

TfrmSelectKfDengJi::~TfrmSelectKfDengJi()
{
    if (!m_changed)
        return;
    try {
        TCommonOption common;
        common.Load();
        common.Kefangdengji = Grades().join(QStringLiteral("\r\n")).trimmed();
        common.Save();
    } catch (const Exception &e) {
        QvShowError(e.Message());
    }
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
    delete ListBox1->takeItem(row);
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
        std::unique_ptr<TfrmSelectKfDengJi> form = std::make_unique<TfrmSelectKfDengJi>(owner, &room);
        g_frmSelectKfDengJi = form.get();
        FitFormToWorkArea(form.get(), at);
        chosen = form->exec() == QDialog::Accepted;
    }
    QvProcessMessages();
    return chosen;
}
