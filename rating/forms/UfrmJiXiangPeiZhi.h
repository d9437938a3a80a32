#pragma once
// The phone-user window TfrmJiXiangPeiZhi ("电话用户设置"): every extension of JiXiangPeiZhi with its user,
// department, agreement number, surcharge flag, billing method and port, and its extension services,
// which it can send to the exchange, in a table of its own (URatingDataSets.h). Rows are checked before they
// are stored (an extension used already, ignoring case, and names with control characters are refused); a
// new row starts with the values of a new phone user ("增加用户" stores a row being typed first). Deleting the selected
// rows and setting the services of the selected rows are rating's record operations, one transaction each
// (DeletePhoneUsers, SetPhoneServices). Closing reloads the rating caches.
#include "rating/UPhoneUser.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace Ui {
class TfrmJiXiangPeiZhi;
}
class QMenu;
class TqvMenuMgr;
class TADOTable;
class TDBGridEh;
class TDataSet;
class TDataSource;
class TBuMenOpt;

class TfrmJiXiangPeiZhi : public QWidget {
    Q_OBJECT
public:
    explicit TfrmJiXiangPeiZhi(QWidget *owner = nullptr, bool asMdiChild = true);
    ~TfrmJiXiangPeiZhi() override;

    // The format's commands and call classes (tests set their own).
    void SetCmdFormat(const TPhoneCmdFormat &format, std::vector<std::pair<int, QString>> rights,
                      const QString &machine);
    const TPhoneCmdFormat &CmdFormat() const { return m_cmd; }

    // The dialogs (tests replace them): the service dialog edits the user; the department and billing
    // pickers return true when confirmed.
    std::function<bool(TPhoneUser &user)> EditServices;
    std::function<bool(QString &dept)> PickDept;
    std::function<bool(TPhoneUser &user)> PickJfStyle;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TDBGridEh *DBGridJxUsers = nullptr;
    // The phone users the grid shows.
    TDataSet *Users() const;
    void NewClick();
    bool ApplyClick();
    void CancelClick();
    bool DeleteClick();
    // The extension services for the selected rows; false when nothing was set.
    bool PhoneServiceClick();
    void YueTongJiManageClick();
    void DoubleClick();

    void BindCommands();
    void SetUpGrid();
    void StateChange();
    void SetupColumns();
    void BuildBatchSetMenu();
    void WriteCurrent(const std::function<void(TPhoneUser &)> &change);
    // The phone numbers of the selected rows, in selection order.
    QStringList SelectedPhones();
    // The users' extension commands queued; the refusals, one a line (empty when none).
    QString SendServiceCmds(const std::vector<TPhoneUser> &users);
    std::unique_ptr<Ui::TfrmJiXiangPeiZhi> ui;
    TPhoneUser m_formatOf; // the format the table's service columns follow
    std::unique_ptr<TADOTable> m_users;
    std::unique_ptr<TDataSource> m_source; // after its table
    TPhoneCmdFormat m_cmd;
    std::vector<std::pair<int, QString>> m_rights;
    QString m_machine;
    QMenu *m_menu = nullptr;
    TqvMenuMgr *m_menuMgr = nullptr; // the batch menu's copies of the buttons
};

// NYongHuSheZhi: a new window as an MDI child of the main window.
void ShowJiXiangPeiZhi(QWidget *mainWindow);
