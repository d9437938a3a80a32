#pragma once
// The memo dialog "旅客备注" / "团队备注": edits the remark of one stay or one team (the caller's record) and
// the entry functions that store it in the in-house or checked-out table with one update.
#include <QDialog>

class QAction;
class QPlainTextEdit;
class QToolBar;
class TQvTitleToolBar;
class TRoomOption;
class TTraceInfo;
class TTuanDuiInfo;

class TfrmKeFangMemo : public QDialog {
    Q_OBJECT
public:
    TfrmKeFangMemo(QWidget *owner, TRoomOption *stay);
    TfrmKeFangMemo(QWidget *owner, TTuanDuiInfo *team);
    ~TfrmKeFangMemo() override;

private:
    TQvTitleToolBar *TitleBar;
    QAction *tbnTitle;
    QToolBar *ToolBar;
    QAction *tbnAddMemo;
    QAction *tbnOk;
    QPlainTextEdit *Memo;
    void tbnOkClick();
    void tbnAddMemoClick();

    void Build();
    TRoomOption *m_stay = nullptr;
    TTuanDuiInfo *m_team = nullptr;
    TTraceInfo *m_trace = nullptr;
};

// The dialog while it is shown, else null.
TfrmKeFangMemo *frmKeFangMemo();

// The remark of an in-house stay (RuZhuDengJi), of a checked-out stay (re-read from LvKeJieZhangJiLu
// first), of an in-house team (TuanDuiHuiYiDengJi) and of a checked-out team (TuanDuiHuiYiJieZhangJiLu).
// Unless the dialog is closed without 确认, the remark is stored; the caller's record keeps the edited
// remark even when the store fails (which raises).
void EditStayMemo(QWidget *owner, TRoomOption &stay);
void EditCheckedOutMemo(QWidget *owner, TRoomOption &stay);
void EditTeamMemo(QWidget *owner, TTuanDuiInfo &team);
void EditCheckedOutTeamMemo(QWidget *owner, TTuanDuiInfo &team);
