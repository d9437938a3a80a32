/*
 * Builds and runs a modal about window that has two pages but shows just one, without tabs. The
 * constructor builds both pages, then looks at Vender.CompanyName: when it is empty the product
 * page is filled from g_App, otherwise the vendor page is filled from Vender, with version and
 * file time still from g_App. The product facts sit in a table painted by its own delegate, and
 * clicks on its value column go to g_App. An event filter on the table's viewport and on two
 * vendor labels supplies the hover cursor and the label clicks. ShowAbout owns the window and
 * publishes it through a file-local pointer while it is open.
 */
#include "core/forms/UfrmAbout.h"

#include "core/UTraceInfo.h"
#include "core/Uqvappbase.h"
#include "core/Uqvcommonfunc.h"
#include "platform/Exception.h"
#include "ui/Udmimagelist.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
// Does not own the window: ShowAbout sets it and the destructor clears it, so it is null before
// the first showing and after the last window is gone.
QPointer<TfrmAbout> frmAbout;
} // namespace

// Null while no about window is open, so callers must test the result before using it.
TfrmAbout *FrmAbout()
{
    return frmAbout;
}

namespace {

// Resolves the name against the program's own folder, not the current directory, so the result
// does not change when the process works in another folder.
QString ExeFolderFile(const QString &name)
{
    return QFileInfo(GetExeFileName()).absoluteDir().filePath(name);
}

// The About grid's cells: each filled with the panel's colour, then the text in "宋体" 10 points; the
// first column black, word-wrapped and vertically centred, the second navy on one line.
class TAboutGridDelegate : public QStyledItemDelegate {
public:
    TAboutGridDelegate(QColor background, QObject *parent) : QStyledItemDelegate(parent), m_background(background) {}
    // Draws the whole cell without calling the base class, so neither selection nor focus marks
    // appear, although a click still selects the cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The view hands the same painter to one cell after another, so the font and pen set here
        // must be undone by restore() before returning.
        painter->save();
        painter->fillRect(option.rect, m_background);
        QFont font(QStringLiteral("宋体"));
        font.setPointSize(10);
        painter->setFont(font);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Leaves 2 pixels free at the left and right: a cell 70 wide gives its text 66.
        const QRect r = option.rect.adjusted(2, 0, -2, 0);
        if (index.column() == 0) {
            painter->setPen(Qt::black);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text);
        } else {
            painter->setPen(QColor(0, 0, 128));
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
        painter->restore();
    }

private:
    QColor m_background;
};

// The object name equals the field name, and the text can be selected with the mouse so that a
// user can copy a value.
QLabel *ValueLabel(const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QLabel *TitleBar(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("background: #008080; color: white; padding: 3px; font-weight: bold;"));
    return label;
}

} // namespace

// --- TfrmAbout ---------------------------------------------------------------------------------------

TfrmAbout::TfrmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于") + (g_App ? g_App->GetProductTitle() : QString()));

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // Both pages are built whichever one is shown, so the event filter can compare against the
    // widgets of either. They are created without a parent; addTab below gives them one.
    TabSheetAbout = BuildAboutPage();
    TabSheetOem = BuildOemPage();
    PageControl->addTab(TabSheetAbout, QStringLiteral("关于"));
    PageControl->addTab(TabSheetOem, QStringLiteral("软件提供商"));
    // One page shows, without tabs.
    PageControl->tabBar()->hide();
    PageControl->setDocumentMode(true);

    auto *close = new QPushButton(QStringLiteral("确定"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl, 1);
    layout->addLayout(buttons);
    resize(480, 330);

    // An empty vendor company name is what selects the product page. Only the page shown gets its
    // values; the other stays built but unfilled.
    if (Vender.CompanyName.isEmpty()) {
        PageControl->setCurrentWidget(TabSheetAbout);
        FillGrid();
        TabSheetAboutShow();
    } else {
        PageControl->setCurrentWidget(TabSheetOem);
        FillOemPage();
    }
    CreateTraceInfo(this);
}

TfrmAbout::~TfrmAbout()
{
    // Clears the pointer only if it still refers to this window: were a second window opened over
    // this one, the pointer would belong to that one and must survive.
    if (frmAbout == this)
        frmAbout = nullptr;
}

// The page of the product: its panel (picture, title, facts), the copyright notice with the maker's
// picture and the link "如何升级？".
QWidget *TfrmAbout::BuildAboutPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetAbout"));
    BuildProductPanel(page);

    auto *picture2 = new QLabel(page);
    picture2->setObjectName(QStringLiteral("ImageMaker"));
    // Without the image list the label simply stays empty; the layout below still holds it.
    if (dmImageList)
        picture2->setPixmap(dmImageList->ImageListToolBar32->Pixmap(2));

    // The "#" target only makes the text a link. QLabel does not open links itself by default but
    // emits linkActivated, and the lambda ignores the target and opens the help topic.
    lblHowToUpdate = new QLabel(QStringLiteral("<a href=\"#\">如何升级？</a>"), page);
    lblHowToUpdate->setObjectName(QStringLiteral("lblHowToUpdate"));
    lblHowToUpdate->setCursor(Qt::PointingHandCursor);
    connect(lblHowToUpdate, &QLabel::linkActivated, this, [this] { lblHowToUpdateClick(); });

    // Created empty; TabSheetAboutShow gives it its sign and font once the product page has been
    // chosen.
    lblNoticeSymbol = new QLabel(page);
    lblNoticeSymbol->setObjectName(QStringLiteral("lblNoticeSymbol"));
    lblNotice = new QLabel(QStringLiteral("本软件受著作权法保护。未经许可，不得复制、传播本软件的全部或部分。"), page);
    lblNotice->setObjectName(QStringLiteral("lblNotice"));
    lblNotice->setWordWrap(true);

    auto *notice = new QHBoxLayout;
    notice->addWidget(lblNoticeSymbol, 0, Qt::AlignTop);
    notice->addWidget(lblNotice, 1);
    notice->addWidget(picture2, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(Panel1, 1);
    layout->addLayout(notice);
    layout->addWidget(lblHowToUpdate, 0, Qt::AlignRight);
    return page;
}

// The product's panel (Panel1): its picture, its title and the grid of its facts, on a light background.
void TfrmAbout::BuildProductPanel(QWidget *page)
{
    Panel1 = new QFrame(page);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // Without this the frame would not paint the Window colour set in the palette below.
    Panel1->setAutoFillBackground(true);
    QPalette panelPalette = Panel1->palette();
    panelPalette.setColor(QPalette::Window, QColor(240, 244, 248));
    Panel1->setPalette(panelPalette);

    auto *picture = new QLabel(Panel1);
    picture->setObjectName(QStringLiteral("ImageProduct"));
    if (dmImageList)
        picture->setPixmap(dmImageList->ImageListToolBar32->Pixmap(8));

    auto *title = new QLabel(g_App ? g_App->GetProductTitle() : QString(), Panel1);
    title->setObjectName(QStringLiteral("lblProductTitle"));
    QFont titleFont = title->font();
    // Relative to the default font, so the title follows the system's size: 9 points becomes 13.
    titleFont.setPointSize(titleFont.pointSize() + 4);
    titleFont.setBold(true);
    title->setFont(titleFont);

    // Needs Panel1 to exist, since it becomes the table's parent, and must run before the layout
    // below takes StringGridAbout. The colour is passed on so that cells and panel blend.
    BuildAboutGrid(panelPalette.color(QPalette::Window));

    auto *panelLayout = new QGridLayout(Panel1);
    // The picture spans both rows of the first column, beside title and table; the second column
    // takes the spare width.
    panelLayout->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop);
    panelLayout->addWidget(title, 0, 1);
    panelLayout->addWidget(StringGridAbout, 1, 1);
    panelLayout->setColumnStretch(1, 1);
}

// The grid of the product's facts on the panel's background, without lines or scroll bars; a click on a
// value (web site, e-mail) opens it.
void TfrmAbout::BuildAboutGrid(const QColor &background)
{
    StringGridAbout = new QTableWidget(RowCount, 2, Panel1);
    StringGridAbout->setObjectName(QStringLiteral("StringGridAbout"));
    StringGridAbout->horizontalHeader()->hide();
    StringGridAbout->verticalHeader()->hide();
    StringGridAbout->setShowGrid(false);
    StringGridAbout->setFrameShape(QFrame::NoFrame);
    StringGridAbout->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridAbout->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGridAbout->setFocusPolicy(Qt::NoFocus);
    StringGridAbout->setColumnWidth(0, 70);
    StringGridAbout->setColumnWidth(1, 170);
    StringGridAbout->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The value column grows to fill the table, so the 170 set above is only its starting width,
    // while the caption column keeps 70.
    StringGridAbout->horizontalHeader()->setStretchLastSection(true);
    StringGridAbout->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGridAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it.
    StringGridAbout->setItemDelegate(new TAboutGridDelegate(background, StringGridAbout));
    StringGridAbout->setMouseTracking(true);
    // Mouse moves arrive at the viewport, and without tracking only while a button is held; the
    // hover cursor needs both this and the filter below.
    StringGridAbout->viewport()->setMouseTracking(true);
    StringGridAbout->viewport()->installEventFilter(this);
    QPalette gridPalette = StringGridAbout->palette();
    // The delegate paints only cells; this colours the part of the viewport that no cell covers.
    gridPalette.setColor(QPalette::Base, background);
    StringGridAbout->setPalette(gridPalette);
    // The signal reports row before column while the handler takes column first, hence the swap.
    connect(StringGridAbout, &QTableWidget::cellClicked, this,
            [this](int row, int column) { StringGridAboutSelectCell(column, row); });
}

// Creates the labels empty; FillOemPage sets their texts. Web site and e-mail are singled out to
// act as links.
QWidget *TfrmAbout::BuildOemPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheetOem"));
    lblSoftver = ValueLabel(QStringLiteral("lblSoftver"), page);
    lblCompanyName = ValueLabel(QStringLiteral("lblCompanyName"), page);
    lblArea = ValueLabel(QStringLiteral("lblArea"), page);
    lblAddress = ValueLabel(QStringLiteral("lblAddress"), page);
    lblPostCode = ValueLabel(QStringLiteral("lblPostCode"), page);
    lblPhoneNum = ValueLabel(QStringLiteral("lblPhoneNum"), page);
    lblFaxNum = ValueLabel(QStringLiteral("lblFaxNum"), page);
    lblWebSite = ValueLabel(QStringLiteral("lblWebSite"), page);
    lblEmail = ValueLabel(QStringLiteral("lblEmail"), page);
    lblContactPerson = ValueLabel(QStringLiteral("lblContactPerson"), page);
    lblCreateTime = ValueLabel(QStringLiteral("lblCreateTime"), page);
    for (QLabel *link : {lblWebSite, lblEmail}) {
        link->setCursor(Qt::PointingHandCursor);
        // Takes back the text selection ValueLabel allowed, so that pressing and dragging on a
        // link does not mark its text.
        link->setTextInteractionFlags(Qt::NoTextInteraction);
        link->installEventFilter(this);
    }

    auto *vendor = new QFormLayout;
    vendor->addRow(QStringLiteral("公司名称"), lblCompanyName);
    vendor->addRow(QStringLiteral("所在地区"), lblArea);
    vendor->addRow(QStringLiteral("详细地址"), lblAddress);
    vendor->addRow(QStringLiteral("邮政编码"), lblPostCode);
    vendor->addRow(QStringLiteral("联系电话"), lblPhoneNum);
    vendor->addRow(QStringLiteral("传真"), lblFaxNum);
    vendor->addRow(QStringLiteral("网址"), lblWebSite);
    vendor->addRow(QStringLiteral("电子邮件"), lblEmail);
    vendor->addRow(QStringLiteral("联系人"), lblContactPerson);
    auto *soft = new QFormLayout;
    soft->addRow(QStringLiteral("软件版本"), lblSoftver);
    soft->addRow(QStringLiteral("创建时间"), lblCreateTime);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(TitleBar(QStringLiteral("软件提供商"), page));
    layout->addLayout(vendor);
    layout->addWidget(TitleBar(QStringLiteral("软件信息"), page));
    layout->addLayout(soft);
    layout->addStretch(1);
    return page;
}

void TfrmAbout::FillGrid()
{
    // The position of each pair is its table row, so the order must agree with RowWebSite and
    // RowEmail, which the click and hover handlers test. Without g_App the captions remain and the
    // values are empty.
    const QString rows[RowCount][2] = {
        {QStringLiteral("版本号:"), g_App ? g_App->GetVersionText() : QString()},
        {QStringLiteral("创建时间:"), g_App ? g_App->GetFileTimeText() : QString()},
        {QStringLiteral("网址:"), g_App ? g_App->GetWebSite() : QString()},
        {QStringLiteral("Email:"), g_App ? g_App->GetSupportEmail() : QString()},
        {QString(), QString()},
    };
    for (int row = 0; row < RowCount; ++row)
        for (int column = 0; column < 2; ++column)
            StringGridAbout->setItem(row, column, new QTableWidgetItem(rows[row][column]));
    const int emailHeight = StringGridAbout->rowHeight(RowEmail);
    // The last, empty row is made 1.4 times as high as the e-mail row, also when there is no
    // g_App; only the roComComponent option keeps its height unchanged.
    if (!(g_App && g_App->HasRunOpt(roComComponent)))
        StringGridAbout->setRowHeight(RowLast, qRound(emailHeight * 1.4));
    // Keeps the rows in view, as the scroll bars are off. It counts four rows of the first row's
    // height, the last row and 2 pixels: with rows of 30 and a last row of 42 that is 4 * 30 + 42
    // + 2 = 164.
    StringGridAbout->setMinimumHeight(StringGridAbout->rowHeight(0) * 4 + StringGridAbout->rowHeight(RowLast) + 2);
}

void TfrmAbout::FillOemPage()
{
    lblCompanyName->setText(Vender.CompanyName);
    lblArea->setText(Vender.Area);
    lblAddress->setText(Vender.Address);
    lblPostCode->setText(Vender.PostCode);
    lblPhoneNum->setText(Vender.PhoneNum);
    lblFaxNum->setText(Vender.FaxNum);
    lblWebSite->setText(Vender.WebSite);
    lblEmail->setText(Vender.Email);
    lblContactPerson->setText(Vender.ContactPerson);
    lblSoftver->setText(g_App ? g_App->GetVersionText() : QString());
    lblCreateTime->setText(g_App ? g_App->GetFileTimeText() : QString());
}

// Only the value column reacts; clicks on captions or on the other rows do nothing.
void TfrmAbout::StringGridAboutSelectCell(int column, int row)
{
    if (column != 1 || !g_App)
        return;
    if (row == RowWebSite)
        g_App->OpenWebSite();
    else if (row == RowEmail)
        g_App->SendSupportEmail();
}

// Off the cells the caller passes -1 for column or row, which matches no link and brings the arrow
// back.
void TfrmAbout::StringGridAboutMouseMove(int column, int row)
{
    const bool link = column == 1 && (row == RowWebSite || row == RowEmail);
    StringGridAbout->viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TfrmAbout::lblHowToUpdateClick()
{
    ShowHelpTopicOrTell(ExeFolderFile(QStringLiteral("AboutUpdate.chm")));
}

// The label's text is itself the target, so whatever FillOemPage put there is opened, less any
// surrounding spaces.
void TfrmAbout::lbltWebSiteClick()
{
    ShellOpenOrTell(lblWebSite->text().trimmed());
}

void TfrmAbout::lblEmailClick()
{
    ShellOpenOrTell(QStringLiteral("mailto:") + lblEmail->text().trimmed());
}

// Called by the constructor for the product page only. The sign has a label of its own so that its
// font and size leave the notice beside it untouched.
void TfrmAbout::TabSheetAboutShow()
{
    QFont symbol(QStringLiteral("Arial Unicode Ms"));
    symbol.setPointSize(12);
    lblNoticeSymbol->setFont(symbol);
    lblNoticeSymbol->setText(QStringLiteral("©"));
}

// The viewport's moves set the cursor, and a button release on a vendor link opens it. The event
// is handed on to the base class afterwards, so the watched widgets still get their normal
// handling.
bool TfrmAbout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGridAbout->viewport() && event->type() == QEvent::MouseMove) {
        // The position is relative to the viewport, which is what columnAt and rowAt expect.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        StringGridAboutMouseMove(StringGridAbout->columnAt(at.x()), StringGridAbout->rowAt(at.y()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lblWebSite)
            lbltWebSiteClick();
        else if (watched == lblEmail)
            lblEmailClick();
    }
    return QDialog::eventFilter(watched, event);
}

void ShowAbout(QWidget *owner)
{
    auto window = std::make_unique<TfrmAbout>(owner);
    // Must come before exec(), which returns only when the window closes; until then FrmAbout()
    // finds the window. The unique_ptr destroys it on return, and the destructor resets the
    // pointer.
    frmAbout = window.get();
    window->exec();
}
