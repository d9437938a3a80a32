/*
 * Edits the reseller's contact fields and start picture in one modal dialog. The constructor
 * creates the groups, lays them out, and fills them from the Vender and StartGraph members before
 * it limits the boxes and binds the buttons. The two halves are stored at different moments: a
 * picture is chosen through StartGraph at once, while the texts reach Vender and its Save() when
 * btnCloseClick() runs. ShowOemSet() owns the window and publishes it through frmOemSet for as
 * long as it exists.
 */
#include "core/forms/UfrmOemSet.h"

#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"
#include "core/forms/UFormKit.h"
#include "platform/Exception.h"
#include "ui/Udmimagelist.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace {
// Set by ShowOemSet() and cleared by the destructor. Being a QPointer, it also turns null by
// itself when the object is destroyed.
QPointer<TfrmOemSet> frmOemSet;
} // namespace

TfrmOemSet *FrmOemSet()
{
    return frmOemSet;
}

// --- TfrmOemSet --------------------------------------------------------------------------------------

namespace {
// The parent passed in is the inner widget of the scroll area, not the dialog, so that the box
// scrolls with its label.
QLineEdit *NewEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}
} // namespace

TfrmOemSet::TfrmOemSet(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmOemSet"));
    setWindowTitle(QStringLiteral("Oem设置"));
    // The three Create calls make the widgets that LayOut(), ShowPreview() and ShowVender() then
    // use without a null check, so they have to come first.
    CreateButtons();
    CreatePreview();
    CreateOemInfo();
    LayOut();
    ShowPreview();
    ShowVender();
    // Each box takes what its column holds, and a refusal names it by the label beside it.
    const std::pair<QLineEdit *, const char *> boxes[] = {
        {EditCompanyName, "CompanyName"}, {EditArea, "Area"},         {EditAddress, "Address"},
        {EditPostCode, "PostCode"},       {EditPhoneNum, "PhoneNum"}, {EditFaxNum, "FaxNum"},
        {EditWebSite, "WebSite"},         {EditEmail, "Email"},       {EditContactPerson, "ContactPerson"}};
    // The second name of each pair is a column of SoftVender. A new box needs its pair here as
    // well as its lines in CreateOemInfo(), ShowVender() and btnCloseClick().
    for (const auto &[box, column] : boxes)
        LimitToColumn(box, QStringLiteral("SoftVender"), QLatin1String(column));
    BindCommands();
    CreateTraceInfo(this);
}

void TfrmOemSet::CreateButtons()
{
    btnSelectGraph = new QPushButton(QStringLiteral("选择启动界面"), this);
    btnSelectGraph->setObjectName(QStringLiteral("btnSelectGraph"));
    btnClose = new QPushButton(QStringLiteral("确认退出"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnCancel = new QPushButton(QStringLiteral("取消退出"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Keeps Enter in one of the edits from pressing a button, which Qt's auto-default would
    // otherwise do.
    for (QPushButton *b : {btnSelectGraph, btnClose, btnCancel})
        b->setAutoDefault(false);
    // The icons are optional: without the shared image list the buttons show their captions alone.
    if (dmImageList) {
        btnClose->setIcon(dmImageList->ImageListMenu16->Icon(45));
        btnCancel->setIcon(dmImageList->ImageListMenu16->Icon(42));
    }
}

// The start picture's preview at its size, 520x320.
void TfrmOemSet::CreatePreview()
{
    GroupBox1 = new QGroupBox(QStringLiteral("启动界面预览 520x320"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The fixed size keeps the dialog's layout the same whatever picture is loaded, or when there
    // is none.
    Image1->setFixedSize(520, 320);
    Image1->setFrameShape(QFrame::StyledPanel);
    auto *previewLayout = new QVBoxLayout(GroupBox1);
    previewLayout->addWidget(Image1);
}

// The vendor's fields, scrolled.
void TfrmOemSet::CreateOemInfo()
{
    GroupBoxOemInfo = new QGroupBox(QStringLiteral("Oem信息(在\"帮助->关于系统\"上显示)"), this);
    GroupBoxOemInfo->setObjectName(QStringLiteral("GroupBoxOemInfo"));
    ScrollBox1 = new QScrollArea(GroupBoxOemInfo);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setWidgetResizable(true);
    // Created without a parent because setWidget() below takes ownership of it. The form layout is
    // installed before that call, so the scroll area receives a widget that already has its
    // contents.
    auto *fields = new QWidget;
    EditCompanyName = NewEdit(QStringLiteral("EditCompanyName"), fields);
    EditArea = NewEdit(QStringLiteral("EditArea"), fields);
    EditAddress = NewEdit(QStringLiteral("EditAddress"), fields);
    EditPostCode = NewEdit(QStringLiteral("EditPostCode"), fields);
    EditPhoneNum = NewEdit(QStringLiteral("EditPhoneNum"), fields);
    EditFaxNum = NewEdit(QStringLiteral("EditFaxNum"), fields);
    EditWebSite = NewEdit(QStringLiteral("EditWebSite"), fields);
    EditEmail = NewEdit(QStringLiteral("EditEmail"), fields);
    EditContactPerson = NewEdit(QStringLiteral("EditContactPerson"), fields);
    auto *form = new QFormLayout(fields);
    form->addRow(QStringLiteral("公司名称"), EditCompanyName);
    form->addRow(QStringLiteral("所在地区"), EditArea);
    form->addRow(QStringLiteral("详细地址"), EditAddress);
    form->addRow(QStringLiteral("邮政编码"), EditPostCode);
    form->addRow(QStringLiteral("联系电话"), EditPhoneNum);
    form->addRow(QStringLiteral("传真"), EditFaxNum);
    form->addRow(QStringLiteral("网站"), EditWebSite);
    form->addRow(QStringLiteral("电子邮件"), EditEmail);
    form->addRow(QStringLiteral("联系人"), EditContactPerson);
    ScrollBox1->setWidget(fields);
    auto *infoLayout = new QVBoxLayout(GroupBoxOemInfo);
    infoLayout->addWidget(ScrollBox1);
}

void TfrmOemSet::LayOut()
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnSelectGraph);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    // The stretch gives spare height to the scrolled fields; the preview above has a fixed size
    // and could not use it.
    layout->addWidget(GroupBoxOemInfo, 1);
    layout->addLayout(buttons);
    resize(580, 720);
}

// The counterpart of btnCloseClick(), which copies the same nine fields back; the two lists must
// stay in step.
void TfrmOemSet::ShowVender()
{
    EditCompanyName->setText(Vender.CompanyName);
    EditArea->setText(Vender.Area);
    EditAddress->setText(Vender.Address);
    EditPostCode->setText(Vender.PostCode);
    EditPhoneNum->setText(Vender.PhoneNum);
    EditFaxNum->setText(Vender.FaxNum);
    EditWebSite->setText(Vender.WebSite);
    EditEmail->setText(Vender.Email);
    EditContactPerson->setText(Vender.ContactPerson);
    ScrollBox1->verticalScrollBar()->setValue(0);
}

void TfrmOemSet::BindCommands()
{
    BindButtons(this, {
                          {"btnSelectGraph", "", "", [this](QWidget *) { btnSelectGraphClick(); }},
                          {"btnClose", "", "", [this](QWidget *) { btnCloseClick(); }},
                          {"btnCancel", "", "", [this](QWidget *) { btnCancelClick(); }},
                      });
}

// Cleared here, before the base class destructors run, so that FrmOemSet() does not hand out a
// window that is half destroyed. The comparison leaves the pointer alone when this is some other
// instance, made without ShowOemSet().
TfrmOemSet::~TfrmOemSet()
{
    if (frmOemSet == this)
        frmOemSet = nullptr;
}

void TfrmOemSet::ShowPreview()
{
    const QString path = StartGraph.ReadFileName();
    Image1->setToolTip(path);
    // Cleared before the path is checked, so an earlier picture does not stay visible when no file
    // is set or the file has gone.
    Image1->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // Read through QImageReader because its errorString() gives the reason for the message. A file
    // that exists but cannot be decoded throws; during construction this means that no window
    // comes into being.
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        throw Exception(QStringLiteral("%1: %2").arg(path, reader.errorString()));
    Image1->setAlignment(Qt::AlignCenter);
    // Shown unscaled: a smaller picture is centred and a larger one is cut off at the label's
    // edges, so a wrong size can be seen.
    Image1->setScaledContents(false);
    Image1->setPixmap(QPixmap::fromImage(image));
}

void TfrmOemSet::btnSelectGraphClick()
{
    // ShowPreview() asks StartGraph for the path again, so the outcome of the selection is not
    // needed here; with an unchanged path the same picture is drawn once more.
    StartGraph.SelectPicture(this);
    ShowPreview();
}

// Vender is filled completely before Save(). If Save() throws, accept() is not reached and the
// dialog is not closed.
void TfrmOemSet::btnCloseClick()
{
    Vender.CompanyName = EditCompanyName->text();
    Vender.Area = EditArea->text();
    Vender.Address = EditAddress->text();
    Vender.PostCode = EditPostCode->text();
    Vender.PhoneNum = EditPhoneNum->text();
    Vender.FaxNum = EditFaxNum->text();
    Vender.WebSite = EditWebSite->text();
    Vender.Email = EditEmail->text();
    Vender.ContactPerson = EditContactPerson->text();
    Vender.Save();
    accept();
}

void TfrmOemSet::btnCancelClick()
{
    StartGraph.ClearPicture();
    reject();
}

void ShowOemSet(QWidget *owner)
{
    // The unique_ptr frees the window on return and also if exec() throws, and the destructor then
    // clears frmOemSet. The pointer is published after construction, so a constructor that throws
    // leaves it untouched.
    auto window = std::make_unique<TfrmOemSet>(owner);
    frmOemSet = window.get();
    window->exec();
}
