#pragma once
// The consumption items of one in-house stay ("旅客消费信息"): the list (read-only) with its count and sum,
// new items through the consumption entry, the stay's deposit records on the page "押金记录", and the
// guest's running totals at the left. An item is written only while the stay is still in house (checked
// inside the insert's transaction); the new row is then found by the key its insert returned.
#include "hotel/UQiTaShouFei.h"
#include "hotel/URoomOption.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmLvKeXiaoFei;
}
class QAction;
class QLabel;
class QSplitter;
class QTabWidget;
class QToolBar;
class TADOQuery;
class TColumnEh;
class TDBGridEh;
class TDataSource;
class TQvTitleToolBar;
class TfrmYaJinJiLu;

class TfrmLvKeXiaoFei : public QDialog {
    Q_OBJECT
public:
    TfrmLvKeXiaoFei(QWidget *owner, TRoomOption &stay);
    ~TfrmLvKeXiaoFei() override;

    // The entry template: the stay's fields, the last entered values.
    TQiTaShouFei Item;

    void OpenList();
    // The guest information again (after a change of consumption or deposits).
    void ShowGuest();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *PanelLeft;
    TQvTitleToolBar *TitleToolBar;
    QTabWidget *PageControlRoomXiaoFei;
    QWidget *TabRoomXiaoFei, *TabYaJinJiLu;
    QToolBar *ToolBar1;
    QAction *tbnAppend, *tbnMemo, *tbnRefresh, *tbnHelp, *tbnClose;
    TDBGridEh *DBGridEhQtFei;
    std::unique_ptr<TADOQuery> tbqitashoufei;
    std::unique_ptr<TDataSource> dsqitashoufei;
    TfrmYaJinJiLu *frmYaJinJiLu = nullptr;
    // The guest's identity and totals when no guest information window is docked.
    QLabel *lblGuestInfo = nullptr;
    void tbnAppendClick();
    void tbnMemoClick();
    void tbnRefreshClick();
    void TitleClick(TColumnEh *column);

    std::unique_ptr<Ui::TfrmLvKeXiaoFei> ui;
    TRoomOption &m_stay;
    QWidget *m_guest = nullptr;
};

// The modal consumption list of a stay.
void ShowFrmLvKeXiaoFei(QWidget *owner, TRoomOption &stay);
