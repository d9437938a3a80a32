#pragma once
// TImageView: a scrollable picture control. It holds a picture (Picture, kept as the working bitmap at
// 100 %), shows it at a zoom in percent, centres it while it is smaller than the control, lets the user
// drag a rectangular selection with eight handles over it (blinking outline), crops the picture to the
// selection, makes the zoomed picture the new picture, and loads and saves pictures through the image kit
// (JPEG, PNG, BMP, GIF, TIFF, ICO; JPEG 2000 read).
//
//     auto *view = new TImageView(parent);
//     view->SetSrcPicture(QImage(path));      // or view->LoadFromFile() with the open dialog
//     view->SetZoom(200);                     // redraws, cancels a selection, emits OnZoomChanged
//     if (view->HasSelection()) view->CropSelection();
//     view->ApplyZoomImage();                 // the shown picture becomes the picture, zoom 100
//
// The dialogs and message boxes go through virtual functions, so tests answer them without windows.
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QScrollArea>
#include <QString>
#include <QTimer>
#include <array>

class TImageViewCanvas;

// A rectangle as its four sides (Right and Bottom exclusive), which a drag may leave reversed.
struct TqvSelRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TqvSelRect &) const = default;
    QRect ToRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

enum TCursorPosId {
    cpTopLeft = 0,
    cpTopRight,
    cpBottomRight,
    cpBottomLeft,
    cpLeft,
    cpTop,
    cpRight,
    cpBottom,
    cpInside,
    cpOutside,
};

class TImageView : public QScrollArea {
    Q_OBJECT
public:
    explicit TImageView(QWidget *parent = nullptr);
    ~TImageView() override;

    // ---- the picture ----
    // The picture (null when empty) and the format it was loaded in ("jpeg", "png" … empty otherwise).
    const QImage &Picture() const { return m_picture; }
    const QByteArray &PictureFormat() const { return m_pictureFormat; }
    // Picture assigns the image: the working bitmap follows (filled with the view's colour under
    // transparent parts), the zoomed picture is redrawn and the selection cancelled.
    void SetSrcPicture(const QImage &picture, const QByteArray &format = {});
    // The working bitmap takes the image and the zoomed picture is redrawn.
    void SetSrcBitmap(const QImage &bitmap);
    const QImage &Bitmap() const { return m_bitmap; }
    // The zoomed copy as shown.
    const QImage &ZoomImage() const { return m_zoomImage; }
    void ClearImage();

    // ---- zoom and placement ----
    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom);
    int GetZoomImageWidth() const;
    int GetZoomImageHeight() const;
    // The zoomed picture's place in the scrolled area (its Left and Top are the original's offsets).
    QRect ZoomImageRect() const { return m_imageRect; }
    // The scrolled area that shows the zoomed picture.
    QWidget *Canvas() const;

    // ---- options ----
    bool BEnableSelection() const { return m_enableSelection; }
    void SetBEnableSelection(bool on);
    bool BDrawImageBorder() const { return m_drawImageBorder; }
    void SetBDrawImageBorder(bool on);
    // The view's colour: the background and what shows under transparent parts (white at start).
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);

    // ---- selection ----
    bool HasSelection() const { return m_hasSelection; }
    // The selection in zoomed-picture pixels.
    const TqvSelRect &SelectionRect() const { return m_sel; }
    void CancelSelection();
    void InitSelection();
    bool CropSelection();
    void ApplyZoomImage();
    bool BlinkTimerActive() const { return m_blink.isActive(); }
    QColor SelectionPenColor() const { return m_penColor; }

    // The zone of the selection under a point of the zoomed picture; sets the zoomed picture's cursor.
    TCursorPosId SelectImageCursor(QPoint point);
    void ChangeSelRect(TqvSelRect &rect, int x, int y, TCursorPosId zone);
    void AdjustRect(TqvSelRect &rect) const;
    void CalcSelection(const TqvSelRect &rect);
    static bool EqualPoint(QPoint a, QPoint b) { return a == b; }

    // ---- files ----
    // The open dialog; the chosen file as LoadFromFileName does it.
    void LoadFromFile();
    // Loads the file by its extension (nothing for an extension the kit does not know, nothing on a decoding
    // failure); true when the picture changed.
    bool LoadFromFileName(const QString &fileName);
    // The save dialog; the chosen name as SaveToFileName does it.
    void SaveToFileDlg();
    // Saves under the name; without an extension the one of the filter index (1 bmp … 6 ico) is used. An
    // extension other than the six offered is refused with "Please specify a valid file extension.".
    bool SaveToFileName(const QString &fileName, int filterIndex);
    QString LastOpenedFile() const { return m_lastFileName; }
    int LastOpenFilterIndex() const { return m_openFilterIndex; }

    // The filters of the two dialogs.
    static QString OpenFilter();
    static QString SaveFilter();

    // The zoomed picture's mouse handling (the view owns the zoomed picture's mouse events).
    void ZoomImageMousePress(QMouseEvent *event);
    void ZoomImageMouseMove(QMouseEvent *event);
    void ZoomImageMouseRelease(QMouseEvent *event);
    void PaintOverlay(QPainter &painter);

signals:
    void OnImageChange(QWidget *zoomImage);
    void OnHasSelectionChanged(bool hasSelection);
    void OnZoomChanged();

protected:
    // The dialogs and boxes (tests override them). The open dialog gives the chosen file, empty when
    // cancelled, and may change the filter index.
    virtual QString PromptOpenFile(const QString &filter, int &filterIndex, const QString &initialDir);
    virtual QString PromptSaveFile(const QString &filter, int &filterIndex);
    virtual void ShowMessage(const QString &text, const QString &caption, bool warning);

    void resizeEvent(QResizeEvent *event) override;

private:
    void PictureChanged();
    void DrawZoomImage(bool reposition);
    void PositionZoomImage();
    void SetHasSelection(bool on);
    void BlinkTimer();

    QImage m_picture;
    QByteArray m_pictureFormat;
    QImage m_bitmap;
    QImage m_zoomImage;
    double m_zoom = 100.0;
    bool m_enableSelection = true;
    bool m_drawImageBorder = false;
    QColor m_color = Qt::white;

    TImageViewCanvas *m_canvas = nullptr;
    QRect m_imageRect;
    QTimer m_blink;

    bool m_hasSelection = false;
    TqvSelRect m_sel;
    QColor m_penColor = QColor(0, 0, 128);
    QColor m_penBack = Qt::white;
    std::array<QRect, 8> m_handles{};
    std::array<QRect, 4> m_sides{};
    QRect m_inside;
    QPoint m_lastPoint;
    TCursorPosId m_grabbed = cpOutside;

    int m_openFilterIndex = 0;
    QString m_lastFileName;
};
