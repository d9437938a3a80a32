#pragma once
// The room information panel (TfrmRoomHint): a borderless top-most window with the information text of an
// in-house stay (kind 0), a checked-out stay (1), an in-house team (2) or a checked-out team (3), which
// can be saved as an RTF file and printed page by page. One instance serves the program; the openers
// ShowRoomHint, ShowTeamHint and ShowCheckedOutHint create it on first use and refill it. A docking host
// gets a panel of its own (CreateDockedCheckedOutHint).
#include "hotel/URoomOption.h"

#include <QPoint>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmRoomHint;
}
class QFrame;
class QLabel;
class QTextEdit;
class QToolButton;
class TDockedRoomHint;
class TRoomHintMgr;

class TfrmRoomHint : public QWidget {
    Q_OBJECT
public:
    TfrmRoomHint(QWidget *owner, int kind, const TRoomOption &stay);
    ~TfrmRoomHint() override;

    // Hides the panel, builds the text of the kind for a copy of the stay, and with `show` places the panel
    // at the point inside the work area and shows it top-most without taking the focus.
    void ShowInfo(const TRoomOption &stay, bool show, QPoint at, int kind);

    int Kind() const { return m_kind; }
    const TRoomOption &Stay() const { return m_stay; }
    QString Title() const;
    bool ScrollResetPending() const { return m_scrollResetPending; }

    // The save dialog (tests replace it): the chosen file, empty when cancelled.
    std::function<QString(const QString &proposedName, const QString &folder)> ExecuteSaveDialog;
    // Opens a saved file with the program associated with it (tests replace it).
    std::function<void(const QString &fileName)> OpenFile;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend std::unique_ptr<TDockedRoomHint> CreateDockedCheckedOutHint(const TRoomOption &stay);

    void sbtnSaveClick();
    void sbtnPrintClick();
    QFrame *PanelHint, *PanelTitle;
    QLabel *LabelTitle;
    QTextEdit *RichEditHint;
    QToolButton *sbtnSave, *sbtnPrint, *sbtnClose;

    std::unique_ptr<Ui::TfrmRoomHint> ui;
    TRoomOption m_stay;
    int m_kind;
    std::unique_ptr<TRoomHintMgr> m_hintMgr;
    bool m_scrollResetPending = false;
    QObject *m_textViewport = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// The openers (see the unit's head). ShowTeamHint does nothing for an individual stay (Tuandui_id 0);
// ShowCheckedOutHint shows kind 1 for an individual stay, kind 3 for a team stay.
void ShowRoomHint(const TRoomOption &stay, bool show, QPoint at);
void ShowTeamHint(const TRoomOption &stay, bool show, QPoint at);
void ShowCheckedOutHint(const TRoomOption &stay, bool show, QPoint at);
// The one panel, null before the first opener.
TfrmRoomHint *RoomHintPanel();

// A panel of its own for a host that docks it (THotelWindowLinks::CreateCheckedOutHintPanel): a hidden
// TfrmRoomHint filled with the checked-out text of the stay; its PanelHint is handed to the host.
std::unique_ptr<TDockedRoomHint> CreateDockedCheckedOutHint(const TRoomOption &stay);
