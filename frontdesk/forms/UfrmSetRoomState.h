#pragma once
// The room-state setter ("设置房态"): a small modal dialog listing the allowed states of one room, each line
// in the board's colours and font of its state. It only writes the chosen state into the caller's room
// record; the caller stores it.
#include "core/UqvStringList.h"
#include "hotel/UFangJianInfo.h"

#include <QDialog>
#include <QSet>
#include <memory>

namespace Ui {
class TfrmSetRoomState;
}
class QListWidget;
class QPushButton;
class TFangTaiColor;

class TfrmSetRoomState : public QDialog {
    Q_OBJECT
public:
    TfrmSetRoomState(QWidget *owner, const QSet<int> &states, TFangJianInfo *room);
    ~TfrmSetRoomState() override;

    // The state of a list line.
    int StateOfLine(int line) const;
    const TFangTaiColor &Colors() const { return *m_colors; }

private:
    QListWidget *ListBoxFangTai;
    QPushButton *BitBtnOk, *BitBtnCancel;
    void BitBtnOkClick();

    std::unique_ptr<Ui::TfrmSetRoomState> ui;
    TFangJianInfo *m_room;
    TqvStrItems<TqvFtItem> m_items;
    std::unique_ptr<TFangTaiColor> m_colors;
};

// Offers the allowed states for the room at the screen point `at`. A room whose state is not allowed is
// refused with "您不能设置 %s 房的房态。"; the right NSetFangTai is checked. True when a state was confirmed
// (the room's RoomState then holds it).
bool ShowSetRoomState(QWidget *owner, TFangJianInfo &room, const QSet<int> &states, QPoint at);
// The dialog while it is shown (for tests), else null.
TfrmSetRoomState *CurrentSetRoomStateForm();
