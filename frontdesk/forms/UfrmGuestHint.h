#pragma once
// The guest information window (TfrmGuestHint): one stay as the label-and-value grid of its filler, under
// a title "旅客信息 No: <serial> ". The floating program-wide instance (ShowGuestHint) is a borderless
// top-most window that can hide itself when the mouse leaves it; hosts embed instances of their own with
// their own stay (DockInto) and switch the kind between the checked-out guest and its consumption.
#include <QWidget>
#include <memory>

namespace Ui {
class TfrmGuestHint;
}
class QDateTime;
class QFrame;
class QLabel;
class QTableWidget;
class QToolButton;
class TGuestHintMgr;
class TRoomOption;

class TfrmGuestHint : public QWidget {
    Q_OBJECT
public:
    // The creator keeps owning the stay. With autoHide the window hides when the mouse moves more than
    // 10 pixels outside it.
    TfrmGuestHint(QWidget *owner, bool autoHide, TRoomOption *stay);
    ~TfrmGuestHint() override;

    // 0 in-house guest, 1 checked-out guest, 2 consumption of a checked-out stay (another value: 0); shows
    // the window's stay again.
    void SetHintKind(int kind);
    // Copies the given stay into the window's stay (when it is another object), stamps an in-house stay
    // with the server time, writes the title and fills the grid.
    void ShowGuest(TRoomOption &stay);
    // Puts the window into a host's panel, borderless, filling it.
    void DockInto(QWidget *panel);
    // A host that shows the window as a plain part of its own hides the title panel, or only the close
    // button.
    void SetTitleVisible(bool visible);
    void SetCloseVisible(bool visible);

    int Kind() const { return m_kind; }
    QString Title() const;
    bool AutoHide() const { return m_autoHide; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QFrame *PanelTitle;
    QLabel *LabelTitle;
    QToolButton *tbnClose;
    QTableWidget *StringGrid1;

    std::unique_ptr<Ui::TfrmGuestHint> ui;
    TRoomOption *m_stay;
    std::unique_ptr<TGuestHintMgr> m_hintMgr;
    int m_kind = 0;
    bool m_autoHide = false;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// The floating guest information of a stay: reloads the in-house stay of the stay's room, computes its
// charges (not saved) at `now`, refills the one window (created on first use) and shows it top-most at
// the point without taking the focus. Errors reach the caller; the cursor is restored first.
void ShowGuestHint(QWidget *owner, TRoomOption &stay, QPoint at, bool autoHide, const QDateTime &now);
// The floating instance, null before the first ShowGuestHint.
TfrmGuestHint *FloatingGuestHint();
