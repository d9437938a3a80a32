#pragma once
// The reception-object dialog ("新增接待对象" / "修改接待对象"): creates an in-house team (mode 0, also from a
// room waiting to be moved into a team, whose guest name starts the name list) or changes the name, dates,
// settlement style, paying organisation and member link of the current team row of the hotel data
// module's in-house teams (mode 1), carrying the change to the team's stays. Modal; OK when stored.
#include "hotel/UAgreeCustomer.h"
#include "hotel/UJzStyle.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QDateTime>
#include <QDialog>
#include <memory>

namespace Ui {
class TfrmAddJddx;
}
class QComboBox;
class QPushButton;

class TfrmAddJddx : public QDialog {
    Q_OBJECT
public:
    // mode 0 new, 1 modify the current team row; with a stay, a new object whose names start with the
    // stay's guest.
    TfrmAddJddx(QWidget *owner, int mode, const TRoomOption *stay = nullptr);
    ~TfrmAddJddx() override;

    int Mode;
    TTuanDuiInfo TuanDuiInfo;       // the team built or modified
    TAgreeCustomer AgreeCustomer;   // the chosen member customer
    TRoomOption RoomOption;         // the stay waiting for the team (empty otherwise)
    TqvStrItems<TJzStyle> JzStyles; // the settlement styles

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend bool ShowReceptionObject(QWidget *owner, int mode, TTuanDuiInfo &team, const TRoomOption *stay);

    QComboBox *ComboBoxJDDX, *ComboBoxJzStyle, *ComboBoxJzDanWei;
    QPushButton *btnOk, *btnYuDing, *btnCancel;
    void btnOkClick();
    void btnSelAgreementClick();
    void btnSelJzStyleClick();
    void btnYuDingClick();
    void CheckBoxAgreeMemberClick();

    // The pick lists: names of the waiting guest and of recent teams, payers, settlement styles.
    void FillPickLists(const QDateTime &now);
    // Mode 1: the team at the current row of the in-house teams.
    void LoadTeam(const QDateTime &now);
    void ClearInput(const QDateTime &now);
    void TakeInput();
    void ShowCustomer();
    // Takes the chosen member over, asking first whether its name goes in front of the team's name.
    void AssignMember();

    std::unique_ptr<Ui::TfrmAddJddx> ui;
    QPoint m_dragFrom;
};

// Shows the dialog modally: mode 0 new, 1 the current team row (team receives what was stored); true when
// something was stored.
bool ShowReceptionObject(QWidget *owner, int mode, TTuanDuiInfo &team, const TRoomOption *stay = nullptr);
