#pragma once
// The operators and rights window ("操作员、操作权限设置"): the operator set-up on its first page, the
// user groups and each group's rights (one leaf per main-menu item, plus the rights outside the menus in
// the hotel edition) on its second. A group's check marks are saved, in one transaction, before another
// group is selected, when the rights page is left and when the window closes.
#include "core/ULoginUser.h"
#include "core/UqvStringList.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TfrmCzyOpts;
class TfrmUserGroup;
} // namespace Ui
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmCzySet;

// The group dialog: edits the record handed in; 确认 with an empty name keeps it open.
class TfrmUserGroup : public QDialog {
    Q_OBJECT
public:
    TfrmUserGroup(QWidget *owner, TqvUserGroup *group, const QString &caption);
    ~TfrmUserGroup() override;

private:
    QLineEdit *EditUserGroup;
    QPlainTextEdit *MemoUserGroup;
    QPushButton *btnOk, *btnCancel;
    void btnOkClick();

    std::unique_ptr<Ui::TfrmUserGroup> ui;
    TqvUserGroup *m_group;
};

class TfrmCzyOpts : public QDialog {
    Q_OBJECT
public:
    TfrmCzyOpts(QWidget *owner, QWidget *mainMenu);
    ~TfrmCzyOpts() override;

    void LoadGroupTree();
    void BuildRightsTree();
    void LoadGroupRights(const TqvUserGroup &group);
    void SaveGroupRights();
    void ShowRightsPage();
    // A leaf's state: 2 granted, 1 not granted, -1 a node with sub-items.
    static int NodeState(QTreeWidgetItem *node);
    // The group dialog (tests replace it): true when confirmed with the record filled in.
    std::function<bool(TqvUserGroup &group, const QString &caption)> EditGroup;

protected:
    void done(int result) override;

private:
    QTabWidget *PageControl;
    QWidget *TabSheetSetCaoZuoYuan, *TabSheetUserGroupRights;
    QTreeWidget *TvUserGroup, *TreeViewGroupRight;
    QLabel *PanelRightTop;
    QToolButton *tbnCheckAll, *tbnUnCheckAll, *tbnNewUserGroup, *tbnModifyUserGroup, *tbnDeleteUserGroup, *tbnHelp,
        *tbnUserGroupClose;
    QMenu *PopupMenu1;
    TfrmCzySet *CzySet;
    void tbnCheckAllClick(bool grant);
    void tbnNewUserGroupClick();
    void tbnModifyUserGroupClick();
    void tbnDeleteUserGroupClick();

    void AddMenuChildren(QTreeWidgetItem *node, QAction *item);
    QTreeWidgetItem *AddRightNode(QTreeWidgetItem *parent, QAction *item);
    TqvUserGroup *SelectedGroup() const;
    void GroupChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

    std::unique_ptr<Ui::TfrmCzyOpts> ui;
    QWidget *m_mainMenu;
    std::unique_ptr<QAction> m_otherRights; // "其它权限" and its 14 keys
    std::unique_ptr<QMenu> m_otherRightsMenu;
    TqvStringList<TqvUserGroup> m_groups;
    QString m_shownGroup; // the group whose rights the tree shows
    bool m_loading = false;
};

// The modal operators and rights window over the main menu; raises "pMenu is NULL " without one.
void ShowOperatorRights(QWidget *mainWindow, QWidget *mainMenu);
