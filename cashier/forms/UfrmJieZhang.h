#pragma once
// The check-out window (caption "旅客结帐"): the page "散客结帐" settles and checks out one individual guest,
// the page "团队会议结帐" a team room by room or whole. One window at most (ShowFrmJieZhang…); it settles
// through TJieZhangLogic and shows the stay (or the team's rooms) and the team through queries of its own.
// When it closes, the window that last opened it (the registration desk) gets WM_QV_REFRESHDENGJI posted
// and the main window WM_QV_REFRESHFANGTAI.
#include "cashier/UJieZhangLogic.h"
#include "core/UqvStringList.h"
#include "hotel/UJzStyle.h"
#include "hotel/URoomOption.h"
#include "hotel/UTuanDuiInfo.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmJieZhang;
}
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QToolButton;
class TADOQuery;
class TDBEdit;
class TDataSource;
class TDHCXOption;
class TTmpTableMgr;
class TDBGridEh;
class TDBMemo;
class TqvDateTimePicker;

class TfrmJieZhang : public QWidget {
    Q_OBJECT
public:
    explicit TfrmJieZhang(QWidget *owner);
    TfrmJieZhang(QWidget *owner, const TRoomOption &stay);
    TfrmJieZhang(QWidget *owner, const TTuanDuiInfo &team);
    ~TfrmJieZhang() override;

    void LoadTeam(const TTuanDuiInfo &team);
    // "房间结帐" (the current room) or "全部结帐" (every room left): style, question, login, right, the
    // rooms checked out in one transaction, the phones locked and the outcome told.
    void CheckOutTeam(bool wholeTeam);
    void RefreshTeamRooms(int teamId, int *inHouse = nullptr, int *checkedOut = nullptr);

    // The login asked again before a check-out (ShowLoginDialog; tests replace it).
    std::function<bool()> ConfirmLogin;
    // Shows the bill of a checked-out stay (PreviewJieZhangJiLu; tests replace it).
    std::function<void(int djlsh, QWidget *owner)> ShowBill;
    // Shows the statement of a team after its rooms were checked out (PreviewTuanDuiJieZhangJiLu; tests
    // replace it).
    std::function<void(int teamId, QWidget *owner)> ShowTeamBill;
    // Shows a room's call list over the option's work table (PreviewHuaDanLieBiao; tests replace it).
    std::function<void(TDHCXOption &option, QWidget *owner)> ShowCalls;

    // The window told (WM_QV_REFRESHDENGJI, posted) when this one closes; null keeps the one set before.
    void SetCaller(QWidget *caller);

    // The stay being settled on the individual page and the team of the team page.
    TRoomOption WorkStay;
    TTuanDuiInfo WorkTeam;

private:
    friend TfrmJieZhang *ShowFrmJieZhangForRoom(QWidget *owner, const TRoomOption &stay);
    friend TfrmJieZhang *ShowFrmJieZhangForTeam(QWidget *owner, const TTuanDuiInfo &team);

    // --- the individual page ---
    void TabSheetSanKeShow();
    void ComboBoxSanKeRoomChange();
    void tbnSanKeJieSuanClick();
    void tbnSanKeJieZhangClick();
    void tbnSanKeQiTaShouFeiClick();
    void tbnYaJinJiLuClick();
    void tbnSanKeHuaDanCXClick();
    void tbnSkRoomInfoClick();
    void tbnSKHuanFangJiLuClick();
    void tbnMemoClick();
    void btnSeSanKeJzStyleClick();
    void RegDateTimePickerChange();
    // --- the team page ---
    void TabSheetTuanDuiShow();
    void tbnSelectJDDXClick();
    void tbnTuanDuiJieSuanClick();
    void tbnTuanDuiRoomJieZhangClick();
    void tbnTuanDuiAllJieZhangClick();
    void tbnTuanDuiQiTaShouFeiClick();
    void tbntdYaJinJiLuClick();
    void tbnTuanDuiMemoClick();
    void tbnTuanDuiChaXunHuaDanClick();
    void tbnTdRoomInfoClick();
    void tbnTeamInfoClick();
    void btnSelTdJzStyleClick();
    void EditRoomNumChange();
    // The settled stay of the individual page or the team's rooms, and the team: this window's own.
    std::unique_ptr<TADOQuery> tbzhusudengji;
    std::unique_ptr<TDataSource> dszhusudengji;
    std::unique_ptr<TADOQuery> tbtuanduihuiyidengji;
    std::unique_ptr<TDataSource> dstuanduihuiyidengji;
    QTabWidget *PageControl1 = nullptr;
    QComboBox *ComboBoxSanKeRoom = nullptr;
    QComboBox *ComboSanKeJzStyle = nullptr;
    QComboBox *ComboTuanDuiJzStyle = nullptr;
    QListWidget *ListBoxRoomPhone = nullptr;
    TqvDateTimePicker *SanKeDtPicker = nullptr;
    TqvDateTimePicker *TuanDuiDtPicker = nullptr;
    TDBGridEh *DBGridEhTuanDuiRooms = nullptr;
    TDBGridEh *DBGridEhTuanDuiXiaoFei = nullptr;
    QLineEdit *EditRoomNum = nullptr;
    QLabel *lblRoomCnt = nullptr;
    QLabel *lblJzCnt = nullptr;
    QLabel *lblWjzCnt = nullptr;

    void InitForm();
    void OpenOwnData();
    void BuildFieldPanels();
    void SetUpGridsAndPickers();
    void BindActions();
    bool TeamRoomAtPickerTime(TRoomOption &stay, const QString &refusal);
    void FillSanKeRooms();
    bool LoadStayByRoom(TRoomOption &stay);
    void CloseStay();
    bool StayOpen() const;
    bool TeamOpen() const;
    bool RoomsOpen() const;
    QToolButton *Button(const char *name) const;
    bool TakeStyle(QComboBox *box, TJzStyle &style);
    void ReloadStyles();
    void AfterRoomAction(TRoomOption &stay);
    void ClearSanKePage();
    // Runs a check or the check-out of the settled stay; when another desk changed the stay meanwhile the page
    // shows what is so now (settle again, or the rooms as they are). A bill that moved since it was settled is
    // told in the program's notice (what changed) and gives false; any other refusal goes on to the guard.
    bool RefusedMeanwhile(const std::function<void()> &work);
    // The same on the team page: the rooms settled again, or shown as they are now.
    bool TeamRefusedMeanwhile(const std::function<void()> &work);
    // "查询话单" of either page: the stay's calls from check-in to the picker's time (the present moment when
    // that comes first), listed under a heading of that time.
    void ShowStayCalls(TRoomOption &stay, bool typed);
    // The page's picker set by the window to the server's time (`now`), not typed.
    void SetPickerNow(TqvDateTimePicker *picker, const QDateTime &now);
    // Whether the picker's check-out time is the clerk's (typed, or not the one the window set).
    bool TimeTyped(TqvDateTimePicker *picker) const;
    QString Operator() const;

    std::unique_ptr<Ui::TfrmJieZhang> ui;
    TJieZhangLogic m_desk;
    TqvStrItems<TRoomOption> m_sanKeRooms;
    TqvStrItems<TRoomOption> m_teamRooms;
    TqvStrItems<TJzStyle> m_styles;
    QList<TDBEdit *> m_edits;
    // The call-query option of the stay's call list (the saved defaults, read at the first list) and the
    // work tables it fills.
    std::unique_ptr<TDHCXOption> m_hdOption;
    std::unique_ptr<TTmpTableMgr> m_hdTables;
    QPointer<QWidget> m_caller;
    // Each page's check-out time is one the clerk typed, or not the one the page set (the server's time, which
    // stands for "now": a settling then takes the present, and the bill runs to the moment it closes).
    bool m_sanKeTimeTyped = false;
    bool m_tuanDuiTimeTyped = false;
    QDateTime m_sanKeTimeSet;
    QDateTime m_tuanDuiTimeSet;
};

// The window, created when it does not exist, brought to the front.
TfrmJieZhang *ShowFrmJieZhang(QWidget *owner);
// The window on a stay's room: right NLvKeJieZhang, the room chosen and settled.
TfrmJieZhang *ShowFrmJieZhangForRoom(QWidget *owner, const TRoomOption &stay);
// The window on a team: right NLvKeJieZhang, the team loaded and settled.
TfrmJieZhang *ShowFrmJieZhangForTeam(QWidget *owner, const TTuanDuiInfo &team);
// The open window (null when none).
TfrmJieZhang *FrmJieZhang();
