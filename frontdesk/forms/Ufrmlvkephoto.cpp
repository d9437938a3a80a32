/*
 * Shows one stay's photo in an image view, lets the operator replace it by scanning, opening a
 * file or cropping, and writes the result back to the stay. The constructor sets values and ranges
 * first, connects the signals next and then loads the stored photo, so the handlers see finished
 * controls. Changes of the picture come back through ImageChanged, which sets the save button and
 * the size text. Zoom and quality are each held by a text box and a spin box that update one
 * another. One window is registered at a time, and opening another frees it.
 */
#include "frontdesk/forms/Ufrmlvkephoto.h"

#include "core/ULoginUser.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/Uqvtwain.h"
#include "frontdesk/forms/UfrmGuestHint.h"
#include "frontdesk/forms/ui_Ufrmlvkephoto.h"
#include "ui/Uimageview.h"
#include "ui/Uqvmdichildmgr.h"

#include <QApplication>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// A QPointer, because the window deletes itself on close; the pointer then turns null by itself.
QPointer<TfrmLvKePhoto> g_frmLvKePhoto;

// The source choice as a list of the devices SANE knows.
bool ChooseSourceDialog(QWidget *parent, const QList<TScanSource> &sources, int &chosen)
{
    QStringList captions;
    // The captions keep the order of the sources, so the position of the picked caption is also
    // the index of the source.
    for (const TScanSource &s : sources)
        captions << s.Caption();
    bool ok = false;
    const QString picked = QInputDialog::getItem(parent, QStringLiteral("选择扫描仪"), QStringLiteral("扫描仪："),
                                                 captions, 0, false, &ok);
    // On cancel the caller's index stays untouched and false is returned.
    if (!ok)
        return false;
    chosen = int(captions.indexOf(picked));
    return chosen >= 0;
}
} // namespace

TfrmLvKePhoto *frmLvKePhoto()
{
    return g_frmLvKePhoto.data();
}

TfrmLvKePhoto::TfrmLvKePhoto(QWidget *owner, int mode, const TRoomOption &stay)
    : QWidget(owner), ui(std::make_unique<Ui::TfrmLvKePhoto>()), m_stay(stay), m_mode(mode)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    TakeControls();
    SetUpStatusBar();
    SetUpImageView();
    SetUpZoomAndQuality();
    BindCommands();
    ConnectSignals();
    LoadStoredPhoto();
    ShowGuestPanel();
    SetUpScanner();
    CreateTraceInfo(this);
}

void TfrmLvKePhoto::TakeControls()
{
    tbnScanTWain = ui->tbnScanTWain;
    tbnOpenPhotoFile = ui->tbnOpenPhotoFile;
    tbnApplyZoom = ui->tbnApplyZoom;
    tbnCutOut = ui->tbnCutOut;
    tbnSaveToDB = ui->tbnSaveToDB;
    tbnSaveToFile = ui->tbnSaveToFile;
    tbnClose = ui->tbnClose;
    EditZoom = ui->EditZoom;
    EditQuality = ui->EditQuality;
    UpDownZoom = ui->UpDownZoom;
    UpDownQuality = ui->UpDownQuality;
    ImageView = ui->ImageView;
}

void TfrmLvKePhoto::SetUpStatusBar()
{
    ui->ProgressBar1->setVisible(false);
    SizePanel = new QLabel(this);
    SizePanel->setObjectName(QStringLiteral("SizePanel"));
    SizePanel->setMinimumWidth(120);
    auto *sizeCaption = new QLabel(QStringLiteral("图像尺寸"), this);
    ui->StatusBar1->addWidget(sizeCaption);
    ui->StatusBar1->addWidget(SizePanel, 1);
    // The second pane takes the extra space when the window grows; the guest panel does not
    // stretch.
    ui->Splitter1->setStretchFactor(1, 1);
}

void TfrmLvKePhoto::SetUpImageView()
{
    // Grey work space; the pop-up menu offers the bar's buttons.
    ImageView->SetColor(QColor(0x80, 0x80, 0x80));
    PopupMenu1 = AttachControlPopup(this, {ImageView}, QStringLiteral("PopupMenu1"), [this] {
        return QList<QWidget *>{tbnScanTWain, tbnOpenPhotoFile, tbnApplyZoom, tbnCutOut,
                                tbnSaveToDB,  tbnSaveToFile,    tbnClose};
    });
}

void TfrmLvKePhoto::SetUpZoomAndQuality()
{
    // These values are set before ConnectSignals runs, so none of them reaches the image view or
    // the text boxes through the handlers.
    UpDownQuality->setRange(1, 100);
    UpDownQuality->setSingleStep(1);
    UpDownQuality->setValue(100);
    UpDownZoom->setRange(0, 800);
    UpDownZoom->setSingleStep(5);
    UpDownZoom->setValue(100);
    // The validator lets digits and an empty text through, but no sign. It does not check the
    // range; EditZoomChange does that when the text changes.
    EditZoom->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditZoom));
    EditQuality->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditQuality));
}

void TfrmLvKePhoto::BindCommands()
{
    BindButtons(this, {{"tbnScanTWain", "", "", [this](QWidget *) { tbnScanTWainClick(); }},
                       {"tbnOpenPhotoFile", "", "", [this](QWidget *) { ImageView->LoadFromFile(); }},
                       {"tbnApplyZoom", "", "",
                        [this](QWidget *) {
                            ImageView->ApplyZoomImage();
                            // The zoom is read back from the view after applying, and rounded
                            // because the spin box holds whole numbers.
                            UpDownZoom->setValue(qRound(ImageView->Zoom()));
                        }},
                       {"tbnCutOut", "", "",
                        [this](QWidget *) {
                            // Cropping without a selection is a silent no-op.
                            if (ImageView->HasSelection())
                                ImageView->CropSelection();
                        }},
                       {"tbnSaveToDB", "", "", [this](QWidget *) { tbnSaveToDBClick(); }},
                       {"tbnSaveToFile", "", "", [this](QWidget *) { ImageView->SaveToFileDlg(); }},
                       {"tbnClose", "", "", [this](QWidget *) { CloseWindow(); }}});
    if (m_mode == 1) { // viewing only
        tbnScanTWain->setEnabled(false);
        tbnCutOut->setEnabled(false);
        tbnOpenPhotoFile->setEnabled(false);
    }
}

void TfrmLvKePhoto::ConnectSignals()
{
    connect(ImageView, &TImageView::OnImageChange, this, [this] { ImageChanged(); });
    // The mode is tested again here, otherwise a selection made in a view-only window would switch
    // cropping back on.
    connect(ImageView, &TImageView::OnHasSelectionChanged, this,
            [this](bool has) { tbnCutOut->setEnabled(has && m_mode != 1); });
    connect(ImageView, &TImageView::OnZoomChanged, this,
            [this] { tbnApplyZoom->setEnabled(ImageView->Zoom() != 100.0); });
    connect(EditZoom, &QLineEdit::textChanged, this, [this] { EditZoomChange(); });
    connect(UpDownZoom, &QSpinBox::valueChanged, this, [this](int v) {
        // Compares numbers, not texts, so a typed "050" is left standing when the spin box reaches
        // 50. The test also ends the round trip between the two controls.
        if (EditZoom->text().trimmed().toInt() != v)
            EditZoom->setText(QString::number(v));
        ImageView->SetZoom(v);
    });
    connect(EditQuality, &QLineEdit::textChanged, this, [this] { EditQualityChange(); });
    connect(UpDownQuality, &QSpinBox::valueChanged, this, [this](int v) {
        // While EditQualityChange sets the spin box, the text is left as typed; a change made at
        // the spin box itself is written into the text.
        if (!m_settingQuality && EditQuality->text().trimmed().toInt() != v)
            EditQuality->setText(QString::number(v));
        // Saving is switched off after a store, so a new quality switches it on again and the same
        // picture can be stored with another compression.
        tbnSaveToDB->setEnabled(!ImageView->Picture().isNull());
    });
}

void TfrmLvKePhoto::ShowGuestPanel()
{
    // The stay's guest information on the left, without its title.
    m_guestHint = new TfrmGuestHint(this, false, &m_stay);
    m_guestHint->SetTitleVisible(false);
    m_guestHint->DockInto(ui->PanelLeft);
    m_guestHint->ShowGuest(m_stay);
}

void TfrmLvKePhoto::SetUpScanner()
{
    m_twain = std::make_unique<TQvTwain>(this);
    // A scanned picture arrives through this callback; Acquire itself only reports success or
    // failure.
    m_twain->SetImageCallback([this](const QImage &picture) { ImageCallback(picture); });
    m_twain->SetSourceChooser(
        [this](const QList<TScanSource> &sources, int &chosen) { return ChooseSourceDialog(this, sources, chosen); });
}

void TfrmLvKePhoto::CloseWindow()
{
    // Inside the MDI area the frame is closed, which closes this window with it; without a frame
    // the window closes itself.
    if (QWidget *sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
        sub->close();
    else
        close();
}

TfrmLvKePhoto::~TfrmLvKePhoto()
{
    // Clears the pointer only if it still means this window, so a window registered in the
    // meantime keeps its entry.
    if (g_frmLvKePhoto == this)
        g_frmLvKePhoto = nullptr;
}

void TfrmLvKePhoto::LoadStoredPhoto()
{
    const QImage &stored = m_photo.Load(m_stay.djlsh, 106, 126);
    if (!stored.isNull()) {
        ImageView->SetZoom(UpDownZoom->value());
        ImageView->SetSrcBitmap(stored);
    }
    // Must follow SetSrcBitmap: ImageChanged switches saving on for any picture, but a photo just
    // loaded from the store has nothing new to save.
    tbnSaveToDB->setEnabled(false);
    m_settingQuality = true;
    {
        const QSignalBlocker block(EditQuality);
        EditQuality->setText(QStringLiteral("100"));
    }
    m_settingQuality = false;
}

void TfrmLvKePhoto::ImageCallback(const QImage &picture)
{
    if (picture.isNull())
        return;
    ImageView->SetSrcBitmap(picture);
    ImageView->SetZoom(UpDownZoom->value());
    tbnSaveToDB->setEnabled(true);
}

void TfrmLvKePhoto::ImageChanged()
{
    // Starts from "nothing to save, no size", so an emptied view ends in that state without a
    // branch of its own.
    tbnSaveToDB->setEnabled(false);
    SizePanel->clear();
    if (!ImageView->Picture().isNull())
        tbnSaveToDB->setEnabled(true);
    if (ImageView->GetZoomImageWidth() > 0 || ImageView->GetZoomImageHeight() > 0)
        SizePanel->setText(
            QStringLiteral("%1 x %2").arg(ImageView->GetZoomImageWidth()).arg(ImageView->GetZoomImageHeight()));
}

void TfrmLvKePhoto::EditZoomChange()
{
    if (EditZoom->text().trimmed().isEmpty()) {
        // Changing the text calls this method again through textChanged, and that inner call sets
        // the zoom to 100.
        EditZoom->setText(QStringLiteral("100"));
        return; // the change of the text runs this again
    }
    bool ok = false;
    const int v = EditZoom->text().trimmed().toInt(&ok);
    // A number too large for an int ends here too, and the last zoom stays.
    if (!ok)
        return;
    // Typing 900 at zoom 100 sets the spin box to 800; its handler then rewrites the text as 800,
    // and the next pass changes nothing more.
    UpDownZoom->setValue(qBound(0, v, 800));
    ImageView->SetZoom(UpDownZoom->value());
}

void TfrmLvKePhoto::EditQualityChange()
{
    bool ok = false;
    const int v = EditQuality->text().trimmed().toInt(&ok);
    if (!ok)
        return; // an empty text keeps the last quality
    // The flag keeps the spin box handler from rewriting the text during typing: 150 gives quality
    // 100 while the box still shows 150.
    m_settingQuality = true;
    UpDownQuality->setValue(qBound(1, v, 100));
    m_settingQuality = false;
}

void TfrmLvKePhoto::tbnScanTWainClick()
{
    RunGuarded([this] {
        // The scanner manager is unloaded and loaded afresh for each scan, so no state of an
        // earlier session is carried over.
        m_twain->UnloadManager();
        m_twain->LoadManager(this);
        // A false result with an empty error text counts as the operator's cancel and stays
        // silent; only a real error is told.
        if (!m_twain->ChooseSource()) {
            if (!m_twain->LastError().isEmpty())
                QvTell(m_twain->LastError(), TqvMsgIcon::Warning);
            return;
        }
        // Lets waiting events, such as repainting after the source choice, run before the scan
        // starts.
        QvProcessMessages();
        TqvWaitCursor wait;
        if (!m_twain->Acquire())
            QvTell(m_twain->LastError(), TqvMsgIcon::Warning);
    });
}

void TfrmLvKePhoto::tbnSaveToDBClick()
{
    if (!g_LoginUser.CheckRight(QStringLiteral("NLvKeDengJi"), QStringLiteral("存入数据库")))
        return;
    const bool saved = RunGuarded([this] {
        TqvWaitCursor wait;
        m_photo.SaveGraphic(m_stay.djlsh, ImageView->Bitmap(), UpDownQuality->value());
    });
    // After a failed store the picture and the save button stay as they are, so the operator can
    // try again.
    if (!saved)
        return;
    // Reads the photo back, so the window shows what was really stored, and switches saving off.
    LoadStoredPhoto();
    m_guestHint->SetHintKind(0);
}

TfrmLvKePhoto *ShowFrmLvKePhoto(QWidget *owner, const TRoomOption &stay, int mode)
{
    if (g_frmLvKePhoto) {
        QWidget *old = g_frmLvKePhoto;
        // Cleared before the delete, so frmLvKePhoto() does not hand out a window that is being
        // destroyed. The old window is deleted directly, not closed, and is gone before the new
        // one is built.
        g_frmLvKePhoto = nullptr;
        if (QWidget *sub = old->parentWidget(); sub && sub->inherits("QMdiSubWindow"))
            delete sub;
        else
            delete old;
    }
    TqvWaitCursor wait;
    auto *w = new TfrmLvKePhoto(owner, mode, stay);
    g_frmLvKePhoto = w;
    SetAsMDIChildForm(w);
    w->show();
    return w;
}
