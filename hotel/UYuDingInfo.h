#pragma once
// A reservation (one row of YuDingInfo) as a plain record: what a team takes over when a reservation is
// turned into an in-house team.
#include <QDateTime>
#include <QString>

class TYuDingInfo {
public:
    TYuDingInfo() = default;
    TYuDingInfo(const TYuDingInfo &) = default;
    TYuDingInfo &operator=(const TYuDingInfo &) = default;
    virtual ~TYuDingInfo() = default;

    int ydNumber = 0;
    QDateTime ydTime;
    QString AgreementCode;
    QString SalesMan;
    QString JDDX;
    QString jddxPhone;
    QString jddxEmail;
    QDateTime ArrivedDate;
    QDateTime LeaveDate;
    bool BeLockRoom = false;
    QString lxDanWei;
    QString lxRen;
    QString lxPhone;
    QString lxEmail;
    int RenShu = 0;
    int ManCount = 0;
    int WomenCount = 0;
    QString zsStandard;
    QString RoomList;
    QString ydStyle;
    QString FromWhere;
    QString ToWhere;
    QString JieDaiRen;
    QString jzDanWei;
    QString JieZhangRen;
    QString DengJiYuan;
    QString jzStyle;
    double PrePay = 0;
    QString PrePayStyle;
    QString strMemo;

    void Clear() { *this = TYuDingInfo(); }
};
