#pragma once
// The rating objects: THuaDan turns one parsed call record (TqvFetchedHd) into a rated call — the phone
// user of the caller, the account user of an account call, the category, the area row and tariff code
// that apply, the charge coefficient of the moment and the cost, rounded once to the fen (half away from
// zero on its decimal value, ShownCallMoney): the charge every list, bill and print-out shows. TPBXHuaDan
// rates records of the exchange, TPEXAHuaDan those of the billing boxes (phone user by box, card and line).
//
// A rating object works from tables it reads when it is built (TRatingTables); rating touches no
// database. Every lookup goes through a prefix tree or a hash, so a record costs the same whatever the
// size of the area, coefficient and phone-user tables, and gives what a scan of the loaded rows from
// the last to the first would give.
//
// Using it on a capture thread (each thread builds its own object; building it reads the tables on
// that thread's own connection):
//     TPBXHuaDan rater;                               // raises when a table cannot be read
//     for (const QString &w : rater.LoadWarnings()) report(w);   // refused tariff rows
//     rater.Rate(record);                             // raises "计算话费时：..." when it cannot be rated
//     TRatedHd call = rater.RatedCall();              // a copy for the store step and the live page
// RateOrReject (UHdRejects.h) wraps Rate: a record that cannot be rated goes to the rejected-records file.
//
// The working area (the inherited area and tariff fields and every rated field) is reset at the start of
// each Rate: nothing of an earlier record survives into the next. A Rate that fails leaves the object
// reset and IsRated() false.
#include "capture/format/UqvFetchedHd.h"
#include "capture/format/UqvHdView.h"
#include "capture/format/UqvPhoneBill.h"
#include "rating/UPhoneUser.h"
#include "rating/UqvCoefficientIndex.h"
#include "rating/UqvPrefixIndex.h"
#include "rating/Uqvjfclasses.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

class TADOConnection;
class TqvSqlParams;

// Call categories and their tables.
enum THdKind : int {
    hkGuoJi = 0,   // international, gjhd
    hkGuoNei = 1,  // domestic long distance, gnhd
    hkTeShu = 2,   // special number (local network), teshuhuadan
    hkIP = 3,      // IP call, IPhd
    hkPuTong = 4,  // ordinary, pthd
    hkNeiXian = 5, // internal, nxhd
    hkComing = 6,  // incoming, Cominghd
    hkWake = 7,    // wake-up, Wakehd
};
// The call table of a category (any other value: "pthd").
QString HuaDanTableOfKind(int kind);

// An account code and the person it belongs to (table tel_zhanghao).
class TPhoneAccount {
public:
    QString Account;     // the account code dialled before the number
    QString AccountUser; // the person the code belongs to
    // Account and AccountUser of the current row, each trimmed.
    void LoadFromDataSet(TDataSet *dataSet);
    // Into the current row (texts trimmed).
    void SaveToDataSet(TDataSet *dataSet) const;
    // As the statement parameters :Account and :AccountUser (texts trimmed).
    void Bind(TqvSqlParams &params) const;
};

// Everything a rating object works from.
struct TRatingTables {
    std::vector<TArea> GjAreas;  // GjFeiLv, by AreaCode
    std::vector<TArea> GnAreas;  // GnFeiLv
    std::vector<TArea> TsAreas;  // teshuFeiLv
    std::vector<TArea> IpAreas;  // IpFeiLv
    std::vector<TArea> DefAreas; // mrFeiLv by id: international, domestic, everything else
    std::vector<TFeiLvDaiMa> DaiMa;
    std::vector<TSjdYouHui> Sjd;
    std::vector<TRiQiYouHui> RiQi;
    std::vector<TXinQiYouHui> XinQi;
    std::vector<TPhoneUser> Users; // by PhoneNum
    std::vector<TPhoneAccount> Accounts;
    QStringList GjIdList; // international prefixes; empty: "00"
    QStringList GnIdList; // domestic prefixes; empty: "0"
};

// Reads the tables (the statements of the rating object's loading step) on the connection (dmConnect's
// by default; a worker thread reads on its own connection). A failing statement raises its loader's
// name, the statement and the database's text.
TRatingTables LoadRatingTables(TADOConnection *connection = nullptr);

// Which rating object rated a call.
enum class TRaterKind : int { Pbx = 0, Pexa = 1 };

// A rated call as the store step, the business hall, the live page and the record file read it: the
// rated fields of the rating object at the end of a successful Rate, with the phone user and the
// record as it came.
struct TRatedHd {
    TqvFetchedHd Record; // the parsed record as it came (for the rejected-records file)
    TRaterKind Kind = TRaterKind::Pbx;
    QString m_zj;            // caller (zhuji: the extension)
    QString m_bj;            // called number (beijiao), a direction account's code when it replaced the number
    QString m_trkNum;        // trunk
    QString m_zh;            // account code (zhanghao) dialled with the call
    QString m_zhUser;        // the account code's user
    bool m_bZh = false;      // an account call
    QDateTime m_qssj;        // start (qishi shijian)
    QDateTime m_zzsj;        // end (zhongzhi shijian)
    qint64 m_thsc = 0;       // duration in seconds (tonghua shichang)
    QString m_strThsc;       // the duration as text
    QString AreaCode;        // the matched area row's code
    QString AreaName;        // its place name
    QString strDaiMa;        // its tariff code
    QString strDaiMa2;       // its second tariff code (an IP call's second leg)
    int Delay = 0;           // its free length: shorter calls cost nothing (jfStyle 0)
    double m_fxs = 1.0;      // charge coefficient (feilv xishu) of the moment
    QString m_strFxs;        // the coefficient as text ("100%")
    int m_hdKind = hkPuTong; // category (THdKind: the call table)
    double m_huafei = 0;     // cost (huafei), to the fen
    double m_huafei2 = 0;    // the part of the cost under the second tariff code (included in m_huafei, unrounded)
    TPhoneUser User;         // the caller's phone user (or the unregistered one)

    // The record of the daily record files.
    TqvPhoneBillData ToPhoneBillData() const;
};

// A call rated on the bulk road (THuaDan::RateView): what the store step writes, without a copy of the
// phone user. User points into the rating object that rated it and is valid while that object lives.
struct TqvRatedRow {
    QString m_zj;        // caller (the extension)
    QString m_bj;        // called number (as TRatedHd)
    QString m_trkNum;    // trunk
    QString m_zh;        // account code
    QString m_zhUser;    // the account code's user
    QString m_bjDialled; // the called number as the record gave it, when m_bj is a direction account's code
    bool m_bjReplaced = false;
    QString m_infoId;
    const TCallTypeItem *m_callType = nullptr; // the record's call type (the format's, valid while it lives)
    bool m_bZh = false;                        // an account call
    TqvHdStamp m_qssj;                         // start
    TqvHdStamp m_zzsj;                         // end
    qint64 m_thsc = 0;                         // duration in seconds
    QString m_strThsc;                         // the duration as text
    const TArea *Area = nullptr;               // the matched area row (null for a call that is not billed)
    QString AreaName;                          // its place name
    double m_fxs = 1.0;                        // charge coefficient
    QString m_strFxs;                          // the coefficient as text
    int m_hdKind = hkPuTong;                   // category (THdKind)
    double m_huafei = 0;                       // cost
    double m_huafei2 = 0;                      // the part of it under the second tariff code
    const TPhoneUser *User = nullptr;          // the caller's phone user
    TRaterKind Kind = TRaterKind::Pbx;

    // The record as it came (for the rejected-records file).
    TqvFetchedHd ToRecord() const;
    // The same call as RatedCall gives it (the phone user copied, the times as date-times).
    TRatedHd ToRatedHd() const;
};

class THuaDan : public TArea {
public:
    // Builds the lookups over the tables.
    explicit THuaDan(const TRatingTables &tables, TRaterKind kind = TRaterKind::Pbx);
    // Reads the tables on dmConnect's connection (LoadRatingTables) first.
    explicit THuaDan(TRaterKind kind = TRaterKind::Pbx);
    virtual ~THuaDan();
    THuaDan(const THuaDan &) = delete;
    THuaDan &operator=(const THuaDan &) = delete;

    // The user of the record's caller from the phone users, else the unregistered user.
    virtual void FindPhoneUser(const TqvFetchedHd &record, TPhoneUser &user);
    // Rates the record into this object's fields, with m_pUser as the phone user (the subclasses find it
    // first). Raises an exception whose text begins with "计算话费时：" when the record cannot be rated.
    virtual void Rate(const TqvFetchedHd &record);

    // The bulk road: rates the record of a line cutter into `row` exactly as Rate (with the phone user
    // FindPhoneUser gives the caller) would, leaving this object's rated fields alone. Raises what Rate
    // raises. For records of the exchange (TPBXHuaDan's road).
    void RateView(const TqvHdView &record, TqvRatedRow &row) const;

    // Messages about rows refused while loading (a tariff code with a unit length of 0 names its row);
    // calls that need a refused code cannot be rated.
    const QStringList &LoadWarnings() const { return m_loadWarnings; }
    // True after a Rate that succeeded, until the next Rate.
    bool IsRated() const { return m_bRated; }
    TRaterKind Kind() const { return m_kind; }
    // The rated call (valid while IsRated()).
    TRatedHd RatedCall() const;

    // --- the steps of Rate (public for the store step's tests and the live page) ---
    // 0 international, 1 domestic, 8 neither (by the prefix lists, else "00" and "0").
    int ClassifyNumber() const;
    void FindArea();
    // The last row of the table whose AreaCode begins m_bj: copies its area fields; true when one did.
    enum TAreaTable { atGuoJi, atGuoNei, atTeShu, atIP };
    bool MatchArea(TAreaTable table);
    // Copies default row 0, 1 or 2 (class 0, class 1, anything else) when mrFeiLv has it.
    void UseDefaultArea(int cls);
    void FindTariffCode(const QString &code);
    void CalcCoefficient();
    double CalcCost(const QString &code);
    void CalcTotal();
    // Back to the state before any record: area, tariff and rated fields.
    void ResetWorkArea();

    // --- rated fields (glossed at TRatedHd) ---
    QString m_zj, m_bj, m_trkNum, m_zh, m_zhUser; // caller, called, trunk, account code, its user
    bool m_bZh = false;                           // an account call
    QDateTime m_qssj, m_zzsj;                     // start, end
    qint64 m_thsc = 0;                            // duration in seconds
    QString m_strThsc;                            // the duration as text
    double m_fxs = 1.0;                           // charge coefficient
    QString m_strFxs;                             // the coefficient as text
    qint64 m_sdCount = 0;                         // units of the first period (shouduan) charged
    qint64 m_count = 0;                           // units charged after it
    int m_hdKind = hkPuTong;                      // category (THdKind)
    double m_huafei = 0;                          // cost
    double m_huafei2 = 0;                         // the part of it under the second tariff code
    std::unique_ptr<TPhoneUser> m_pUser;          // the caller's phone user
    TqvFetchedHd m_Record;                        // the record last given to Rate

protected:
    // The user an unmatched caller gets (PhoneNum filled by the caller).
    void SetUnregisteredUser(TPhoneUser &user, bool accountCall) const;
    const TPhoneUser *FindUserByLine(int box, int card, int line) const;

private:
    // What the bulk road needs of an area row, found when the tables load (kept apart from the rows, so
    // that rating reads little memory): the tariff rows its two codes name (a row of DaiMaArray,
    // kNoTariff for the built-in defaults, kRefusedTariff when rating raises), its delay, whether it is a
    // direction account's row ("zhtm") and its place name.
    enum : int { kNoTariff = -1, kRefusedTariff = -2 };
    struct TTariffRefs {
        int code1 = kNoTariff;
        int code2 = kNoTariff;
        int delay = 0;
        bool zhtm = false;
        QStringView name;
    };
    struct TAreaLookup {
        std::vector<TArea> rows;
        std::vector<TTariffRefs> tariffs; // by row
        TqvPrefixIndex index;
    };
    // What rating needs of a phone user.
    struct TUserFacts {
        bool beAddFee = true;
        int jfStyle = 0;
    };
    void Build(const TRatingTables &tables);
    const TAreaLookup &Lookup(TAreaTable table) const;
    // The category a number of a call that is not billed belongs to (no area fields change).
    int KindOfNumber() const;
    int KindOfNumber(QStringView bj) const;
    int ClassifyNumber(QStringView bj) const;
    const TArea *MatchRow(TAreaTable table, QStringView bj) const;
    const TArea *DefaultRow(int cls) const;
    // The area of a billed call and its category (FindArea's choice), with the tariff rows of its codes;
    // null when no row applies.
    const TArea *PickArea(QStringView bj, int &kind, const TTariffRefs *&tariffs) const;
    TTariffRefs TariffRefsOf(const TArea &area, bool teShu) const;
    int TariffRefOf(const QString &code) const;
    // The first tariff row of the code (raises for a refused code); null when there is none.
    const TFeiLvDaiMa *TariffRow(const QString &code) const;
    static const TFeiLvDaiMa &DefaultTariff(int kind);
    static double CostOf(const TFeiLvDaiMa &t, const QString &code, qint64 thsc, double fxs, bool beAddFee,
                         qint64 &sdCount, qint64 &count);
    double CoefficientOf(QStringView bj, int month, int day, int dayOfWeek, qint64 msOfDay) const;
    const QString &FxsText(double fxs) const;

    TRaterKind m_kind;
    bool m_bRated = false;
    TAreaLookup m_GjAreaArray, m_GnAreaArray, m_TsAreaArray, m_IpAreaArray;
    std::vector<TArea> m_DefAreaArray;
    std::vector<TTariffRefs> m_defTariffs; // by default row
    std::vector<TFeiLvDaiMa> DaiMaArray;
    QHash<QString, int> m_daiMaIndex;       // code → first row
    QHash<QString, QString> m_refusedCodes; // code of a refused first row → why
    std::vector<TSjdYouHui> FSjdArray;
    std::vector<TRiQiYouHui> FRiQiArray;
    std::vector<TXinQiYouHui> FXinQiArray;
    TqvCoefficientIndex m_sjdIndex, m_riQiIndex, m_xinQiIndex;
    std::vector<TPhoneUser> m_UserList;
    QHash<QString, int> m_userIndex;                            // PhoneNum → first user
    TqvTextIndex m_userByView;                                  // the same, looked up by a view
    std::vector<TUserFacts> m_userFacts;                        // by user
    TPhoneUser m_unregistered[2];                               // the unregistered user: of a call, of an account call
    mutable std::vector<std::pair<double, QString>> m_fxsTexts; // coefficient → its text, as met
    std::map<std::tuple<int, int, int>, int> m_lineIndex;       // box, card, line → first user
    QHash<QString, QString> m_AccountItems;                     // case-folded code → first account user
    TqvPrefixIndex m_GjIdList, m_GnIdList;
    bool m_gjIdListEmpty = true, m_gnIdListEmpty = true;
    QStringList m_loadWarnings;
};

class TPBXHuaDan : public THuaDan {
public:
    explicit TPBXHuaDan(const TRatingTables &tables) : THuaDan(tables, TRaterKind::Pbx) {}
    TPBXHuaDan() : THuaDan(TRaterKind::Pbx) {}
    // FindPhoneUser (record, m_pUser), then THuaDan::Rate.
    void Rate(const TqvFetchedHd &record) override;
};

class TPEXAHuaDan : public THuaDan {
public:
    explicit TPEXAHuaDan(const TRatingTables &tables) : THuaDan(tables, TRaterKind::Pexa) {}
    TPEXAHuaDan() : THuaDan(TRaterKind::Pexa) {}
    // Billing-box records carry no caller: nothing.
    void FindPhoneUser(const TqvFetchedHd &record, TPhoneUser &user) override;
    // FindPhoneUserByLine (box, card, line of the record), then THuaDan::Rate.
    void Rate(const TqvFetchedHd &record) override;
    // m_pUser from the phone users by box, card and line, else the unregistered user of that line.
    virtual void FindPhoneUserByLine(int box, int card, int line);
};

// A rating object of the kind (TPBXHuaDan or TPEXAHuaDan) over the tables.
std::unique_ptr<THuaDan> CreateRater(TRaterKind kind, const TRatingTables &tables);
