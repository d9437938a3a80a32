/*
 * Shows a picture at a chosen zoom inside a scroll area and lets the user mark, move, resize and
 * crop a rectangle on it. An assigned picture is flattened into m_bitmap, scaled from there into
 * m_zoomImage, placed through m_imageRect and painted by the canvas. The canvas sends its mouse
 * events back to the view, which subtracts the top left of m_imageRect, so m_sel is held in pixels
 * of the zoomed picture and loses its meaning when the zoom or the picture changes. File dialogs
 * and messages go through virtual functions, and the image kit does the decoding and encoding.
 */
#include "ui/Uimageview.h"

#include "platform/UqvImageKit.h"
#include "ui/Uqvcontrolsfunc.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

// The scrolled area: paints the background, the zoomed picture, its frame and the selection overlay, and
// hands the mouse over the picture to the view.
class TImageViewCanvas : public QWidget {
public:
    // Mouse tracking delivers moves without a pressed button, which the view needs to change the
    // cursor while the pointer hovers over a selection.
    explicit TImageViewCanvas(TImageView *view) : QWidget(nullptr), m_view(view) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_view->Color());
        const QRect r = m_view->ZoomImageRect();
        if (!m_view->ZoomImage().isNull())
            p.drawImage(r.topLeft(), m_view->ZoomImage());
        m_view->PaintOverlay(p);
    }
    void mousePressEvent(QMouseEvent *e) override { m_view->ZoomImageMousePress(e); }
    void mouseMoveEvent(QMouseEvent *e) override { m_view->ZoomImageMouseMove(e); }
    void mouseReleaseEvent(QMouseEvent *e) override { m_view->ZoomImageMouseRelease(e); }

private:
    TImageView *m_view;
};

namespace {

// The order is shared: SaveFilter builds its entries from it, SaveToFileName looks up filter index
// minus one here, and SaveToFileDlg relies on jpg being second and png third.
const char *const kSaveExtensions[] = {"bmp", "jpg", "png", "gif", "tif", "ico"};

// Sorts the sides, so reversed input still gives a proper rectangle. The larger values land in
// right() and bottom(), which Inside and Frame3D treat as exclusive; width() would count one pixel
// more.
QRect Normal(int l, int t, int r, int b)
{
    return QRect(QPoint(qMin(l, r), qMin(t, b)), QPoint(qMax(l, r), qMax(t, b)));
}

// A rectangle of the original's kind (right and bottom exclusive) around a point, ±4.
QRect Handle(int x, int y)
{
    return Normal(x - 4, y - 4, x + 4, y + 4);
}

// Used instead of QRect::contains, which includes the right and bottom edges. The handle around x
// = 10 spans 6 to 14 and is hit from 6 to 13.
bool Inside(const QRect &r, QPoint p)
{
    // As the platform's point-in-rectangle test: right and bottom edges excluded.
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// Draws nested one-pixel frames, moving inwards by one each pass. The bottomRight lines come
// second and so own the top right and bottom left corner pixels.
void Frame3D(QPainter &p, QRect r, const QColor &topLeft, const QColor &bottomRight, int width)
{
    for (int i = 0; i < width; ++i) {
        p.setPen(topLeft);
        p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
        p.setPen(bottomRight);
        p.drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom() - 1);
        p.drawLine(r.left(), r.bottom() - 1, r.right() - 1, r.bottom() - 1);
        r.adjust(1, 1, -1, -1);
    }
}

} // namespace

TImageView::TImageView(QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::StyledPanel);
    resize(185, 185);
    // PositionZoomImage sizes the canvas itself; a resizable widget would be sized by the scroll
    // area instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    m_canvas = new TImageViewCanvas(this);
    // The scroll area takes ownership of the canvas here, so the destructor has nothing to delete.
    setWidget(m_canvas);
    m_blink.setInterval(1000);
    connect(&m_blink, &QTimer::timeout, this, &TImageView::BlinkTimer);
    PositionZoomImage();
}

TImageView::~TImageView() = default;

QWidget *TImageView::Canvas() const
{
    return m_canvas;
}

void TImageView::SetColor(const QColor &color)
{
    m_color = color;
    m_canvas->update();
}

// Switching off hides the outline and ignores the mouse but keeps m_sel and m_hasSelection, so the
// same selection shows again when switched back on.
void TImageView::SetBEnableSelection(bool on)
{
    m_enableSelection = on;
    m_canvas->update();
}

void TImageView::SetBDrawImageBorder(bool on)
{
    m_drawImageBorder = on;
    m_canvas->update();
}

// ---- picture ---------------------------------------------------------------------------------------------

void TImageView::SetSrcPicture(const QImage &picture, const QByteArray &format)
{
    m_picture = picture;
    m_pictureFormat = picture.isNull() ? QByteArray() : format;
    PictureChanged();
}

// Rebuilds the working bitmap and everything derived from it. The selection is cancelled last, so
// handlers of OnImageChange still see the earlier one.
void TImageView::PictureChanged()
{
    if (m_picture.isNull() || m_picture.width() == 0 || m_picture.height() == 0) {
        m_bitmap = QImage();
        DrawZoomImage(true);
    } else {
        QImage bmp(m_picture.size(), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, and RGB32 keeps no transparency, so the view's
        // colour must be laid down before the picture is drawn over it.
        bmp.fill(m_color);
        {
            QPainter p(&bmp);
            p.drawImage(0, 0, m_picture);
        }
        m_bitmap = bmp;
        DrawZoomImage(true);
    }
    CancelSelection();
}

void TImageView::SetSrcBitmap(const QImage &bitmap)
{
    // Converts the image directly, without painting it over m_color as PictureChanged does.
    m_bitmap = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGB32);
    // The picture stays equal to the working bitmap.
    m_picture = m_bitmap;
    // With no format recorded, SaveToFileDlg preselects its first filter, bmp.
    m_pictureFormat.clear();
    DrawZoomImage(true);
    // A selection over the earlier picture means nothing on the new one.
    CancelSelection();
}

void TImageView::ClearImage()
{
    // Cancelling first makes OnHasSelectionChanged arrive before the OnImageChange of the emptied
    // view.
    CancelSelection();
    SetSrcPicture(QImage());
}

// ---- zoom and placement ----------------------------------------------------------------------------------

void TImageView::SetZoom(double zoom)
{
    // The value is stored unchecked; DrawZoomImage shows nothing for a zoom that gives an empty or
    // too large picture.
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    DrawZoomImage(true);
    if (m_hasSelection)
        InitSelection();
    emit OnZoomChanged();
}

int TImageView::GetZoomImageWidth() const
{
    return m_zoomImage.width();
}

int TImageView::GetZoomImageHeight() const
{
    return m_zoomImage.height();
}

// Scales from m_bitmap each time, not from the previous zoomed copy, so repeated zooming does not
// add up losses.
void TImageView::DrawZoomImage(bool reposition)
{
    m_zoomImage = QImage();
    const double f = m_zoom * 0.01;
    // Sizes are cut to whole pixels: 333 at 50 % gives 166, and a side below one pixel gives 0 and
    // no picture. The 64-bit type lets oversized results be compared with the limits below instead
    // of overflowing an int.
    const qint64 w = m_bitmap.isNull() ? 0 : qint64(m_bitmap.width() * f);
    const qint64 h = m_bitmap.isNull() ? 0 : qint64(m_bitmap.height() * f);
    // A zoom that would need an absurd amount of memory shows nothing rather than failing.
    if (w > 0 && h > 0 && w <= 32767 && h <= 32767 && w * h <= TqvImageKit::MaxPixels * 4)
        m_zoomImage = m_bitmap.scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Only the size changes here; the position is still the old one until PositionZoomImage runs.
    m_imageRect.setSize(m_zoomImage.isNull() ? QSize(0, 0) : m_zoomImage.size());
    m_canvas->update();
    if (reposition)
        PositionZoomImage();
    emit OnImageChange(m_canvas);
}

// Also runs on every resize of the view, which scrolls a picture larger than the viewport back to
// its start.
void TImageView::PositionZoomImage()
{
    const QSize client = viewport()->size();
    const QSize pic = m_imageRect.size();
    // At least the viewport's size, so that the background fills it and a small picture has room
    // to be centred; larger for a larger picture, which gives the scroll bars their range.
    m_canvas->resize(qMax(client.width(), pic.width()), qMax(client.height(), pic.height()));
    QPoint at = m_imageRect.topLeft();
    if (pic.width() > client.width()) {
        horizontalScrollBar()->setValue(0);
        at.setX(0);
    } else if (pic.width() < client.width()) {
        // A picture 100 wide in a viewport 300 wide starts at x = 100.
        at.setX((client.width() - pic.width()) / 2);
    }
    if (pic.height() > client.height()) {
        verticalScrollBar()->setValue(0);
        at.setY(0);
    } else if (pic.height() < client.height()) {
        at.setY((client.height() - pic.height()) / 2);
    }
    m_imageRect.moveTopLeft(at);
    m_canvas->update();
}

void TImageView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    PositionZoomImage();
}

// ---- selection -------------------------------------------------------------------------------------------

void TImageView::SetHasSelection(bool on)
{
    // The signal goes out only on a real change, so callers may reset freely.
    if (m_hasSelection == on)
        return;
    m_hasSelection = on;
    emit OnHasSelectionChanged(on);
}

void TImageView::InitSelection()
{
    // Done before m_sel is cleared, so a handler of OnHasSelectionChanged can still read the
    // rectangle being dropped.
    SetHasSelection(false);
    m_sel = TqvSelRect();
    m_handles.fill(QRect());
    m_sides.fill(QRect());
    m_inside = QRect();
    m_canvas->unsetCursor();
    m_canvas->update();
}

void TImageView::CancelSelection()
{
    m_blink.stop();
    InitSelection();
    m_canvas->update();
}

// Fills m_handles, m_sides and m_inside in the coordinates of its argument. SelectImageCursor
// passes picture coordinates and PaintOverlay canvas coordinates, so the results hold only until
// the other one runs; call this right before reading them.
void TImageView::CalcSelection(const TqvSelRect &r)
{
    const int l = r.Left, t = r.Top, rr = r.Right, b = r.Bottom;
    // Sides 10, 20, 110, 60 give the middle 60, 40, so the top middle handle spans x 56 to 64 and
    // y 16 to 24.
    const int mx = l + (rr - l) / 2, my = t + (b - t) / 2;
    // Corners come first, in the order of cpTopLeft to cpBottomLeft, because SelectImageCursor
    // turns the array index into the zone.
    m_handles = {Handle(l, t),  Handle(rr, t), Handle(rr, b),  Handle(l, b),
                 Handle(l, my), Handle(mx, t), Handle(rr, my), Handle(mx, b)};
    // Left, top, right, bottom, matching the order from cpLeft on. When a selection is under 8
    // pixels wide or high the inner ends cross, and Normal sorts them again.
    m_sides = {Normal(l - 4, t + 4, l + 4, b - 4), Normal(l + 4, t - 4, rr - 4, t + 4),
               Normal(rr - 4, t + 4, rr + 4, b - 4), Normal(l + 4, b - 4, rr - 4, b + 4)};
    m_inside = Normal(l + 4, t + 4, rr - 4, b - 4);
}

// The first hit wins: corners, then sides, then the inside. In a small selection, where these
// overlap, the corners are therefore preferred. The middle handles are not tested, as they lie
// over the side strips.
TCursorPosId TImageView::SelectImageCursor(QPoint point)
{
    TCursorPosId id = cpOutside;
    if (m_hasSelection) {
        CalcSelection(m_sel);
        for (int i = 0; i < 4 && id == cpOutside; ++i)
            if (Inside(m_handles[size_t(i)], point))
                id = TCursorPosId(i);
        for (int i = 0; i < 4 && id == cpOutside; ++i)
            if (Inside(m_sides[size_t(i)], point))
                id = TCursorPosId(cpLeft + i);
        if (id == cpOutside && Inside(m_inside, point))
            id = cpInside;
    }
    // Indexed by TCursorPosId, so it needs one entry per enumerator in the same order, ending with
    // the arrow for cpOutside.
    static const Qt::CursorShape shapes[] = {
        Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeHorCursor,
        Qt::SizeVerCursor,   Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeAllCursor,   Qt::ArrowCursor};
    m_canvas->setCursor(shapes[id]);
    return id;
}

// Moves the sides of the zone by the distance from m_lastPoint. From (50, 40) to (53, 38) with
// cpTopRight, Right grows by 3 and Top falls by 2. Nothing is clamped or sorted here, so sides may
// cross during a drag until AdjustRect runs.
void TImageView::ChangeSelRect(TqvSelRect &r, int x, int y, TCursorPosId zone)
{
    const int dx = x - m_lastPoint.x(), dy = y - m_lastPoint.y();
    switch (zone) {
    case cpTopLeft:
        r.Left += dx;
        r.Top += dy;
        break;
    case cpTopRight:
        r.Right += dx;
        r.Top += dy;
        break;
    case cpBottomRight:
        r.Right += dx;
        r.Bottom += dy;
        break;
    case cpBottomLeft:
        r.Left += dx;
        r.Bottom += dy;
        break;
    case cpLeft:
        r.Left += dx;
        break;
    case cpTop:
        r.Top += dy;
        break;
    case cpRight:
        r.Right += dx;
        break;
    case cpBottom:
        r.Bottom += dy;
        break;
    // Both sides of each axis move together, which keeps the size.
    case cpInside:
        r.Left += dx;
        r.Right += dx;
        r.Top += dy;
        r.Bottom += dy;
        break;
    case cpOutside:
        break;
    }
    m_canvas->update();
    // Without this the next move would add the same distance again.
    m_lastPoint = QPoint(x, y);
}

// Sorts first, then clamps. In a picture 100 wide, Left 120 and Right 30 become 30 and 100. A
// selection moved past the edge is cut there, not pushed back. The full width and height are
// allowed because Right and Bottom are exclusive.
void TImageView::AdjustRect(TqvSelRect &r) const
{
    if (r.Left > r.Right)
        std::swap(r.Left, r.Right);
    if (r.Top > r.Bottom)
        std::swap(r.Top, r.Bottom);
    const int w = GetZoomImageWidth(), h = GetZoomImageHeight();
    r.Left = qBound(0, r.Left, w);
    r.Right = qBound(0, r.Right, w);
    r.Top = qBound(0, r.Top, h);
    r.Bottom = qBound(0, r.Bottom, h);
}

void TImageView::ZoomImageMousePress(QMouseEvent *event)
{
    if (!m_enableSelection)
        return;
    // Comes before the button test, so a press of another button also gives the view the focus.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint() - m_imageRect.topLeft();
    // Only the zoomed picture takes presses.
    if (!m_imageRect.contains(event->position().toPoint()))
        return;
    m_lastPoint = pos;
    m_grabbed = SelectImageCursor(pos);
    if (m_hasSelection && m_grabbed == cpOutside)
        CancelSelection();
    // The pressed point becomes the fixed corner of a new selection. m_hasSelection stays false
    // until the mouse moves, so a mere click selects nothing.
    if (!m_hasSelection)
        m_sel = {pos.x(), pos.y(), pos.x(), pos.y()};
}

void TImageView::ZoomImageMouseMove(QMouseEvent *event)
{
    if (!m_enableSelection)
        return;
    const QPoint pos = event->position().toPoint() - m_imageRect.topLeft();
    // Runs for hovering moves too, which keeps the cursor in step with the zone under the pointer.
    const TCursorPosId zone = SelectImageCursor(pos);
    if (!(event->buttons() & Qt::LeftButton) || m_imageRect.isEmpty())
        return;
    bool changed = false;
    if (m_hasSelection && zone != cpOutside) {
        // The first zone met is kept for the following moves, so crossing another handle does not
        // change what is being dragged.
        if (m_grabbed == cpOutside)
            m_grabbed = zone;
        ChangeSelRect(m_sel, pos.x(), pos.y(), m_grabbed);
        changed = true;
    } else if (m_hasSelection && zone == cpOutside && m_grabbed != cpOutside) {
        // A fast pointer can leave the zone between two events; the drag goes on with the zone it
        // grabbed.
        ChangeSelRect(m_sel, pos.x(), pos.y(), m_grabbed);
        changed = true;
    }
    m_lastPoint = pos;
    if (changed)
        return;
    // Here a new selection is being drawn: Left and Top stay at the pressed point and the other
    // two sides follow the pointer, possibly to its left or above it.
    m_sel.Right = pos.x();
    m_sel.Bottom = pos.y();
    SetHasSelection(true);
    m_canvas->update();
    m_lastPoint = pos;
}

void TImageView::ZoomImageMouseRelease(QMouseEvent *)
{
    if (!m_enableSelection)
        return;
    if (m_hasSelection) {
        // The drag is over, so crossed or overhanging sides are put right before the selection is
        // used.
        AdjustRect(m_sel);
        m_blink.start();
    }
    m_canvas->update();
}

void TImageView::BlinkTimer()
{
    // InitSelection drops a selection without stopping the timer, so a tick may find none.
    if (!m_hasSelection)
        return;
    // Swaps the two colours of the outline; the pen colour alone tells which phase is showing.
    if (m_penColor == QColor(0, 0, 128)) {
        m_penColor = Qt::white;
        m_penBack = QColor(0, 0, 128);
    } else {
        m_penColor = QColor(0, 0, 128);
        m_penBack = Qt::white;
    }
    m_canvas->update();
}

void TImageView::PaintOverlay(QPainter &p)
{
    if (m_drawImageBorder && !m_imageRect.isEmpty()) {
        const QRect r = m_imageRect.adjusted(-4, -4, 4, 4);
        const QColor face = palette().color(QPalette::Button), shadow = palette().color(QPalette::Dark);
        Frame3D(p, r, face, shadow, 2);
        Frame3D(p, r.adjusted(2, 2, -2, -2), shadow, face, 2);
    }
    if (!m_enableSelection || !m_hasSelection)
        return;
    const QPoint o = m_imageRect.topLeft();
    // A shifted copy for drawing: with the picture at (40, 30), a selection from (10, 10) to (60,
    // 50) is drawn from (50, 40) to (100, 80), and m_sel stays as it is.
    const TqvSelRect s{m_sel.Left + o.x(), m_sel.Top + o.y(), m_sel.Right + o.x(), m_sel.Bottom + o.y()};
    CalcSelection(s);
    p.save();
    // In opaque mode the gaps between the dots are painted with m_penBack, so the outline shows
    // both colours and stays visible on light and dark pictures.
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(m_penBack);
    p.setPen(QPen(m_penColor, 1, Qt::DotLine));
    const QPoint pts[] = {{s.Left, s.Top}, {s.Right, s.Top}, {s.Right, s.Bottom}, {s.Left, s.Bottom}, {s.Left, s.Top}};
    p.drawPolyline(pts, 5);
    p.setBackgroundMode(Qt::TransparentMode);
    const QColor face = palette().color(QPalette::Button), shadow = palette().color(QPalette::Dark);
    for (const QRect &h : m_handles) {
        Frame3D(p, h, face, shadow, 1);
        p.fillRect(h.adjusted(1, 1, -1, -1), QColor(0, 128, 128));
    }
    p.restore();
}

bool TImageView::CropSelection()
{
    if (!m_hasSelection) {
        ShowMessage(QStringLiteral("Please select a area to crop,you can select a area by moving the mouse in the "
                                   "image area and pressing the left mouse button."),
                    QStringLiteral("Prompt"), false);
        return false;
    }
    const double f = m_zoom * 0.01;
    if (f <= 0 || m_bitmap.isNull())
        return false;
    // Works on a copy, since m_sel may still be reversed or overhanging if this is called during a
    // drag.
    TqvSelRect n = m_sel;
    AdjustRect(n);
    // Converts zoomed pixels back to bitmap pixels, dropping fractions: at 200 %, the sides 20 and
    // 101 become 10 and 50.
    const int l = int(n.Left / f), t = int(n.Top / f), r = int(n.Right / f), b = int(n.Bottom / f);
    const QImage cut = m_bitmap.copy(l, t, qMax(0, r - l), qMax(0, b - t));
    // The cut becomes the new picture with no format, and is shown at the current zoom.
    SetSrcPicture(cut);
    InitSelection();
    return true;
}

void TImageView::ApplyZoomImage()
{
    if (m_zoomImage.isNull())
        return;
    if (m_zoom != 100.0) {
        m_picture = m_zoomImage;
        m_pictureFormat.clear();
        m_bitmap = m_zoomImage;
        CancelSelection();
        // Set directly, after the zoomed copy has become the bitmap: 400 pixels at 50 % are now a
        // picture of 200 at 100 %, the same size on screen. OnZoomChanged must therefore be
        // emitted by hand below.
        m_zoom = 100.0;
        DrawZoomImage(true);
        emit OnZoomChanged();
    }
}

// ---- files -----------------------------------------------------------------------------------------------

QString TImageView::OpenFilter()
{
    // Text and pattern alternate between the bars. LoadFromFile counts the entries by their "|*",
    // so each pattern must start with a star and no text may.
    return QStringLiteral("Graphic file(*.jpg,*.png,*.bmp,*.gif,*.pcx,*.wmf,*.emf,*.tif,*.ico)|*.jpg;*.png;*.bmp;*.gif;"
                          "*.pcx;*.wmf;*.emf;*.tif;*.ico"
                          "|jpg file(*.jpg,*.jpeg)|*.jpg;*.jpeg|png file(*.png)|*.png|bmp file(*.bmp)|*.bmp"
                          "|gif file(*.gif)|*.gif|pcx file(*.pcx)|*.pcx|tif file(*.tif)|*.tif|wmf file(*.wmf)|*.wmf"
                          "|emf file(*.emf)|*.emf|ico file(*.ico)|*.ico");
}

QString TImageView::SaveFilter()
{
    QStringList parts;
    for (const char *e : kSaveExtensions) {
        const QString x = QString::fromLatin1(e);
        parts << x + QStringLiteral(" file(*.") + x + QStringLiteral(")|*.") + x;
    }
    return parts.join(QLatin1Char('|'));
}

void TImageView::LoadFromFile()
{
    const QString filter = OpenFilter();
    const int count = int(filter.count(QStringLiteral("|*")));
    int index = (m_openFilterIndex > 1 && m_openFilterIndex <= count) ? m_openFilterIndex : 1;
    QString dir;
    if (!m_lastFileName.isEmpty() && QFileInfo(m_lastFileName).absoluteDir().exists())
        dir = QFileInfo(m_lastFileName).absolutePath();
    const QString file = PromptOpenFile(filter, index, dir);
    if (file.isEmpty())
        return;
    m_openFilterIndex = index;
    // Remembered before loading, so the next dialog opens in this folder even if the file cannot
    // be read.
    m_lastFileName = file;
    LoadFromFileName(file);
}

bool TImageView::LoadFromFileName(const QString &fileName)
{
    // The extension alone selects the decoder. Both early returns leave the current picture
    // untouched.
    const int format = TqvImageKit::FormatFromExtension(QFileInfo(fileName).suffix());
    if (format == TqvImageKit::ifUnknown)
        return false;
    TqvImageKit kit;
    if (!kit.Load(fileName, format))
        return false;
    // Indexed by the kit's format number, so the order must follow its constants; SaveToFileDlg
    // compares against "jpeg" and "png".
    static const char *const names[] = {"", "bmp", "gif", "jpeg", "png", "ico", "tiff", "jp2", "j2k"};
    SetSrcPicture(kit.Image(), QByteArray(names[format]));
    return true;
}

void TImageView::SaveToFileDlg()
{
    if (m_picture.isNull())
        return;
    int index = 1;
    if (m_pictureFormat == "jpeg")
        index = 2;
    else if (m_pictureFormat == "png")
        index = 3;
    const QString file = PromptSaveFile(SaveFilter(), index);
    if (file.isEmpty())
        return;
    SaveToFileName(file, index);
}

bool TImageView::SaveToFileName(const QString &fileName, int filterIndex)
{
    const QFileInfo info(fileName);
    QString ext = info.fileName().contains(QLatin1Char('.')) ? info.suffix() : QString();
    // The filter supplies the extension only when the name has none: "photo" with index 2 becomes
    // "photo.jpg", while "scan.v2" keeps "v2" and is refused below.
    if (ext.isEmpty() && filterIndex >= 1 && filterIndex <= 6)
        ext = QString::fromLatin1(kSaveExtensions[filterIndex - 1]);
    bool known = false;
    for (const char *e : kSaveExtensions)
        known = known || ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0;
    if (!known) {
        ShowMessage(QStringLiteral("Please specify a valid file extension."), QStringLiteral("Prompt"), false);
        return false;
    }
    QString name = fileName;
    if (info.suffix().isEmpty() || !info.fileName().contains(QLatin1Char('.')))
        name = fileName + QLatin1Char('.') + ext;
    else
        name = fileName.left(fileName.size() - info.suffix().size()) + ext;
    // The test above ignores case, so "PNG" gets this far and is lowered for the lookup.
    const int format = TqvImageKit::FormatFromExtension(ext.toLower());
    TqvImageKit kit;
    // Saves the working bitmap at its own size, whatever the zoom, with transparent parts already
    // filled.
    kit.SetImage(m_bitmap.isNull() ? m_picture : m_bitmap);
    if (format == TqvImageKit::ifGif || format == TqvImageKit::ifIco || format == TqvImageKit::ifTif)
        kit.ReduceTo8Bits();
    if (!kit.Save(name, format)) {
        ShowMessage(kit.LastError(), QStringLiteral("Error"), true);
        return false;
    }
    return true;
}

// ---- dialogs ---------------------------------------------------------------------------------------------

namespace {
// "text|pattern;pattern|…" as Qt's name filters "text (pattern pattern)".
QStringList QtFilters(const QString &filter)
{
    // Takes the parts in pairs and ignores a last one without a partner. "png file(*.png)|*.png"
    // becomes "png file(*.png) (*.png)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                   QLatin1Char(')');
    return out;
}
} // namespace

QString TImageView::PromptOpenFile(const QString &filter, int &filterIndex, const QString &initialDir)
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::HideNameFilterDetails, false);
    dlg.setFilter(dlg.filter() | QDir::Hidden);
    const QStringList filters = QtFilters(filter);
    dlg.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dlg.selectNameFilter(filters[filterIndex - 1]);
    if (!initialDir.isEmpty())
        dlg.setDirectory(initialDir);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    // Filter indexes count from 1, and a name not found gives 0. A cancelled dialog returns
    // earlier and leaves the caller's index alone.
    filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return dlg.selectedFiles().constFirst();
}

QString TImageView::PromptSaveFile(const QString &filter, int &filterIndex)
{
    QFileDialog dlg(this);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    const QStringList filters = QtFilters(filter);
    dlg.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size())
        dlg.selectNameFilter(filters[filterIndex - 1]);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    filterIndex = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
    return dlg.selectedFiles().constFirst();
}

void TImageView::ShowMessage(const QString &text, const QString &caption, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, caption, text, QMessageBox::Ok, this);
    ExecMessageBox(box);
}
