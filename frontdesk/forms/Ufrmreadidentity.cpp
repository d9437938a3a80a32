/*
 * Shows a stay's stored identity, reads a resident identity card through a card reader and, once
 * confirmed, copies the card into the stay. A read leaves its texts and photo in the reader
 * object; the boxes only display them, and the copy takes them from that object again. Copying is
 * switched on only after a read whose text could be parsed. The reader's messages arrive as
 * WM_QV_IDREADERINFO events and are added to the log. The same window works as a modal dialog or
 * docked in a page, and m_host holds the window that stands for the whole form.
 */
#include "frontdesk/forms/Ufrmreadidentity.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "core/Uqvmessages.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/ui_Ufrmreadidentity.h"
#include "hotel/UStaySchema.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// Turns null by itself when the window is destroyed, also when a parent page deletes it.
QPointer<TfrmReadIdentity> g_frmReadIdentity;

// Buttons and cursor of a read, restored also when something raises.
class TReadGuard {
public:
    TReadGuard(QPushButton *a, QPushButton *b) : m_a(a), m_b(b)
    {
        m_a->setEnabled(false);
        m_b->setEnabled(false);
    }
    ~TReadGuard()
    {
        m_a->setEnabled(true);
        m_b->setEnabled(true);
    }

private:
    QPushButton *m_a, *m_b;
    // Lives as long as the guard, so the wait cursor goes away together with the lock on the
    // buttons.
    TqvWaitCursor m_cursor;
};
} // namespace

TfrmReadIdentity *frmReadIdentity()
{
    return g_frmReadIdentity.data();
}

TfrmReadIdentity::TfrmReadIdentity(QWidget *owner, TRoomOption &stay)
    : QDialog(owner), ui(std::make_unique<Ui::TfrmReadIdentity>()), m_stay(stay)
{
    // Checked before any control is built. The exception leaves the constructor, so neither
    // opening function registers such a window.
    if (stay.djlsh <= 0)
        throw Exception(QStringLiteral("没有选择在住旅客。 "));
    ui->setupUi(this);
    tbnTitle = ui->tbnTitle;
    Image1 = ui->Image1;
    EditName = ui->EditName;
    EditSex = ui->EditSex;
    EditNation = ui->EditNation;
    EditBirth = ui->EditBirth;
    EditAddress = ui->EditAddress;
    EditIdNum = ui->EditIdNum;
    EditDept = ui->EditDept;
    EditIdentityPeriod = ui->EditIdentityPeriod;
    ComboBoxIdReaders = ui->ComboBoxIdReaders;
    ComboBoxConnStyle = ui->ComboBoxConnStyle;
    ComboBoxComPort = ui->ComboBoxComPort;
    ComboBoxUsbPort = ui->ComboBoxUsbPort;
    LabelReaderSoft = ui->LabelReaderSoft;
    btnBeginRead = ui->btnBeginRead;
    btnCopyInfo = ui->btnCopyInfo;
    btnHelp = ui->btnHelp;
    btnClose = ui->btnClose;
    RichEditMsg = ui->RichEditMsg;
    // The list of readers is hidden but still in use: its current index decides which reader is
    // configured and read.
    ui->ComboBoxIdReaders->setVisible(false);
    ui->LabelIdReaders->setVisible(false);
    ui->Splitter1->setStretchFactor(0, 3);
    ui->Splitter1->setStretchFactor(1, 2);
    connect(ui->Splitter1, &QSplitter::splitterMoved, this, [this] { update(); });

    // The last arg call fills %2 and %3 in one pass, so a percent sign in the room number is not
    // taken for a place mark.
    tbnTitle->setText(QStringLiteral("流水号:%1  房间号:%2  接待对象:%3").arg(stay.djlsh).arg(stay.RoomNum, stay.JDDX));
    const TGuestInfo &g = stay.GuestInfo;
    EditName->setText(g.LvKeName.trimmed());
    EditSex->setText(g.Sex.trimmed());
    EditNation->setText(g.Nation.trimmed());
    EditBirth->setText(g.BirthDay.trimmed());
    EditAddress->setText(g.gnAddress.trimmed());
    EditIdNum->setText(g.zjNumber.trimmed());
    EditDept->setText(g.zjDept.trimmed());
    EditIdentityPeriod->setText(g.zjPeriod.trimmed());
    // A card's text longer than the guest's column holds is refused at its box, in the words of its label.
    const QString stays = QLatin1String(stayschema::kInHouse);
    namespace col = stayschema::guestcol;
    const struct {
        QLineEdit *box;
        const char *column;
        const char *caption;
    } boxes[] = {{EditName, col::LvKeName, "姓名"},     {EditSex, col::Sex, "性别"},
                 {EditNation, col::Nation, "民族"},     {EditBirth, col::BirthDay, "出生日期"},
                 {EditAddress, col::gnAddress, "地址"}, {EditIdNum, col::zjNumber, "身份证号码"},
                 {EditDept, col::zjDept, "发证机关"},   {EditIdentityPeriod, col::zjPeriod, "证件有效期"}};
    for (const auto &b : boxes)
        LimitToColumn(b.box, stays, QLatin1String(b.column), QString::fromUtf8(b.caption));
    ShowPhoto(m_photo.Load(stay.djlsh, Image1->minimumWidth(), Image1->minimumHeight()));

    // Stands for the undocked case; SetParentPage replaces it with the page's window.
    m_host = this;
    // The reader has to be in the list before FillReaderSettings, which fills the combo box from
    // the list and checks the saved settings against its count.
    AddCvr100Reader(this, m_readers, m_cfg);
    FillReaderSettings();
    btnCopyInfo->setEnabled(false);
    CreateTraceInfo(this);

    // Connected after the settings are filled in; FillReaderSettings calls ReaderChanged itself
    // where it is needed.
    connect(ComboBoxIdReaders, &QComboBox::currentIndexChanged, this, [this] { ReaderChanged(); });
    connect(ComboBoxConnStyle, &QComboBox::currentIndexChanged, this, [this] { ConnStyleChanged(); });
    connect(btnBeginRead, &QPushButton::clicked, this, [this] { btnBeginReadClick(); });
    connect(btnCopyInfo, &QPushButton::clicked, this, [this] { btnCopyInfoClick(); });
    connect(btnHelp, &QPushButton::clicked, this,
            [] { ShowHelpTopicOrTell(QStringLiteral("TOLQ.chm::/TOLQ.htm#ReadIdentity")); });
    connect(btnClose, &QPushButton::clicked, this, [this] {
        if (m_host)
            m_host->close();
    });
}

TfrmReadIdentity::~TfrmReadIdentity()
{
    // Another window may have been registered since, and its entry must survive.
    if (g_frmReadIdentity == this)
        g_frmReadIdentity = nullptr;
}

void TfrmReadIdentity::SetParentPage(QWidget *page)
{
    if (!page)
        return;
    // Changing the parent and the window flags hides a widget, which is why show() is called at
    // the end.
    setParent(page);
    setWindowFlags(Qt::Widget);
    // A layout is made only for a page that has none; an existing one is used as it is.
    if (!page->layout()) {
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    page->layout()->addWidget(this);
    setAutoFillBackground(false);
    btnClose->setVisible(false);
    // Taken after docking; from now on a copied card is reported to this window.
    m_host = page->window();
    show();
}

void TfrmReadIdentity::ShowPhoto(const QImage &photo)
{
    // The picture is kept in full size; only the one put on the label is reduced.
    m_shownPhoto = photo;
    if (photo.isNull()) {
        Image1->setPixmap(QPixmap());
        return;
    }
    const QSize box = Image1->minimumSize();
    // Pictures are reduced only beyond twice the box. With a box of 100 x 120, a photo of 400 x
    // 480 becomes 200 x 240, while one of 180 x 200 stays as it is.
    const QImage shown = photo.width() > box.width() * 2 || photo.height() > box.height() * 2
                             ? photo.scaled(box * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             : photo;
    Image1->setPixmap(QPixmap::fromImage(shown));
}

void TfrmReadIdentity::FillReaderSettings()
{
    // Blocked, because clearing and filling the combo boxes would otherwise run ReaderChanged and
    // ConnStyleChanged on half-filled lists.
    const QSignalBlocker b1(ComboBoxIdReaders), b2(ComboBoxConnStyle), b3(ComboBoxComPort), b4(ComboBoxUsbPort);
    ComboBoxIdReaders->clear();
    ComboBoxConnStyle->clear();
    ComboBoxComPort->clear();
    ComboBoxUsbPort->clear();
    m_readers.AssignTo(ComboBoxIdReaders);
    ComboBoxIdReaders->setCurrentIndex(m_readers.ItemIndex);
    const QStringList styles = IdReaderConnStyleNames();
    // Only the first two styles are offered; their positions 0 and 1 are the values
    // ConnStyleChanged tests.
    ComboBoxConnStyle->addItems({styles[0], styles[1]});
    // Automatic detection takes index 0, so the index of each further entry equals its port
    // number: index 3 is Com3 or Usb3.
    ComboBoxComPort->addItem(QStringLiteral("自动检测"));
    ComboBoxUsbPort->addItem(QStringLiteral("自动检测"));
    for (int i = 1; i <= 16; ++i) {
        ComboBoxComPort->addItem(QStringLiteral("Com%1").arg(i));
        ComboBoxUsbPort->addItem(QStringLiteral("Usb%1").arg(i));
    }
    LoadIdReaderCfg(m_cfg);
    ValidateIdReaderCfg(m_cfg, m_readers.Count());
    auto select = [this] {
        ComboBoxIdReaders->setCurrentIndex(m_cfg.ReaderIndex);
        ComboBoxConnStyle->setCurrentIndex(m_cfg.ConnStyle);
        ComboBoxComPort->setCurrentIndex(m_cfg.ComIndex);
        ComboBoxUsbPort->setCurrentIndex(m_cfg.UsbIndex);
    };
    // The first call puts the saved reader and style in place for ReaderChanged, which resets both
    // ports to automatic; the second call brings the saved ports back.
    select();
    ReaderChanged();
    select();
}

void TfrmReadIdentity::ReaderChanged()
{
    TqvIdReader *reader = m_readers.GetItem(ComboBoxIdReaders->currentIndex());
    if (!reader)
        return;
    // Called directly as well, because the style's own signal does not come when only the reader
    // changes or while signals are blocked.
    ConnStyleChanged();
    ComboBoxComPort->setCurrentIndex(0);
    ComboBoxUsbPort->setCurrentIndex(0);
    QString soft = reader->VersionText.trimmed();
    // Only this kind of reader can report a library that did not load; its error goes on a second
    // line below the version text.
    if (auto *cvr = dynamic_cast<TCvr100Reader *>(reader); cvr && !cvr->LibraryLoaded())
        soft += QStringLiteral("\n") + cvr->LibraryError();
    LabelReaderSoft->setText(soft);
}

void TfrmReadIdentity::ConnStyleChanged()
{
    const int style = ComboBoxConnStyle->currentIndex();
    // Style 0 leaves the COM port open for choice, style 1 the USB port. With no style chosen (-1)
    // both boxes stay as they were.
    if (style == 0) {
        ComboBoxComPort->setEnabled(true);
        ComboBoxUsbPort->setEnabled(false);
    } else if (style == 1) {
        ComboBoxComPort->setEnabled(false);
        ComboBoxUsbPort->setEnabled(true);
    }
}

void TfrmReadIdentity::btnBeginReadClick()
{
    RichEditMsg->clear();
    QvProcessMessages();
    // With readers present but none selected, the first one is taken.
    if (ComboBoxIdReaders->currentIndex() < 0 && m_readers.Count() > 0) {
        ComboBoxIdReaders->setCurrentIndex(0);
        ReaderChanged();
    }
    TqvIdReader *reader = m_readers.GetItem(ComboBoxIdReaders->currentIndex());
    m_current = reader;
    if (!reader)
        return;
    reader->Info.ConnStyle = ComboBoxConnStyle->currentIndex();
    // A combo box without a selection gives -1, which becomes 0, automatic detection. The style is
    // not corrected this way, so a missing one is noticed below.
    reader->Info.ComIndex = qMax(0, ComboBoxComPort->currentIndex());
    reader->Info.UsbIndex = qMax(0, ComboBoxUsbPort->currentIndex());
    if (reader->Info.ConnStyle == -1) {
        QvTell(QStringLiteral("请选择连接方式。 "), TqvMsgIcon::Warning);
        return;
    }
    m_cfg.ReaderIndex = ComboBoxIdReaders->currentIndex();
    m_cfg.ConnStyle = reader->Info.ConnStyle;
    m_cfg.ComIndex = reader->Info.ComIndex;
    m_cfg.UsbIndex = reader->Info.UsbIndex;
    // Saved before the reader is opened, so the chosen settings are kept even if the read fails.
    SaveIdReaderCfg(m_cfg);

    // From here on each return switches the two buttons on again and restores the cursor.
    TReadGuard guard(btnBeginRead, btnClose);
    if (!reader->Open())
        return;
    bool read = false;
    {
        // The inner block ends before the parsing, so the device is already closed when the texts
        // and the photo are taken from the reader object. Close is not called when Open failed.
        const TqvAtExit close([reader] { reader->Close(); }); // closed whatever the reading did
        read = reader->Read();
    }
    if (!read)
        return;
    // Both calls are made before the test, so the photo is loaded even when the text could not be
    // parsed. Either one is enough to refresh the display.
    const bool text = reader->ParseText();
    const bool photo = reader->LoadPhoto();
    if (text || photo) {
        EditName->setText(reader->Name.trimmed());
        EditSex->setText(reader->Sex.trimmed());
        EditNation->setText(reader->Nation.trimmed());
        EditBirth->setText(reader->Birth.trimmed());
        EditAddress->setText(reader->Address.trimmed());
        EditIdNum->setText(reader->IdNum.trimmed());
        EditDept->setText(reader->Dept.trimmed());
        EditIdentityPeriod->setText(reader->IdentityPeriod.trimmed());
        ShowPhoto(reader->Photo);
        // Only a card whose text block was whole can be copied into the stay.
        btnCopyInfo->setEnabled(text);
    }
}

void TfrmReadIdentity::btnCopyInfoClick()
{
    if (!m_current) {
        ShowBalloon(btnBeginRead, QStringLiteral("请先读取身份证信息"), TqvBalloonFocus::Keep);
        return;
    }
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("复制资料")))
        return;
    if (!QvAsk(QStringLiteral("要将身份证信息复制为在住旅客资料吗？"), TqvMsgButtons::YesNo))
        return;
    // Filled from the reader object, not from the boxes on the screen.
    TIdCardFields card;
    card.Name = m_current->Name.trimmed();
    card.Sex = m_current->Sex.trimmed();
    card.Nation = m_current->Nation.trimmed();
    card.BirthDay = m_current->Birth.trimmed();
    card.Address = m_current->Address.trimmed();
    card.IdNumber = m_current->IdNum.trimmed();
    card.Dept = m_current->Dept.trimmed();
    card.Period = m_current->IdentityPeriod.trimmed();
    // A failure writes nothing: the store is one transaction.
    if (!RunGuarded([&] { m_stay.GuestInfo = SaveIdCardToStay(m_stay.djlsh, card, m_current->Photo); }))
        return;
    // A modal window is its own host and has nobody to tell. sendEvent returns after the host has
    // handled the event, so the event can live on the stack.
    if (m_host && m_host != this) {
        TqvMessageEvent copied(WM_QV_GUESTCOPIED);
        QCoreApplication::sendEvent(m_host, &copied);
    }
    QvTell(QStringLiteral("身份证信息复制完毕."));
    // Another copy needs a new read first.
    btnCopyInfo->setEnabled(false);
}

bool TfrmReadIdentity::event(QEvent *e)
{
    if (int(e->type()) == WM_QV_IDREADERINFO) {
        // The event carries the text in LParam and its colour in WParam; Result 1 tells the sender
        // that the line was taken.
        auto *m = static_cast<TqvMessageEvent *>(e);
        AddLogLine(m->LParam.toString(), m->WParam.value<QColor>());
        m->Result = 1;
        return true;
    }
    return QDialog::event(e);
}

void TfrmReadIdentity::AddLogLine(const QString &text, const QColor &colour)
{
    QTextCursor c(RichEditMsg->document());
    // Groups the insertions into one edit, so the document is laid out once for the message and
    // its rule.
    c.beginEditBlock();
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(colour.isValid() ? colour : QColor(Qt::black));
    // The first message starts in the empty block already there, which avoids a blank line at the
    // top.
    if (!RichEditMsg->document()->isEmpty())
        c.insertBlock();
    c.insertText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), f);
    const QFontMetrics fm(font());
    const int width =
        RichEditMsg->width() - 2 * RichEditMsg->frameWidth() - RichEditMsg->verticalScrollBar()->sizeHint().width();
    // One dash fewer than fits, so the rule does not wrap: 310 pixels at 5 per dash give 62 - 1 =
    // 61. The inner qMax prevents a division by zero, the outer one keeps at least one dash in a
    // very narrow box.
    const int count = qMax(1, width / qMax(1, fm.horizontalAdvance(QLatin1Char('-'))) - 1);
    f.setForeground(QColor(0, 0, 128));
    c.insertBlock();
    c.insertText(QString(count, QLatin1Char('-')), f);
    c.endEditBlock();
    // Scrolls after the edit is closed, when the range of the bar includes the new lines.
    RichEditMsg->verticalScrollBar()->setValue(RichEditMsg->verticalScrollBar()->maximum());
}

void ShowReadIdentity(QWidget *owner, TRoomOption &stay)
{
    // Owned here, so the window is destroyed on return and also when exec raises; its destructor
    // clears the form pointer.
    std::unique_ptr<TfrmReadIdentity> w = std::make_unique<TfrmReadIdentity>(owner, stay);
    g_frmReadIdentity = w.get();
    w->exec();
    QvProcessMessages();
}

TfrmReadIdentity *CreateReadIdentity(QWidget *page, TRoomOption &stay)
{
    // The page owns the window as its parent. The window keeps a reference to the stay, so the
    // caller's record must outlive it.
    auto *w = new TfrmReadIdentity(page, stay);
    g_frmReadIdentity = w;
    w->SetParentPage(page);
    return w;
}
