#pragma once
// The program's rule for combo boxes: a combo box is as wide as its window's layout gives it, never wider
// than it needs for about 30 characters, however long its entries (names from the database: settlement
// styles, paying organisations, operators …). A longer entry is shown cut with "…" in the box, and whole in
// its drop-down list (as far as the screen reaches) and in the tool tip of the box and of the list's entry.
//
// InstallComboBoxRule() puts the rule into the application's style (the hint unit calls it when the
// application starts, InitializeHintUnit); ComboBoxFullText gives the text a tool tip shows.
#include <QPoint>
#include <QProxyStyle>
#include <QString>

class QComboBox;
class QWidget;

namespace qvcombo {

// The widest text a combo box makes room for, in the font of the metrics.
int TextWidthLimit(const QFontMetrics &metrics);

// The style that keeps the rule over the application's own style.
class TqvComboBoxStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
};

// Makes the rule the application's (once; nothing without a QApplication).
void InstallComboBoxRule();

// A box that lists names from the database (settlement styles, user groups, paying organisations …) keeps the
// width its window lays it out at: its entries, however long, make it no wider at all (the rule above lets a
// box grow with its entries up to its limit, which a window laid out for short names does not have room for).
// The box is as wide as its least width or least contents length, or its layout's column, makes it; one with
// neither makes room for a few characters. The rule still cuts a long name in the box and its list and
// tells it whole in the tool tips.
void KeepLaidOutWidth(QComboBox *box);

// The whole text of what a combo box shows cut: its current text (the widget is the box or its line edit),
// or the entry at `pos` of its drop-down list (the widget is the list's viewport); empty when the text is
// shown whole or the widget is none of these.
QString ComboBoxFullText(const QWidget *widget, QPoint pos);

} // namespace qvcombo
