/*
 * Edits the colours, fonts and glyphs that the room-status board is drawn with. The constructor
 * binds buttons by object name to three click handlers, repairs and loads the stored look, then
 * paints the samples. A colour or font click finds its record field through a table, a glyph click
 * by comparing button pointers. The handlers change the one record that BoardColors returns, in
 * place, so there is no separate copy to apply or cancel later. dmtolq must exist before any of
 * this runs.
 */
#include "frontdesk/forms/UfrmFangTaiColor.h"

#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/forms/UFormKit.h"
#include "frontdesk/forms/ui_UfrmFangTaiColor.h"
#include "hotel/UFangTaiColor.h"
#include "hotel/Udmtolq.h"
#include "platform/Exception.h"
#include "ui/Uqvcolor.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QPainter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace {
// Ties a button's object name to a record field through a pointer to member, so that one handler
// serves all the colours. For example, btnWaitClean leads to WaitCleanColor, and the title becomes
// the dialog's caption.
struct TColorTarget {
    const char *button;
    TColor TFangTaiColor::*field;
    const char16_t *title;
};
// The constructor binds a handler for each row, and ColorButtonClick searches the same rows. A new
// colour therefore needs a row here whose name equals the button's object name in the form.
const TColorTarget kColorTargets[] = {
    {"btnEmpty", &TFangTaiColor::EmptyColor, u"空房的背景色"},
    {"btnSanKe", &TFangTaiColor::SanKeColor, u"散客房的背景色"},
    {"btnTuanDui", &TFangTaiColor::TuanDuiColor, u"团队房的背景色"},
    {"btnWaitClean", &TFangTaiColor::WaitCleanColor, u"待清洁房的背景色"},
    {"btnZiYong", &TFangTaiColor::ZiYongColor, u"自用房的背景色"},
    {"btnRepair", &TFangTaiColor::RepairColor, u"维修房的背景色"},
    {"btnBorder", &TFangTaiColor::BorderColor, u"房态边框颜色"},
    {"btnSelBorder", &TFangTaiColor::SelBorderColor, u"选中房间时的边框颜色"},
    {"btnEmptyFontColor", &TFangTaiColor::EmptyFontColor, u"空房的字体颜色"},
    {"btnSanKeFontColor", &TFangTaiColor::SanKeFontColor, u"散客房的字体颜色"},
    {"btnTuanDuiFontColor", &TFangTaiColor::TuanDuiFontColor, u"团队房的字体颜色"},
    {"btnWaitCleanFontColor", &TFangTaiColor::WaitCleanFontColor, u"待清洁房的字体颜色"},
    {"btnZiYongFontColor", &TFangTaiColor::ZiYongFontColor, u"自用房的字体颜色"},
    {"btnRepairFontColor", &TFangTaiColor::RepairFontColor, u"维修房的字体颜色"},
};
// The counterpart of TColorTarget for fonts. The field is a TLogFontW, so FontButtonClick converts
// to QFont for the dialog and back afterwards.
struct TFontTarget {
    const char *button;
    TLogFontW TFangTaiColor::*field;
    const char16_t *title;
};
const TFontTarget kFontTargets[] = {
    {"btnEmptyFont", &TFangTaiColor::EmptyFont, u"空房的字体"},
    {"btnSanKeFont", &TFangTaiColor::SanKeFont, u"散客房的字体"},
    {"btnTuanDuiFont", &TFangTaiColor::TuanDuiFont, u"团队房的字体"},
    {"btnWaitCleanFont", &TFangTaiColor::WaitCleanFont, u"待清洁房的字体"},
    {"btnZiYongFont", &TFangTaiColor::ZiYongFont, u"自用房的字体"},
    {"btnRepairFont", &TFangTaiColor::RepairFont, u"维修房的字体"},
};

// The font parameter is the text colour, not a typeface. Without autoFillBackground a label would
// leave its Window colour unpainted and only the text would change.
void PaintSample(QLabel *label, TColor background, TColor font)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, ColorToQColor(background));
    pal.setColor(QPalette::WindowText, ColorToQColor(font));
    label->setPalette(pal);
    label->setAutoFillBackground(true);
}

// Runs a handler; a failure goes to the application's error display.
} // namespace

TFangTaiColor &BoardColors()
{
    return dmtolq->FangTaiColor();
}

// Damage is handled at two levels. If Load throws, the whole record goes to defaults and the
// reason heads the list; otherwise only the items RepairDamaged names were replaced. An undamaged
// record gives an empty list, so nothing is saved and no message appears.
void RepairBoardColors()
{
    TFangTaiColor &colors = dmtolq->FangTaiColor();
    QString reason;
    try {
        colors.Load();
    } catch (const std::exception &e) {
        reason = QString::fromUtf8(e.what());
        // A Load that threw may have filled only part of the record, so it is reset as a whole
        // before RepairDamaged looks at it.
        colors.SetDefaults();
    }
    QStringList repaired = colors.RepairDamaged();
    if (!reason.isEmpty())
        repaired.prepend(QStringLiteral("整行（%1）").arg(reason.trimmed()));
    if (!repaired.isEmpty()) {
        // Guarded so that a failing save stops neither the message below nor the opening of the
        // window.
        RunGuarded([&] { colors.Save(); });
        QvTell(QStringLiteral("保存的房态颜色设置已损坏，以下项目已恢复为系统默认值：\n") +
                   repaired.join(QStringLiteral("、")),
               TqvMsgIcon::Warning);
    }
}

TfrmFangTaiColor::TfrmFangTaiColor(QWidget *owner) : QWidget(owner), ui(std::make_unique<Ui::TfrmFangTaiColor>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmFangTaiColor"));
    PanelFangTaiColor = ui->PanelFangTaiColor;
    lblEmpty = ui->lblEmpty;
    lblSanKe = ui->lblSanKe;
    lblTuanDui = ui->lblTuanDui;
    lblWaitClean = ui->lblWaitClean;
    lblZiYong = ui->lblZiYong;
    lblRepair = ui->lblRepair;
    lblBorder = ui->lblBorder;
    lblSelBorder = ui->lblSelBorder;
    sbtnClock = ui->sbtnClock;
    sbtnNoLock = ui->sbtnNoLock;
    sbtnLock = ui->sbtnLock;
    btnDefaultSetup = ui->btnDefaultSetup;

    // The dialog members are set before any button is bound. The caller's value is written only on
    // acceptance, so a cancelled dialog leaves it as it was.
    ExecuteColorDialog = [this](QColor &color, const QString &title) {
        QColorDialog dialog(color, this);
        dialog.setWindowTitle(title);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        color = dialog.selectedColor();
        return true;
    };
    ExecuteFontDialog = [this](QFont &font, const QString &title) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this, title);
        if (ok)
            font = chosen;
        return ok;
    };
    ExecutePictureDialog = [this](const QString &title, const QString &folder) {
        return QFileDialog::getOpenFileName(this, title, folder,
                                            QStringLiteral("图形文件 (*.bmp *.png *.jpg *.jpeg *.gif *.ico)"));
    };

    // Each colour, font and picture button opens its dialog for the part of the board it names.
    const auto button = [](QWidget *at) { return static_cast<QAbstractButton *>(at); };
    // The cast in the button helper checks nothing, so a name bound through it must belong to a
    // QAbstractButton.
    std::vector<TqvFormAction> buttons;
    for (const TColorTarget &t : kColorTargets)
        buttons.push_back({t.button, "", "", [this, button](QWidget *at) { ColorButtonClick(button(at)); }});
    for (const TFontTarget &t : kFontTargets)
        buttons.push_back({t.button, "", "", [this, button](QWidget *at) { FontButtonClick(button(at)); }});
    for (const char *glyph : {"sbtnClock", "sbtnNoLock", "sbtnLock"})
        buttons.push_back({glyph, "", "", [this, button](QWidget *at) { GlyphButtonClick(button(at)); }});
    buttons.push_back({"btnDefaultSetup", "", "", [this](QWidget *) { btnDefaultSetupClick(); }});
    BindButtons(this, buttons);
    // Must come before ShowColors, which paints whatever the record holds at that moment.
    RepairBoardColors();
    ShowColors(BoardColors());
}

TfrmFangTaiColor::~TfrmFangTaiColor() = default;

// The host panel must already have a layout. Only the content panel moves; the button handlers
// still capture this window, so it has to live as long as the docked panel is in use.
void TfrmFangTaiColor::DockInto(QWidget *panel)
{
    hide();
    panel->layout()->addWidget(PanelFangTaiColor);
    // Qt hides a widget when it gets a new parent, so it is shown explicitly.
    PanelFangTaiColor->show();
}

void TfrmFangTaiColor::ShowColors(const TFangTaiColor &c)
{
    // The rows point at the fonts inside the record instead of copying them, which is fine because
    // the array ends with this call.
    const struct {
        QLabel *label;
        TColor bg, fg;
        const TLogFontW *font;
    } samples[] = {
        {lblEmpty, c.EmptyColor, c.EmptyFontColor, &c.EmptyFont},
        {lblSanKe, c.SanKeColor, c.SanKeFontColor, &c.SanKeFont},
        {lblTuanDui, c.TuanDuiColor, c.TuanDuiFontColor, &c.TuanDuiFont},
        {lblWaitClean, c.WaitCleanColor, c.WaitCleanFontColor, &c.WaitCleanFont},
        {lblZiYong, c.ZiYongColor, c.ZiYongFontColor, &c.ZiYongFont},
        {lblRepair, c.RepairColor, c.RepairFontColor, &c.RepairFont},
    };
    for (const auto &s : samples) {
        PaintSample(s.label, s.bg, s.fg);
        s.label->setFont(s.font->ToFont());
    }
    // Background and text get the same colour, which makes the label's text vanish and leaves a
    // plain swatch.
    PaintSample(lblBorder, c.BorderColor, c.BorderColor);
    PaintSample(lblSelBorder, c.SelBorderColor, c.SelBorderColor);
    sbtnClock->setIcon(QIcon(QPixmap::fromImage(c.ClockGlyph)));
    sbtnNoLock->setIcon(QIcon(QPixmap::fromImage(c.NoLockGlyph)));
    sbtnLock->setIcon(QIcon(QPixmap::fromImage(c.LockGlyph)));
}

// Painting comes before saving, so the samples agree with the record even when Save throws.
void TfrmFangTaiColor::SaveColors(TFangTaiColor &colors)
{
    ShowColors(colors);
    colors.Save(); // a failure reaches the application's handler; the record keeps the new value
}

// The record changes only after the dialog is confirmed. A null button or a name outside the table
// ends the call before any dialog opens.
void TfrmFangTaiColor::ColorButtonClick(QAbstractButton *button)
{
    TFangTaiColor &colors = BoardColors();
    const TColorTarget *target = nullptr;
    for (const TColorTarget &t : kColorTargets)
        if (button && button->objectName() == QLatin1String(t.button))
            target = &t;
    if (!target)
        return;
    QColor color = ColorToQColor(colors.*(target->field));
    if (!ExecuteColorDialog(color, QString::fromUtf16(target->title)))
        return;
    // The field pointer writes straight into the shared record; for btnBorder this sets
    // BorderColor and nothing else.
    colors.*(target->field) = static_cast<TColor>(QColorToRef(color));
    SaveColors(colors);
}

void TfrmFangTaiColor::FontButtonClick(QAbstractButton *button)
{
    TFangTaiColor &colors = BoardColors();
    const TFontTarget *target = nullptr;
    for (const TFontTarget &t : kFontTargets)
        if (button && button->objectName() == QLatin1String(t.button))
            target = &t;
    if (!target)
        return;
    // The dialog starts from the stored font, so confirming it unchanged keeps the current choice.
    QFont font = (colors.*(target->field)).ToFont();
    if (!ExecuteFontDialog(font, QString::fromUtf16(target->title)))
        return;
    FontToLogFont(font, colors.*(target->field));
    SaveColors(colors);
}

// Replaces one of the three glyphs with a 16 x 16 bitmap made from a picture file. A button that
// is none of the three still gets the dialog, under a general title, but its choice is dropped.
void TfrmFangTaiColor::GlyphButtonClick(QAbstractButton *button)
{
    TFangTaiColor &colors = BoardColors();
    QImage *glyph = button == sbtnClock    ? &colors.ClockGlyph
                    : button == sbtnNoLock ? &colors.NoLockGlyph
                    : button == sbtnLock   ? &colors.LockGlyph
                                           : nullptr;
    const QString title = glyph ? button->text() : QStringLiteral("图形符号....");
    QString folder = g_App ? g_App->GetDocumentsFolder() : QString();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Creates the starting folder if it is missing, so that the dialog can open there.
    QDir().mkpath(folder);
    const QString file = ExecutePictureDialog(title, folder);
    if (file.isEmpty() || !glyph)
        return;
    QImage picture(file);
    // Thrown before the record is touched, so an unreadable file leaves the old glyph in place.
    if (picture.isNull())
        throw Exception(QStringLiteral("不能读取图形文件 %1。").arg(QDir::toNativeSeparators(file)));
    // RGB32 has no transparency, so transparent parts of the picture turn white. A 10 x 10 picture
    // sits at the top left with white around it; of a 32 x 32 one only the top left quarter
    // remains.
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        // The inner block destroys the painter, and so ends the painting, before the bitmap is
        // copied into the record.
        QPainter p(&bitmap);
        p.drawImage(0, 0, picture); // a larger picture is cut off, not scaled
    }
    *glyph = bitmap;
    // Saving and then loading makes the buttons show the glyphs as they come back from storage,
    // not as they were painted here.
    colors.Save();
    colors.Load();
    ShowColors(colors);
}

void TfrmFangTaiColor::btnDefaultSetupClick()
{
    // Asked first because the defaults replace the whole record, including glyphs the operator
    // picked, and are saved at once.
    if (!QvAsk(QStringLiteral("要使用系统默认值吗?"), TqvMsgButtons::YesNo))
        return;
    TFangTaiColor &colors = BoardColors();
    colors.SetDefaults();
    colors.Save();
    colors.Load();
    ShowColors(colors);
}
