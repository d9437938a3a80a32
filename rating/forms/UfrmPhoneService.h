#pragma once
// The extension-service dialog TfrmPhoneService ("分机设置") of the phone-user window: call class,
// wake-up time (hour 0..23, minute 0..59), do-not-disturb and lock of one phone user, each control
// enabled only when the call-record format has its command. "确认" writes the choices into the user.
#include "rating/UPhoneUser.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TfrmPhoneService;
}
class TPBXCallRight;

class TfrmPhoneService : public QDialog {
    Q_OBJECT
public:
    // `rights`: the format's call classes (level, description) in list order.
    TfrmPhoneService(QWidget *owner, TPhoneUser &user, const TPhoneCmdFormat &format,
                     const std::vector<std::pair<int, QString>> &rights);
    ~TfrmPhoneService() override;

private:
    void OkClick();

    std::unique_ptr<Ui::TfrmPhoneService> ui;
    TPhoneUser &m_user;
    TPhoneCmdFormat m_format;
    std::vector<std::pair<int, QString>> m_rights;
};

// The billing-method dialog TfrmSelectJfStyle for one extension, at the screen point kept inside the
// work area: true when confirmed (jfStyle then 2 for "反极计费", 0 for "延时计费").
bool SelectJfStyle(QWidget *owner, TPhoneUser &user, QPoint at);
