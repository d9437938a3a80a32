#pragma once
// Tariff tables of the rating tests, shared by the in-memory and the database tests.
//
// Place names and prefixes are real numbering data copied from ../shared/realdata/:
//  - cn-area-codes.csv (libphonenumber geocoding, Apache-2.0): 010 北京市, 020 广东省广州市, 021 上海市,
//    0310 河北省邯郸市, 0311 河北省石家庄市, 0755 广东省深圳市;
//  - cn-mobile-prefix-carrier.csv (libphonenumber carrier data, Apache-2.0): 15 中国移动, 153 中国电信,
//    155 中国联通 (a real longest-prefix case), 186 中国联通;
//  - country-calling-codes.csv (datasets/country-codes, PDDL): 1 美利坚合众国, 44 大不列颠及北爱尔兰联合王国,
//    852 中国香港特别行政区, dialled with the international prefix 00;
//  - README.md of that folder: 17951 and 17909 are IP dialling prefixes.
// Tariffs, coefficients, users and accounts are made up for the tests.
#include "capture/format/UqvFetchedHd.h"
#include "rating/UHuaDan.h"

#include <QDateTime>
#include <QString>

namespace ratingtest {

inline TFeiLvDaiMa Code(const QString &code, int sdSeconds, int sdJCMS, double sdFeiLv, int JCMS, double FeiLv,
                        double hdFJ = 0, double fwFJ = 0, double qtFJ = 0)
{
    TFeiLvDaiMa d;
    d.strDaiMa = code;
    d.sdSeconds = sdSeconds;
    d.sdJCMS = sdJCMS;
    d.sdFeiLv = sdFeiLv;
    d.JCMS = JCMS;
    d.FeiLv = FeiLv;
    d.hdFJ = hdFJ;
    d.fwFJ = fwFJ;
    d.qtFJ = qtFJ;
    return d;
}

inline TArea Area(const QString &code, const QString &name, const QString &daiMa, const QString &daiMa2 = QString(),
                  int delay = 0)
{
    TArea a;
    a.AreaCode = code;
    a.AreaName = name;
    a.strDaiMa = daiMa;
    a.strDaiMa2 = daiMa2;
    a.Delay = delay;
    return a;
}

template <class Row> Row Band(const QString &code, const QString &from, const QString &to, double xiShu)
{
    Row r;
    r.AreaCode = code;
    r.QSSJ = from;
    r.ZZSJ = to;
    r.XiShu = xiShu;
    r.StartTime = qvjf::TextToDuration(from);
    r.EndTime = qvjf::TextToDuration(to);
    r.StartSeconds = qvjf::TextToSeconds(from);
    r.EndSeconds = qvjf::TextToSeconds(to);
    return r;
}

inline TPhoneUser User(const QString &phone, const QString &name, const QString &dept, const QString &agree,
                       bool beAddFee = true, int jfStyle = 0)
{
    TPhoneUser u;
    u.PhoneNum = phone;
    u.UserName = name;
    u.Dept = dept;
    u.AgreeNum = agree;
    u.BeAddFee = beAddFee;
    u.jfStyle = jfStyle;
    u.SetCmdFormat(TPhoneCmdFormat());
    return u;
}

// The tables every rating case runs against.
inline TRatingTables FixtureTables()
{
    TRatingTables t;
    t.DaiMa = {
        Code("FJ", 0, 60, 0, 60, 1.0, 0.5, 10, 5), // with surcharges
        Code("GJ", 0, 60, 0, 6, 0.8),
        Code("GN", 0, 60, 0, 60, 0.3),
        Code("IP1", 0, 60, 0, 60, 0.3),
        Code("IP2", 0, 60, 0, 60, 0.1),
        Code("MOB", 0, 60, 0, 60, 0.15),
        Code("MOB2", 0, 60, 0, 60, 0.12),
        Code("SH", 180, 180, 0.2, 60, 0.18),
        Code("ZERO", 0, 60, 0, 0, 0.3), // a unit length of 0: refused when loaded
    };
    t.GjAreas = {Area("001", "美利坚合众国", "GJ"), Area("0044", "大不列颠及北爱尔兰联合王国", "GJ"),
                 Area("00852", "中国香港特别行政区", "NOSUCH")};
    t.GnAreas = {Area("010", "北京市", "GN", QString(), 10),
                 Area("020", "广东省广州市", "GN"),
                 Area("021", "上海市", "FJ"),
                 Area("0310", "河北省邯郸市", "ZERO"),
                 Area("0311", "河北省石家庄市", "GN"),
                 Area("0755", "广东省深圳市", "NOSUCH")};
    t.IpAreas = {Area("17909", "IP电话", "IP1"), Area("17951", "IP电话", "IP1", "IP2")};
    t.TsAreas = {Area("15", "中国移动", "MOB"), Area("153", "中国电信", "MOB2"), Area("155", "中国联通", "MOB2"),
                 Area("186", "中国联通", "NOSUCH"), Area("95588", "局向帐号", "zhtm")};
    t.DefAreas = {Area("国际默认", "国际", "GJ"), Area("国内默认", "国内", "GN"), Area("普通市话", "市话", "SH")};
    // The last band gives 0311 the full price all day: it counts as no band, so the date and weekday rows
    // are still consulted.
    t.Sjd = {Band<TSjdYouHui>("0", "22:00:00", "23:59:59", 0.5), Band<TSjdYouHui>("0311", "23:00:00", "07:00:00", 0.1),
             Band<TSjdYouHui>("0311", "00:00:00", "23:59:59", 1.0)};
    TRiQiYouHui national = Band<TRiQiYouHui>("0", "00:00:00", "23:59:59", 0.8);
    national.Yue = 10;
    national.Ri = 1;
    t.RiQi = {national};
    TXinQiYouHui sunday = Band<TXinQiYouHui>("0", "00:00:00", "23:59:59", 0.7);
    sunday.Week = 0;
    t.XinQi = {sunday};
    TPhoneUser hall = User("8100", "营业厅1", "营业厅", "");
    hall.bYingYeTing = true;
    hall.yytPrintStyle = 2;
    TPhoneUser monthly = User("8200", "办公室", "行政部", "HT-200");
    monthly.Rule.BAutoYueTongJi = true;
    monthly.Rule.Ri = 21;
    t.Users = {User("8001", "801", "客房部", "HT-01"), User("8002", "802", "客房部", "HT-02", true, 2),
               User("8003", "803", "客房部", "HT-03", false), hall, monthly};
    TPhoneAccount acc;
    acc.Account = "1234";
    acc.AccountUser = "张三";
    t.Accounts = {acc};
    return t;
}

inline QDateTime At(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A parsed record of a billed outgoing call unless told otherwise.
inline TqvFetchedHd Hd(const QString &caller, const QString &called, const QString &start, qint64 seconds,
                       int callType = 0, bool billed = true, const QString &memo = QStringLiteral("默认收费"))
{
    TqvFetchedHd r;
    r.m_zj = caller;
    r.m_bj = called;
    r.m_trkNum = QStringLiteral("01");
    r.m_qssj = At(start);
    r.SetDuration(seconds);
    r.m_zzsj = r.m_qssj.addSecs(seconds);
    r.m_callType.callType = callType;
    r.m_callType.BCount = billed;
    r.m_callType.strMemo = memo;
    return r;
}

inline TqvFetchedHd AccountHd(const QString &caller, const QString &called, const QString &start, qint64 seconds,
                              const QString &account)
{
    TqvFetchedHd r = Hd(caller, called, start, seconds);
    r.m_bZh = true;
    r.m_zh = account;
    return r;
}

} // namespace ratingtest
