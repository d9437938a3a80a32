#pragma once
// A one-line label that shows a name of any length (a user group's, a settlement style's, from the database)
// without ever widening its window: it makes room for no more than a combo box does (about 28 capital
// letters, qvcombo::TextWidthLimit), takes the room its layout gives it, and shows a text longer than that
// room cut with "…". The program's hint window (InitializeHintUnit) then tells the text whole in the label's
// tool tip, before the label's own tip. It is set like any QLabel (setText, from a .ui layout as a promoted
// QLabel); plain text only.
//
//     auto *title = new TqvElidedLabel(panel);
//     title->setText(group + QStringLiteral(" 的操作权限"));   // a long name: "管理层…" and the whole in the tip
#include <QLabel>
#include <QString>

class TqvElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TqvElidedLabel(QWidget *parent = nullptr);
    explicit TqvElidedLabel(const QString &text, QWidget *parent = nullptr);

    // The text as the label shows it now: whole when it fits its room, else cut with "…".
    QString ShownText() const;
    bool IsCut() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect TextRoom() const;
};

namespace qvlabel {
// The whole text of a TqvElidedLabel that shows it cut; empty for a text shown whole and for any other widget.
QString ElidedLabelFullText(const QWidget *widget);
} // namespace qvlabel
