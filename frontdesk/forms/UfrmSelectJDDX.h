#pragma once
// The reception-object picker "选择接待对象": the in-house teams (FillInHouseTeams) with their team number and
// member code; confirming copies the chosen team into the caller's record. The window is dragged by a
// press anywhere on its own surface.
#include "core/UqvStringList.h"
#include "hotel/UTuanDuiInfo.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmSelectJDDX;
}

class QPushButton;
class TqvListView;

class TfrmSelectJDDX : public QDialog {
    Q_OBJECT
public:
    TfrmSelectJDDX(QWidget *owner, TTuanDuiInfo *team);
    ~TfrmSelectJDDX() override;

    int TeamCount() const { return m_teams.Count(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    TqvListView *ListViewJDDX;
    QPushButton *sbtnOk, *sbtnCancel;
    void sbtnOkClick();

    std::unique_ptr<Ui::TfrmSelectJDDX> ui;
    TTuanDuiInfo *m_team;
    TqvStrItems<TTuanDuiInfo> m_teams;
    QPoint m_dragFrom;
};

// Shows the picker at the screen point; true unless cancelled (the team is then filled).
bool SelectReceptionObject(QWidget *owner, TTuanDuiInfo &team, QPoint at);
// The picker while it is shown (for tests), else null.
TfrmSelectJDDX *frmSelectJDDX();
