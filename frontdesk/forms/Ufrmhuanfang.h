#pragma once
// The room change ("更换房间"): moves the in-house stay at the current row of the hotel module's in-house
// stays to another vacant room. It shows what the old room has cost up to the change time, lets the
// operator choose the new room (typed, from the list of vacant rooms or from the new-room picker), its
// price and the change time, and after a fresh login and a confirmation moves the stay in one transaction
// of the hotel model (ChangeStayRoom), which reads the stay again and computes the figures again.
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomOption.h"

#include <QDialog>
#include <functional>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class TfrmSelNewRoom;
namespace Ui {
class Tfrmhuanfang;
}

class Tfrmhuanfang : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmhuanfang(QWidget *owner);
    ~Tfrmhuanfang() override;

    // The fresh login before the change (tests replace it); true when an operator is logged in.
    std::function<bool()> ConfirmLogin;

    const TRoomOption &OldStay() const { return m_oldStay; }
    const TRoomOption &NewStay() const { return m_newStay; }

    void NewRoomPicked(TfrmSelNewRoom *picker, TFangJianInfo &room);

protected:
    // Enter moves the focus to the next control (never confirms by itself).
    void keyPressEvent(QKeyEvent *event) override;
    // The focused entry is painted cream, white again when left.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *StaticTextOldRoom, *StaticTextRoomNum, *StaticTextName, *StaticTextCaoZuoYuan, *StaticTextDJTime,
        *StaticTextHFTime, *StaticTextDays, *StaticTextJieDaiDuiXiang, *StaticTextRentStyle, *StaticTextFangJia,
        *StaticTextZhuSuFei, *StaticTextDianHuaFei, *StaticTextBenCiHuanFangFei, *StaticTextHFCiShu,
        *StaticTextOldHuanFangFei;
    QListWidget *ListBox1;
    QComboBox *ComboBoxNewRoom;
    QLineEdit *EditNewRoomPrice;
    QDateTimeEdit *DateTimeHuanFang;
    QPushButton *btnNewRoom, *sbtnOk, *sbtnCancel, *sbtnHelp;
    void sbtnOkClick();
    void ComboBoxNewRoomChange(QObject *sender);
    void DateTimeDengJiChange();
    void btnNewRoomClick();

    void ShowFigures();
    // fromConfirmation: a stay that left meanwhile is told (when checked from the combo it fails silently).
    bool CheckNewRoom(const QString &roomNum, bool fromConfirmation = false);
    void Balloon(QWidget *control, const QString &text);

    std::unique_ptr<Ui::Tfrmhuanfang> ui;
    TRoomOption m_oldStay;
    TRoomOption m_newStay;
    TFangJianInfo m_newRoom;
    bool m_comboLinked = true;
    // The clerk typed the change time (not the server time the window showed when it opened, which stands for
    // "now").
    bool m_changeTimeTyped = false;
};

// Opens the room change modally for the stay at the current row of dmtolq->tbzhusudengji; true when the
// stay was moved. Nothing opens while nobody is logged in or without an in-house stay row.
bool ShowFrmHuanFang(QWidget *owner);
// The window while it is shown (for tests), else null.
Tfrmhuanfang *frmhuanfang();
