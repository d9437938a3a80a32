#pragma once
// The look of the room-status board (TfrmFangTaiColor): for each room state a background colour, a font
// colour and a font, the two border colours and the three small glyphs. It edits the hotel data module's
// one TFangTaiColor and saves every change at once, so the board and its companions show it at their next
// repaint. The hotel settings window docks its content panel PanelFangTaiColor into a page.
//
// The colour, font and picture dialogs go through the three Execute… members, which tests replace.
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmFangTaiColor;
}
class QAbstractButton;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class TFangTaiColor;

class TfrmFangTaiColor : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFangTaiColor(QWidget *owner);
    ~TfrmFangTaiColor() override;

    // The samples, buttons and glyph buttons take the record's look.
    void ShowColors(const TFangTaiColor &colors);
    // Moves the window's content panel into a host's panel (the settings window's page), the window itself
    // staying hidden.
    void DockInto(QWidget *panel);

    // The dialogs: true (with the value changed) when confirmed.
    std::function<bool(QColor &color, const QString &title)> ExecuteColorDialog;
    std::function<bool(QFont &font, const QString &title)> ExecuteFontDialog;
    // The chosen picture file, empty when cancelled.
    std::function<QString(const QString &title, const QString &folder)> ExecutePictureDialog;

private:
    QFrame *PanelFangTaiColor;
    QLabel *lblEmpty, *lblSanKe, *lblTuanDui, *lblWaitClean, *lblZiYong, *lblRepair, *lblBorder, *lblSelBorder;
    QToolButton *sbtnClock, *sbtnNoLock, *sbtnLock;
    QPushButton *btnDefaultSetup;
    void ColorButtonClick(QAbstractButton *button);
    void FontButtonClick(QAbstractButton *button);
    void GlyphButtonClick(QAbstractButton *button);
    void btnDefaultSetupClick();

    void SaveColors(TFangTaiColor &colors);
    std::unique_ptr<Ui::TfrmFangTaiColor> ui;
};

// The board's look: the hotel data module's record.
TFangTaiColor &BoardColors();
// Reads the stored look again; a damaged row (unreadable, or items that RepairDamaged puts back) is
// repaired, saved and told to the operator. The colours window runs it when it opens.
void RepairBoardColors();
