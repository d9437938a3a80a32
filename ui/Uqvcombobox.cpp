/*
 * Limits how wide combo boxes grow and finds out which of their texts are cut. InstallComboBoxRule
 * wraps the application style in TqvComboBoxStyle, which caps the size a box asks for and elides
 * the label it paints. ComboBoxFullText repeats the measurement for a tool tip, and shares
 * LabelRoom with the painting so that both agree on when a non-editable box's text is cut.
 */
#include "ui/Uqvcombobox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionComboBox>

namespace qvcombo {

namespace {

// Room for text a combo box's own label leaves in its edit field (the style draws the text 1 pixel in from
// each side, after the icon).
int LabelRoom(const QStyleOptionComboBox &option, const QRect &editField)
{
    int room = editField.width() - 2;
    // With a 16 pixel wide icon, a field 100 wide leaves 100 - 2 - (16 + 4) = 78 for the text.
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    return room;
}

// The characters a box of names makes room for when its window gives it no width of its own.
constexpr int kLeastNameCharacters = 8;

const QComboBox *ComboOf(const QWidget *widget)
{
    // Starts at the widget itself, so the box is found from its line edit or its list's viewport
    // too; null gives null.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (auto *combo = qobject_cast<const QComboBox *>(w))
            return combo;
    return nullptr;
}

} // namespace

int TextWidthLimit(const QFontMetrics &metrics)
{
    return 28 * metrics.horizontalAdvance(QLatin1Char('X'));
}

QSize TqvComboBoxStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contentsSize,
                                         const QWidget *widget) const
{
    if (type == CT_ComboBox && option) {
        // The contents are the widest entry: the box makes room for no more than the limit.
        QSize limited = contentsSize;
        // Capped before the base style adds its frame and arrow: if X is 9 pixels wide, a 400 wide
        // entry counts as 28 * 9 = 252.
        limited.setWidth(std::min(contentsSize.width(), TextWidthLimit(option->fontMetrics)));
        return QProxyStyle::sizeFromContents(type, option, limited, widget);
    }
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

void TqvComboBoxStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                                   const QWidget *widget) const
{
    if (element == CE_ComboBoxLabel) {
        // An editable box shows its text in its line edit, so only the label of a non-editable one
        // is elided.
        if (const auto *box = qstyleoption_cast<const QStyleOptionComboBox *>(option); box && !box->editable) {
            QStyleOptionComboBox shown(*box);
            const QRect field = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget);
            shown.currentText = box->fontMetrics.elidedText(box->currentText, Qt::ElideRight, LabelRoom(*box, field));
            QProxyStyle::drawControl(element, &shown, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void InstallComboBoxRule()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QStyle *current = QApplication::style();
    if (dynamic_cast<TqvComboBoxStyle *>(current))
        return;
    // The base goes in by name, so the proxy creates its own instance instead of taking over the
    // style being replaced.
    QApplication::setStyle(new TqvComboBoxStyle(current ? current->name() : QString()));
}

void KeepLaidOutWidth(QComboBox *box)
{
    if (!box)
        return;
    // This policy sizes the box from its minimum contents length, not from its entries.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    if (box->minimumWidth() == 0 && box->minimumContentsLength() == 0)
        box->setMinimumContentsLength(kLeastNameCharacters);
}

QString ComboBoxFullText(const QWidget *widget, QPoint pos)
{
    const QComboBox *combo = ComboOf(widget);
    if (!combo)
        return QString();
    // An entry of the drop-down list (its view's viewport).
    if (const auto *view = qobject_cast<const QAbstractItemView *>(widget->parentWidget());
        view && view->viewport() == widget && view == combo->view()) {
        // Past the last entry the index is invalid, and the result is empty.
        const QModelIndex index = view->indexAt(pos);
        const QString text = index.data(Qt::DisplayRole).toString();
        const int room = view->visualRect(index).width() - 8; // the entry's margins
        return index.isValid() && view->fontMetrics().horizontalAdvance(text) > room ? text : QString();
    }
    if (widget != combo && widget != combo->lineEdit())
        return QString();
    const QString text = combo->currentText();
    if (text.isEmpty())
        return QString();
    if (const QLineEdit *edit = combo->lineEdit()) {
        const QMargins margins = edit->textMargins();
        return combo->fontMetrics().horizontalAdvance(text) > edit->width() - margins.left() - margins.right() - 4
                   ? text
                   : QString();
    }
    // Rebuilt to match what the box paints with, since the style derives the edit field from it.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = text;
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    return combo->fontMetrics().horizontalAdvance(text) > LabelRoom(option, field) ? text : QString();
}

} // namespace qvcombo
