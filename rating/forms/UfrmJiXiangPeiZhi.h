#pragma once
// The phone-user window TfrmJiXiangPeiZhi ("电话用户设置"): every extension of JiXiangPeiZhi with its user,
// department, agreement number, surcharge flag, billing method and port, and its extension services,
// which it can send to the exchange. Rows are checked before they are stored (an extension used already,
// ignoring case, and names with control characters are refused). Deleting the selected rows and setting
// the services of the selected rows are one transaction each. Closing reloads the rating caches.
#include "rating/UPhoneUser.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmJiXiangPeiZhi;
}
class QMenu;
class TqvMenuMgr;
class TDBGridEh;
class TDataSource;
class TBuMenOpt;

class TfrmJiXiangPeiZhi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmJiXiangPeiZhi(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmJiXiangPeiZhi() override;

    TDBGridEh *DBGridJxUsers = nullptr;
    // The format's commands and call classes (tests set their own).
    void SetCmdFormat(const TPhoneCmdFormat &format, std::vector<std::pair<int, QString>> rights,
                      const QString &machine);
    const TPhoneCmdFormat &CmdFormat() const { return m_cmd; }

    void NewClick();
    bool ApplyClick();
    void CancelClick();
    bool DeleteClick();
    // The extension services for the selected rows; false when nothing was set.
    bool PhoneServiceClick();
    void YueTongJiManageClick();
    void DoubleClick();

    // The dialogs (tests replace them): the service dialog edits the user; the department and billing
    // pickers return true when confirmed.
    std::function<bool(TPhoneUser &user)> EditServices;
    std::function<bool(QString &dept)> PickDept;
    std::function<bool(TPhoneUser &user)> PickJfStyle;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BindCommands();
    void SetUpGrid();
    void StateChange();
    void SetupColumns();
    void BuildBatchSetMenu();
    void WriteCurrent(const std::function<void(TPhoneUser &)> &change);
    // The services of the chosen user written to every selected row in one transaction (rolled back and
    // the rows read again on a failure, which raises); the users as stored.
    std::vector<TPhoneUser> StoreServices(const TPhoneUser &chosen);
    // The users' extension commands queued; the refusals, one a line (empty when none).
    QString SendServiceCmds(const std::vector<TPhoneUser> &users);
    std::unique_ptr<Ui::TfrmJiXiangPeiZhi> ui;
    TPhoneCmdFormat m_cmd;
    std::vector<std::pair<int, QString>> m_rights;
    QString m_machine;
    QMenu *m_menu = nullptr;
    TqvMenuMgr *m_menuMgr = nullptr; // the batch menu's copies of the buttons
    bool m_closed = false;
};

// NYongHuSheZhi: a new window as an MDI child of the main window.
void ShowJiXiangPeiZhi(QWidget *mainWindow);
