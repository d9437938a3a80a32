#pragma once
// The guest photo window (TfrmLvKePhoto, "旅客证件"): an MDI child in which the operator scans a guest's
// identity document or photo (through the scanner client, SANE behind it) or loads it from a picture file,
// crops and scales it in the image view, and stores it as the stay's JPEG photo. The left side shows the
// stay's guest information. The window keeps the stay it was opened for, whatever the desk selects later.
#include "hotel/UGuestInfo.h"
#include "hotel/URoomOption.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmLvKePhoto;
}
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;
class TfrmGuestHint;
class TImageView;
class TQvTwain;

class TfrmLvKePhoto : public QWidget {
    Q_OBJECT
public:
    // mode 0 normal, 1 view only (no scanning, cropping or opening files).
    TfrmLvKePhoto(QWidget *owner, int mode, const TRoomOption &stay);
    ~TfrmLvKePhoto() override;

    const TRoomOption &Stay() const { return m_stay; }
    int Mode() const { return m_mode; }
    TQvTwain &Twain() { return *m_twain; }

    // The scanner's picture (the image callback).
    void ImageCallback(const QImage &picture);
    void LoadStoredPhoto();

private:
    QToolButton *tbnScanTWain, *tbnOpenPhotoFile, *tbnApplyZoom, *tbnCutOut, *tbnSaveToDB, *tbnSaveToFile, *tbnClose;
    QLineEdit *EditZoom, *EditQuality;
    QSpinBox *UpDownZoom, *UpDownQuality;
    TImageView *ImageView;
    QLabel *SizePanel;
    QMenu *PopupMenu1; // the picture's pop-up menu: the tool bar's buttons
    TfrmGuestHint *GuestHint() const { return m_guestHint; }
    void tbnScanTWainClick();
    void tbnSaveToDBClick();

    void TakeControls();
    void SetUpStatusBar();
    void SetUpImageView();
    void SetUpZoomAndQuality();
    void BindCommands();
    void ConnectSignals();
    void ShowGuestPanel();
    void SetUpScanner();
    void CloseWindow();
    void EditZoomChange();
    void EditQualityChange();
    void ImageChanged();

    std::unique_ptr<Ui::TfrmLvKePhoto> ui;
    TRoomOption m_stay;
    int m_mode;
    TLvKePhoto m_photo;
    TfrmGuestHint *m_guestHint = nullptr;
    std::unique_ptr<TQvTwain> m_twain;
    bool m_settingQuality = false;
};

// Frees a photo window still open and opens the window for the stay (mode 0 normal, 1 view only).
TfrmLvKePhoto *ShowFrmLvKePhoto(QWidget *owner, const TRoomOption &stay, int mode);
// The open photo window, null when none.
TfrmLvKePhoto *frmLvKePhoto();
