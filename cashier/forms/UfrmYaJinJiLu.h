#pragma once
// The deposit movements of one stay, or of its team when the stay belongs to one (" 散客押金记录" /
// " 团队押金记录"), with their sum; movements are added through the deposit entry and printed as the
// deposit receipt. Shown modally by itself, or embedded as the page "押金记录" of the consumption list (and
// of the check-in dialog), where each refresh tells the holding window (WM_QV_REFRESHXIAOFEI) so that its
// totals follow.
#include "hotel/URoomOption.h"
#include "hotel/UYaJinOption.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmYaJinJiLu;
}
class QAction;
class QRect;
class QToolBar;
class TADOQuery;
class TDBGridEh;
class TDataSource;
class TQvTitleToolBar;

class TfrmYaJinJiLu : public QDialog {
    Q_OBJECT
public:
    TfrmYaJinJiLu(QWidget *owner, const TRoomOption &stay);
    ~TfrmYaJinJiLu() override;

    // The record that selects the list and that the entry dialog fills.
    TYaJinOption Record;

    bool IsTeam() const { return m_stay.Tuandui_id != 0; }
    // Reloads the list; after an entry the stored movement (by the key its insert returned) becomes current.
    void Refresh(int newId = 0);
    void PrintDeposits(bool currentOnly);
    // Puts the window into a page of another window: no border, filling the parent.
    void EmbedInto(QWidget *parent);

private:
    TQvTitleToolBar *TitleToolBar;
    QAction *tbnTitle;
    QToolBar *ToolBar1;
    QAction *tbnAddYaJin, *tbnRefresh, *tbnPrnCurRec, *tbnPrnAll, *tbnHelp, *tbnClose;
    TDBGridEh *DBGridEhYaJinJiLu;
    std::unique_ptr<TADOQuery> tbYaJin;
    std::unique_ptr<TDataSource> dsYaJin;
    void tbnAddYaJinClick();
    void tbnCloseClick();

    std::unique_ptr<Ui::TfrmYaJinJiLu> ui;
    TRoomOption m_stay;
};

// The deposit list as a modal window, centred on the main window or placed at `place`'s top-left.
void ShowFrmYaJinJiLu(QWidget *owner, const TRoomOption &stay, const QRect *place = nullptr);
// The deposit list as a page of a holding window (frmYaJinJiLu).
QWidget *CreateFrmYaJinJiLu(QWidget *owner, const TRoomOption &stay);
