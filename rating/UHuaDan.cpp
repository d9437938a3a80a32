/*
 * Rates phone calls: the called number decides the kind of call and the area row, that row names
 * the tariff, and tariff, duration and time coefficient give the charge. LoadRatingTables reads
 * the tables, and Build copies them into the rater and derives the indexes, which hold positions
 * in the rater's own vectors. There are two roads. Rate works on the object's members and
 * RatedCall copies the result out; RateView is const and fills a row of the caller. Both follow
 * the same charging rules, so a change to one belongs in the other. Failures are raised with a
 * common prefix.
 */
#include "rating/UHuaDan.h"

#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/URatingDb.h"
#include "rating/UShownMoney.h"

#include <cmath>

using ratingdb::ConnectionOrDefault;

namespace {

// Put in front of the message of a failed rating on both roads, Rate and RateView.
const QString kRateErrorPrefix = QStringLiteral("计算话费时：");

// Runs one loader statement and hands every row to `read`; a failure raises the loader's name, the
// statement and the database's text.
template <class Read> void LoadRows(TADOConnection *conn, const QString &loader, const QString &sql, Read &&read)
{
    // The reading of the rows lies inside the try as well, so an Exception raised by `read` gets
    // the loader's name and the statement too.
    TADOQuery q(conn);
    q.FetchBlockSize = 0;
    try {
        q.SQL.SetText(sql);
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            read(&q);
        q.Close();
    } catch (const Exception &e) {
        throw Exception(loader + sql + QStringLiteral(" \n") + e.Message());
    }
}

// The group of a date coefficient row: its month and day.
qint64 DateGroup(int month, int day)
{
    // Month in the upper 32 bits, day in the lower, so no two dates share a group: 1 May is (5 <<
    // 32) | 1. Build and CoefficientOf must both form the group here, or date rows would not be
    // found.
    return (qint64(month) << 32) | quint32(day);
}

// Ceiling of a / b for a >= 0 and b > 0.
qint64 DivUp(qint64 a, qint64 b)
{
    // Started units count in full: 61 seconds in units of 60 give 2, 60 give 1, 0 gives 0.
    return a / b + (a % b != 0 ? 1 : 0);
}

} // namespace

// An ordinary call and an unknown kind both go to pthd.
QString HuaDanTableOfKind(int kind)
{
    switch (kind) {
    case hkGuoJi:
        return QStringLiteral("gjhd");
    case hkGuoNei:
        return QStringLiteral("gnhd");
    case hkTeShu:
        return QStringLiteral("teshuhuadan");
    case hkIP:
        return QStringLiteral("IPhd");
    case hkNeiXian:
        return QStringLiteral("nxhd");
    case hkComing:
        return QStringLiteral("Cominghd");
    case hkWake:
        return QStringLiteral("Wakehd");
    default:
        return QStringLiteral("pthd");
    }
}

namespace {

using CAccount = TRecordColumn<TPhoneAccount>;
// The one list of columns behind loading, saving and binding an account.
const CAccount kPhoneAccountColumns[] = {
    CAccount::Text("Account", [](TPhoneAccount &r) -> QString & { return r.Account; }),
    CAccount::Text("AccountUser", [](TPhoneAccount &r) -> QString & { return r.AccountUser; }),
};

} // namespace

void TPhoneAccount::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kPhoneAccountColumns, *this, ds);
}

void TPhoneAccount::SaveToDataSet(TDataSet *ds) const
{
    SaveColumns(kPhoneAccountColumns, *this, ds);
}

void TPhoneAccount::Bind(TqvSqlParams &params) const
{
    BindColumns(kPhoneAccountColumns, *this, params);
}

// Collects the tables in a plain structure that raters are built from; one loaded copy can serve
// several of them. The sort orders are part of the result, because later steps take the first or
// the last of several rows. A statement that fails ends the loading with an exception.
TRatingTables LoadRatingTables(TADOConnection *connection)
{
    TADOConnection *conn = ConnectionOrDefault(connection);
    TRatingTables t;
    const QString initArea = QStringLiteral(" InitArea :");
    auto loadAreas = [&](std::vector<TArea> &rows, const QString &sql) {
        LoadRows(conn, initArea, sql, [&](TDataSet *ds) {
            TArea a;
            a.LoadFromDataSet(ds);
            rows.push_back(std::move(a));
        });
    };
    // The order decides which of several matching rows LastMatch finds: ascending, a code such as
    // "010" stands behind the shorter "01".
    loadAreas(t.GjAreas, QStringLiteral(" select * from gjFeiLv order By AreaCode Asc "));
    loadAreas(t.GnAreas, QStringLiteral(" select * from gnFeiLv order By AreaCode Asc "));
    loadAreas(t.TsAreas, QStringLiteral(" select * from teshuFeiLv order By AreaCode Asc "));
    loadAreas(t.IpAreas, QStringLiteral(" select * from IpFeiLv order By AreaCode Asc "));
    // Sorted by id because these rows are addressed by position: 0 for international, 1 for
    // domestic, 2 for other calls.
    loadAreas(t.DefAreas, QStringLiteral(" select * from mrFeiLv order By id Asc "));
    LoadRows(conn, QStringLiteral(" InitFeiLvDaiMa :"),
             QStringLiteral(" select * from FeiLvDaiMa order By strDaiMa Asc "), [&](TDataSet *ds) {
                 TFeiLvDaiMa d;
                 d.LoadFromDataSet(ds);
                 t.DaiMa.push_back(std::move(d));
             });
    LoadRows(conn, QStringLiteral(" InitFSjdArray :"),
             QStringLiteral(" select * from SjdYouHui order By AreaCode Asc "), [&](TDataSet *ds) {
                 TSjdYouHui r;
                 r.LoadFromDataSet(ds);
                 t.Sjd.push_back(std::move(r));
             });
    LoadRows(conn, QStringLiteral(" InitFRiQiArray :"),
             QStringLiteral(" select * from RiQiYouHui order By AreaCode Asc "), [&](TDataSet *ds) {
                 TRiQiYouHui r;
                 r.LoadFromDataSet(ds);
                 t.RiQi.push_back(std::move(r));
             });
    LoadRows(conn, QStringLiteral(" InitFXinQiArray :"),
             QStringLiteral(" select * from XinQiYouHui order By AreaCode Asc "), [&](TDataSet *ds) {
                 TXinQiYouHui r;
                 r.LoadFromDataSet(ds);
                 t.XinQi.push_back(std::move(r));
             });
    // The phone users share one copy of the format's command part; none is needed for rating.
    LoadRows(conn, QStringLiteral(" InitJxUserArray :"),
             QStringLiteral(" select * from JiXiangPeiZhi order By PhoneNum Asc "), [&](TDataSet *ds) {
                 TPhoneUser u;
                 u.LoadFromDataSet(ds);
                 t.Users.push_back(std::move(u));
             });
    LoadRows(conn, QStringLiteral(" InitAccountItems( ) :"),
             QStringLiteral(" select distinct * from Tel_ZhangHao order By Account Asc "), [&](TDataSet *ds) {
                 TPhoneAccount a;
                 a.LoadFromDataSet(ds);
                 // An account without a code or without a user is left out; a call with such a
                 // code is then shown with "帐号用户未设置".
                 if (!a.Account.isEmpty() && !a.AccountUser.isEmpty())
                     t.Accounts.push_back(std::move(a));
             });
    TADOConnection *own = conn->ForCurrentThread();
    auto loadIds = [&](QStringList &list, const QString &table, const QString &loader) {
        // A missing table is no error. The list stays empty, and ClassifyNumber then uses its
        // built-in prefix.
        if (!own->TableInfo(table).exists)
            return;
        LoadRows(conn, loader, QStringLiteral(" select * from %1 order By strId Asc ").arg(table), [&](TDataSet *ds) {
            // Blank ids are dropped, so a table with nothing but blank rows counts as empty as
            // well.
            const QString id = ds->FieldByName(QStringLiteral("strId"))->AsString().trimmed();
            if (!id.isEmpty())
                list << id;
        });
    };
    loadIds(t.GjIdList, QStringLiteral("GjIdList"), QStringLiteral(" InitGjIdList( ) :"));
    loadIds(t.GnIdList, QStringLiteral("GnIdList"), QStringLiteral(" InitGnIdList( ) :"));
    return t;
}

TqvPhoneBillData TRatedHd::ToPhoneBillData() const
{
    TqvPhoneBillData d;
    d.PhoneNum = m_zj;
    d.UserName = User.UserName;
    d.Dept = User.Dept;
    d.Trunk = m_trkNum;
    d.BAccount = m_bZh;
    d.Account = m_zh;
    // For a direction-account call this is the prefix of the area row and not the number dialled.
    d.Called = m_bj;
    d.AreaName = AreaName;
    d.Start = m_qssj;
    d.DurationText = m_strThsc;
    d.Coefficient = m_fxs;
    // Already includes the second IP charge, which is therefore not handed over separately.
    d.Cost = m_huafei;
    d.Category = m_hdKind;
    return d;
}

// --- THuaDan ------------------------------------------------------------------------------------------

THuaDan::THuaDan(const TRatingTables &tables, TRaterKind kind) : m_pUser(std::make_unique<TPhoneUser>()), m_kind(kind)
{
    // Build copies what it needs, so the tables passed in need not outlive the rater.
    Build(tables);
    ResetWorkArea();
}

THuaDan::THuaDan(TRaterKind kind) : THuaDan(LoadRatingTables(), kind) {}

THuaDan::~THuaDan() = default;

// Meant to run once, from the constructor. The order of the blocks matters: the tariff codes have
// to be indexed before the area rows can be resolved to tariffs, and the user list has to be
// complete before views of its phone numbers are taken.
void THuaDan::Build(const TRatingTables &t)
{
    auto areas = [](TAreaLookup &lookup, const std::vector<TArea> &rows) {
        // Keys are added in row order, so a position returned by the index is also the position in
        // rows.
        lookup.rows = rows;
        QStringList keys;
        keys.reserve(static_cast<qsizetype>(rows.size()));
        for (const TArea &a : rows)
            keys << a.AreaCode;
        lookup.index.Build(keys);
    };
    areas(m_GjAreaArray, t.GjAreas);
    areas(m_GnAreaArray, t.GnAreas);
    areas(m_TsAreaArray, t.TsAreas);
    areas(m_IpAreaArray, t.IpAreas);
    m_DefAreaArray = t.DefAreas;

    DaiMaArray = t.DaiMa;
    for (int i = 0; i < static_cast<int>(DaiMaArray.size()); ++i) {
        const TFeiLvDaiMa &d = DaiMaArray[static_cast<size_t>(i)];
        const QString error = d.UnitError();
        // A bad row is reported but does not stop the loading; calls that need its code fail
        // later, one by one.
        if (!error.isEmpty())
            m_loadWarnings << QStringLiteral(
                                  "费率代码 '%1'（FeiLvDaiMa 第 %2 行）%3，该行已被拒绝，使用该代码的话单不能计费。")
                                  .arg(d.strDaiMa)
                                  .arg(i + 1)
                                  .arg(error);
        // Of several rows with the same code the first one counts. A later bad duplicate gives a
        // warning but does not refuse the code.
        if (m_daiMaIndex.contains(d.strDaiMa))
            continue;
        m_daiMaIndex.insert(d.strDaiMa, i);
        // The refused code stays in m_daiMaIndex as well. That is how TariffRow tells a refused
        // code, which raises, from an unknown one, which gets the built-in tariff.
        if (!error.isEmpty())
            m_refusedCodes.insert(d.strDaiMa, error);
    }

    // The tariff rows of every area row's codes.
    for (TAreaLookup *lookup : {&m_GjAreaArray, &m_GnAreaArray, &m_TsAreaArray, &m_IpAreaArray}) {
        // Runs parallel to rows: PickArea uses one row number for both vectors. The tariffs are
        // resolved here so that the bulk road needs no search by code for each call.
        lookup->tariffs.clear();
        for (const TArea &a : lookup->rows)
            lookup->tariffs.push_back(TariffRefsOf(a, lookup == &m_TsAreaArray));
    }
    m_defTariffs.clear();
    for (const TArea &a : m_DefAreaArray)
        m_defTariffs.push_back(TariffRefsOf(a, false));

    // Copies one coefficient table and indexes it by area code, group and time span. The spans are
    // stored in seconds and searched in milliseconds: 08:00 is 28800 and becomes 28800000.
    auto coefficients = [](auto &target, TqvCoefficientIndex &index, const auto &rows, auto group) {
        target = rows;
        std::vector<TqvCoefficientIndex::TRowKey> keys;
        keys.reserve(rows.size());
        for (const auto &r : rows)
            keys.push_back({r.AreaCode, group(r), r.StartSeconds * 1000, r.EndSeconds * 1000});
        index.Build(keys);
    };
    // Time bands hold for any day, so they share group 0, the group CoefficientOf searches.
    coefficients(FSjdArray, m_sjdIndex, t.Sjd, [](const TSjdYouHui &) { return qint64(0); });
    coefficients(FRiQiArray, m_riQiIndex, t.RiQi, [](const TRiQiYouHui &r) { return DateGroup(r.Yue, r.Ri); });
    // Week has to count from 0 for Sunday to 6 for Saturday, as CoefficientOf does.
    coefficients(FXinQiArray, m_xinQiIndex, t.XinQi, [](const TXinQiYouHui &r) { return qint64(r.Week); });

    m_UserList = t.Users;
    for (int i = 0; i < static_cast<int>(m_UserList.size()); ++i) {
        const TPhoneUser &u = m_UserList[static_cast<size_t>(i)];
        // Of users with the same number the first one in the sorted list is found, by this index
        // as by the two others.
        if (!m_userIndex.contains(u.PhoneNum))
            m_userIndex.insert(u.PhoneNum, i);
        m_lineIndex.emplace(std::make_tuple(u.jxhao, u.kahao, u.lnum), i); // keeps the first
    }
    // The views point into the strings of m_UserList, so the list must not be changed or moved
    // while they are in use.
    std::vector<QStringView> phones;
    phones.reserve(m_UserList.size());
    for (const TPhoneUser &u : m_UserList)
        phones.push_back(u.PhoneNum);
    m_userByView.Build(phones); // keeps the first
    // Parallel to m_UserList: RateView takes the two facts with the same position as the user.
    m_userFacts.clear();
    for (const TPhoneUser &u : m_UserList)
        m_userFacts.push_back({u.BeAddFee, u.jfStyle});
    // Index 0 stands for calls without an account code, index 1 for calls with one; RateView picks
    // by m_bZh. Their PhoneNum stays unset because many calls share them.
    SetUnregisteredUser(m_unregistered[0], false);
    SetUnregisteredUser(m_unregistered[1], true);
    for (const TPhoneAccount &a : t.Accounts) {
        // Codes are folded here and at both look-ups, so "ab1" and "AB1" are the same account. The
        // first one loaded wins.
        const QString key = a.Account.toCaseFolded();
        if (!m_AccountItems.contains(key))
            m_AccountItems.insert(key, a.AccountUser);
    }
    // Remembered separately because an empty list does not mean that nothing matches: it switches
    // to the built-in prefix.
    m_gjIdListEmpty = t.GjIdList.isEmpty();
    m_gnIdListEmpty = t.GnIdList.isEmpty();
    m_GjIdList.Build(t.GjIdList);
    m_GnIdList.Build(t.GnIdList);
}

// Leaves m_pUser alone: the derived raters set the user before they call THuaDan::Rate, which
// resets the work area first.
void THuaDan::ResetWorkArea()
{
    // Assigning through the base reference clears the area fields, such as AreaCode, AreaName and
    // Delay, and leaves the rest of the object to the lines below.
    static_cast<TArea &>(*this) = TArea();
    m_zj.clear();
    m_bj.clear();
    m_trkNum.clear();
    m_zh.clear();
    m_zhUser.clear();
    m_bZh = false;
    m_qssj = QDateTime();
    m_zzsj = QDateTime();
    m_thsc = 0;
    m_strThsc.clear();
    m_fxs = 1.0;
    m_strFxs.clear();
    m_sdCount = 0;
    m_count = 0;
    m_hdKind = hkPuTong;
    m_huafei = 0;
    m_huafei2 = 0;
}

// The names are empty for an account call and say "not registered" otherwise. The caller fills in
// PhoneNum afterwards. BeAddFee and jfStyle affect the charge: surcharges apply, and calls shorter
// than the area's Delay are free.
void THuaDan::SetUnregisteredUser(TPhoneUser &user, bool accountCall) const
{
    user.Reset();
    user.UserName = accountCall ? QString() : QStringLiteral("用户未登记");
    user.Dept = accountCall ? QString() : QStringLiteral("部门未登记");
    user.AgreeNum.clear();
    user.BeAddFee = true;
    user.jfStyle = 0;
    user.bContinueDial = true;
    user.bYingYeTing = false;
    user.yytPrintStyle = 0;
    user.BLockPhone = false;
    user.BFreeDisturb = false;
    user.WakeTime = QDateTime();
    user.Rule.BYaJinControl = false;
    user.Rule.BLeftBuZhuToZero = true;
    user.Rule.BGuoLvJuXiang = false;
    user.Rule.BShiHua = true;
    user.Rule.BAutoYueTongJi = false;
}

void THuaDan::FindPhoneUser(const TqvFetchedHd &record, TPhoneUser &user)
{
    const auto it = m_userIndex.constFind(record.m_zj);
    if (it != m_userIndex.constEnd()) {
        user.Assign(m_UserList[static_cast<size_t>(it.value())]);
        return;
    }
    SetUnregisteredUser(user, record.m_bZh);
    // The number is kept, so an unregistered caller can still be told apart.
    user.PhoneNum = record.m_zj;
}

// Returns a pointer into m_UserList, valid as long as the rater exists, or null for an unknown
// line.
const TPhoneUser *THuaDan::FindUserByLine(int box, int card, int line) const
{
    const auto it = m_lineIndex.find(std::make_tuple(box, card, line));
    return it != m_lineIndex.end() ? &m_UserList[static_cast<size_t>(it->second)] : nullptr;
}

// Expects m_pUser to be set for this record. m_bRated is cleared first and set at the very end, so
// it stays false after a failure. An exception also leaves the work area reset, with no
// half-finished charge in it.
void THuaDan::Rate(const TqvFetchedHd &record)
{
    m_bRated = false;
    ResetWorkArea();
    // Keeps the record as it came in; m_bj may be replaced by an area prefix further down.
    m_Record.Assign(record);
    try {
        // 1.-3. What the record says.
        m_zj = record.m_zj;
        m_bj = record.m_bj;
        m_trkNum = record.m_trkNum;
        m_bZh = record.m_bZh;
        m_zh = record.m_zh;
        if (m_bZh) {
            const auto it = m_AccountItems.constFind(m_zh.toCaseFolded());
            m_zhUser = it != m_AccountItems.constEnd() ? it.value() : QStringLiteral("帐号用户未设置");
        }
        m_qssj = record.m_qssj;
        m_zzsj = record.m_zzsj;
        m_thsc = record.m_thsc;
        m_strThsc = record.m_strThsc;
        // The coefficient is looked up by date and time, so a call without a start cannot be
        // rated.
        if (!record.HasStart())
            throw Exception(QStringLiteral("话单没有有效的起始时间。"));
        if (m_thsc < 0)
            throw Exception(QStringLiteral("通话时长 %1 秒无效。").arg(m_thsc));

        const TCallTypeItem &type = record.m_callType;
        if (type.BCount) {
            // 4. A billed call.
            FindArea();
            // Has to follow FindArea, which may replace m_bj, the number the coefficient is
            // searched by. CalcTotal in turn needs both the area and the coefficient.
            CalcCoefficient();
            CalcTotal();
        } else {
            // 5. Not billed: the memo (or the call kind) as the place, nothing to pay.
            AreaName = type.strMemo.trimmed().isEmpty() ? CallKindNameOf(type.callType) : type.strMemo;
            m_fxs = 0;
            m_strFxs = QStringLiteral("0%");
            m_huafei = 0;
            // For the other call types the switch below sets the kind.
            if (type.callType == 0)
                m_hdKind = KindOfNumber();
        }
    } catch (const Exception &e) {
        ResetWorkArea();
        throw Exception(kRateErrorPrefix + e.Message());
    } catch (const std::exception &e) {
        ResetWorkArea();
        throw Exception(kRateErrorPrefix + QString::fromLocal8Bit(e.what()));
    }
    // 7. The category of the call type.
    switch (record.m_callType.callType) {
    // Types other than 0 replace the kind found from the number. This comes after the charge on
    // purpose of order: CalcTotal still needs the number's kind. A billed call of type 2 to an IP
    // number is charged with both tariffs and then filed as hkNeiXian.
    case 0:
        break;
    case 1:
        m_hdKind = hkComing;
        break;
    case 2:
        m_hdKind = hkNeiXian;
        break;
    case 3:
        m_hdKind = hkWake;
        break;
    default:
        m_hdKind = hkPuTong;
        break;
    }
    m_bRated = true;
}

// A copy of the work area that later calls of Rate do not touch. The values mean something after a
// Rate that returned without an exception.
TRatedHd THuaDan::RatedCall() const
{
    TRatedHd r;
    r.Record = m_Record;
    r.Kind = m_kind;
    r.m_zj = m_zj;
    r.m_bj = m_bj;
    r.m_trkNum = m_trkNum;
    r.m_zh = m_zh;
    r.m_zhUser = m_zhUser;
    r.m_bZh = m_bZh;
    r.m_qssj = m_qssj;
    r.m_zzsj = m_zzsj;
    r.m_thsc = m_thsc;
    r.m_strThsc = m_strThsc;
    r.AreaCode = AreaCode;
    r.AreaName = AreaName;
    r.strDaiMa = strDaiMa;
    r.strDaiMa2 = strDaiMa2;
    r.Delay = Delay;
    r.m_fxs = m_fxs;
    r.m_strFxs = m_strFxs;
    r.m_hdKind = m_hdKind;
    r.m_huafei = m_huafei;
    r.m_huafei2 = m_huafei2;
    r.User = *m_pUser;
    return r;
}

int THuaDan::ClassifyNumber() const
{
    return ClassifyNumber(m_bj);
}

// Returns 0 for international, 1 for domestic and 8 for other numbers. With both lists empty
// "0044..." gives 0, "010..." gives 1 and "8888" gives 8. The two lists fall back independently of
// each other.
int THuaDan::ClassifyNumber(QStringView bj) const
{
    // Empty lists: the built-in prefixes "00" and "0".
    const bool zero = !bj.isEmpty() && bj.at(0) == QLatin1Char('0');
    // International has to be tested first, as a number starting with "00" also starts with "0".
    if (m_gjIdListEmpty ? zero && bj.size() >= 2 && bj.at(1) == QLatin1Char('0') : m_GjIdList.AnyMatch(bj))
        return 0;
    if (m_gnIdListEmpty ? zero : m_GnIdList.AnyMatch(bj))
        return 1;
    return 8;
}

int THuaDan::KindOfNumber() const
{
    return KindOfNumber(m_bj);
}

// The kind without choosing an area row, used for calls that are not billed. IP codes are tested
// before special numbers, as in FindArea, so a number matching both is an IP call.
int THuaDan::KindOfNumber(QStringView bj) const
{
    switch (ClassifyNumber(bj)) {
    case 0:
        return hkGuoJi;
    case 1:
        return hkGuoNei;
    default:
        if (m_IpAreaArray.index.AnyMatch(bj))
            return hkIP;
        if (m_TsAreaArray.index.AnyMatch(bj))
            return hkTeShu;
        return hkPuTong;
    }
}

const THuaDan::TAreaLookup &THuaDan::Lookup(TAreaTable table) const
{
    switch (table) {
    case atGuoJi:
        return m_GjAreaArray;
    case atGuoNei:
        return m_GnAreaArray;
    case atTeShu:
        return m_TsAreaArray;
    case atIP:
    default:
        return m_IpAreaArray;
    }
}

// Sets the kind even when no area row matches and the default row is used. The matching itself
// changes the object: MatchArea copies the row's fields and may replace m_bj. PickArea makes the
// same choices for the bulk road.
void THuaDan::FindArea()
{
    const int cls = ClassifyNumber();
    if (cls == 0) {
        m_hdKind = hkGuoJi;
        if (!MatchArea(atGuoJi))
            UseDefaultArea(0);
    } else if (cls == 1) {
        m_hdKind = hkGuoNei;
        if (!MatchArea(atGuoNei))
            UseDefaultArea(1);
    } else if (MatchArea(atIP)) {
        m_hdKind = hkIP;
    } else {
        m_hdKind = hkTeShu;
        if (!MatchArea(atTeShu)) {
            m_hdKind = hkPuTong;
            UseDefaultArea(2);
        }
    }
}

const TArea *THuaDan::MatchRow(TAreaTable table, QStringView bj) const
{
    const TAreaLookup &lookup = Lookup(table);
    const int row = lookup.index.LastMatch(bj);
    return row < 0 ? nullptr : &lookup.rows[static_cast<size_t>(row)];
}

// Null when mrFeiLv has too few rows; the area fields then keep their reset values.
const TArea *THuaDan::DefaultRow(int cls) const
{
    const size_t row = cls == 0 ? 0 : (cls == 1 ? 1 : 2);
    return row < m_DefAreaArray.size() ? &m_DefAreaArray[row] : nullptr;
}

// The counterpart of FindArea that changes nothing in the rater: it returns the row and sets kind
// and tariffs for the caller. When neither an area row nor a default row exists, the result and
// tariffs are both null.
const TArea *THuaDan::PickArea(QStringView bj, int &kind, const TTariffRefs *&tariffs) const
{
    auto match = [&](const TAreaLookup &lookup) -> const TArea * {
        const int row = lookup.index.LastMatch(bj);
        if (row < 0)
            return nullptr;
        tariffs = &lookup.tariffs[static_cast<size_t>(row)];
        return &lookup.rows[static_cast<size_t>(row)];
    };
    auto byDefault = [&](size_t row) -> const TArea * {
        if (row >= m_DefAreaArray.size())
            return nullptr;
        tariffs = &m_defTariffs[row];
        return &m_DefAreaArray[row];
    };
    tariffs = nullptr;
    const int cls = ClassifyNumber(bj);
    if (cls == 0) {
        kind = hkGuoJi;
        const TArea *a = match(m_GjAreaArray);
        return a ? a : byDefault(0);
    }
    if (cls == 1) {
        kind = hkGuoNei;
        const TArea *a = match(m_GnAreaArray);
        return a ? a : byDefault(1);
    }
    if (const TArea *a = match(m_IpAreaArray)) {
        kind = hkIP;
        return a;
    }
    kind = hkTeShu;
    if (const TArea *a = match(m_TsAreaArray))
        return a;
    kind = hkPuTong;
    return byDefault(2);
}

// Gives a position in DaiMaArray or one of two marks: kNoTariff for an unknown code,
// kRefusedTariff for one with unusable units.
int THuaDan::TariffRefOf(const QString &code) const
{
    const auto it = m_daiMaIndex.constFind(code);
    if (it == m_daiMaIndex.constEnd())
        return kNoTariff;
    return m_refusedCodes.contains(code) ? kRefusedTariff : it.value();
}

THuaDan::TTariffRefs THuaDan::TariffRefsOf(const TArea &area, bool teShu) const
{
    TTariffRefs r;
    r.code1 = TariffRefOf(area.strDaiMa);
    r.code2 = TariffRefOf(area.strDaiMa2);
    r.delay = area.Delay;
    // The code "zhtm" has this meaning in the table of special numbers alone, hence the teShu
    // flag.
    r.zhtm = teShu && area.strDaiMa.compare(QLatin1String("zhtm"), Qt::CaseInsensitive) == 0;
    r.name = area.AreaName;
    return r;
}

bool THuaDan::MatchArea(TAreaTable table)
{
    const TArea *row = MatchRow(table, m_bj);
    if (!row)
        return false;
    // Comes before the test below, which reads the strDaiMa and AreaCode just copied from the row.
    AssignArea(*row);
    // A direction-account call is stored under the row's prefix.
    if (table == atTeShu && strDaiMa.compare(QLatin1String("zhtm"), Qt::CaseInsensitive) == 0)
        m_bj = AreaCode;
    return true;
}

void THuaDan::UseDefaultArea(int cls)
{
    if (const TArea *row = DefaultRow(cls))
        AssignArea(*row);
}

// Three outcomes: the row for a usable code, null for an unknown one, an exception for a refused
// one. Callers answer null with DefaultTariff.
const TFeiLvDaiMa *THuaDan::TariffRow(const QString &code) const
{
    const auto it = m_daiMaIndex.constFind(code);
    if (it == m_daiMaIndex.constEnd())
        return nullptr;
    const auto refused = m_refusedCodes.constFind(code);
    if (refused != m_refusedCodes.constEnd())
        throw Exception(QStringLiteral("费率代码 '%1' %2，不能计费。").arg(code, refused.value()));
    return &DaiMaArray[static_cast<size_t>(it.value())];
}

// Used for codes that FeiLvDaiMa does not contain. Kinds other than international and domestic
// share the third entry.
const TFeiLvDaiMa &THuaDan::DefaultTariff(int kind)
{
    static const TFeiLvDaiMa defaults[3] = {
        [] {
            TFeiLvDaiMa t;
            // No first period, as sdSeconds is 0; each started 6 seconds cost 0.8, so a full
            // minute costs 10 * 0.8 = 8.
            t.sdSeconds = 0, t.sdJCMS = 60, t.sdFeiLv = 0, t.JCMS = 6, t.FeiLv = 0.8;
            return t;
        }(),
        [] {
            TFeiLvDaiMa t;
            t.sdSeconds = 0, t.sdJCMS = 60, t.sdFeiLv = 0, t.JCMS = 6, t.FeiLv = 0.07;
            return t;
        }(),
        [] {
            TFeiLvDaiMa t;
            // The first 180 seconds cost 0.2 as one unit, then each started minute costs 0.18. A
            // call of 200 seconds has one unit of each and costs 0.38.
            t.sdSeconds = 180, t.sdJCMS = 180, t.sdFeiLv = 0.2, t.JCMS = 60, t.FeiLv = 0.18;
            return t;
        }(),
    };
    return defaults[kind == hkGuoJi ? 0 : (kind == hkGuoNei ? 1 : 2)];
}

// Loads the tariff into the object's own fields, where CalcCost reads it. A refused code raises
// from TariffRow.
void THuaDan::FindTariffCode(const QString &code)
{
    if (const TFeiLvDaiMa *row = TariffRow(code)) {
        AssignTariff(*row);
        return;
    }
    // Built-in defaults by category; strDaiMa stays.
    const TFeiLvDaiMa &d = DefaultTariff(m_hdKind);
    sdSeconds = d.sdSeconds, sdJCMS = d.sdJCMS, sdFeiLv = d.sdFeiLv, JCMS = d.JCMS, FeiLv = d.FeiLv;
    // Cleared because the fields may still hold the surcharges of the tariff loaded before.
    hdFJ = fwFJ = qtFJ = 0;
}

// The first table that gives something other than 1.0 decides, and coefficients are not
// multiplied. If a time band gives 0.5, the date and weekday tables are not searched.
double THuaDan::CoefficientOf(QStringView bj, int month, int day, int dayOfWeek, qint64 msOfDay) const
{
    // Time bands, then dates, then weekdays; a coefficient of exactly 1.0 counts as none.
    double fxs = 1.0;
    int row = m_sjdIndex.Find(bj, 0, msOfDay);
    if (row >= 0)
        fxs = FSjdArray[static_cast<size_t>(row)].XiShu;
    if (fxs == 1.0) {
        row = m_riQiIndex.Find(bj, DateGroup(month, day), msOfDay);
        if (row >= 0)
            fxs = FRiQiArray[static_cast<size_t>(row)].XiShu;
    }
    if (fxs == 1.0) {
        // QDate counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves
        // the other days as they are.
        row = m_xinQiIndex.Find(bj, dayOfWeek % 7, msOfDay); // 0 Sunday .. 6 Saturday
        if (row >= 0)
            fxs = FXinQiArray[static_cast<size_t>(row)].XiShu;
    }
    return fxs;
}

// Returns a reference into the cache, which a later call may grow or clear, so callers copy the
// text at once. The cache is written although the method is const: a rater must not be used by two
// threads at the same time.
const QString &THuaDan::FxsText(double fxs) const
{
    // A table has few distinct coefficients: each text is made once.
    for (const auto &[value, text] : m_fxsTexts)
        if (value == fxs || (std::isnan(value) && std::isnan(fxs)))
            return text;
    // Keeps the linear search short should a table hold very many values.
    if (m_fxsTexts.size() >= 256)
        m_fxsTexts.clear();
    m_fxsTexts.emplace_back(fxs, dbfmt::FormatFloat(QStringLiteral("#######0"), fxs * 100.0) + QLatin1Char('%'));
    return m_fxsTexts.back().second;
}

void THuaDan::CalcCoefficient()
{
    const QDate day = m_qssj.date();
    m_fxs = CoefficientOf(m_bj, day.month(), day.day(), day.dayOfWeek(), m_qssj.time().msecsSinceStartOfDay());
    m_strFxs = FxsText(m_fxs);
}

// The charge of one tariff, before rounding. The two unit counts are handed back through sdCount
// and count. It uses nothing but its arguments, so both roads can share it.
double THuaDan::CostOf(const TFeiLvDaiMa &t, const QString &code, qint64 thsc, double fxs, bool beAddFee,
                       qint64 &sdCount, qint64 &count)
{
    // Guards the divisions below; both unit lengths have to be positive.
    if (t.sdJCMS <= 0 || t.JCMS <= 0 || t.sdSeconds < 0)
        throw Exception(QStringLiteral("费率代码 '%1' 的计费单位时长为 0，不能计费。").arg(code));
    // The first period is charged in full once the call lasts at all: with 180 seconds in one unit
    // at 0.2, a call of 30 seconds costs 0.2. A duration of 0 costs nothing here.
    sdCount = thsc > 0 ? DivUp(t.sdSeconds, t.sdJCMS) : 0;
    // A call of exactly sdSeconds has no further units; one second more starts the first.
    count = thsc >= t.sdSeconds ? DivUp(thsc - t.sdSeconds, t.JCMS) : 0;
    const double base = static_cast<double>(sdCount) * t.sdFeiLv + static_cast<double>(count) * t.FeiLv;
    // The coefficient applies to the base charge alone. Percentages are taken from the
    // undiscounted base, and hdFJ is added once per call. Base 0.38, coefficient 0.5, fwFJ 10,
    // qtFJ 0 and hdFJ 0.1 give 0.19 + 0.038 + 0.1 = 0.328.
    double cost = base * fxs;
    if (beAddFee)
        cost += base * (t.fwFJ + t.qtFJ) * 0.01 + t.hdFJ;
    // Catches infinity and NaN, which an extreme tariff value or coefficient can produce, before
    // they reach a stored charge.
    if (!std::isfinite(cost))
        throw Exception(QStringLiteral("话费 %1 无效。").arg(cost));
    return cost;
}

double THuaDan::CalcCost(const QString &code)
{
    FindTariffCode(code);
    return CostOf(*this, code, m_thsc, m_fxs, m_pUser->BeAddFee, m_sdCount, m_count);
}

void THuaDan::CalcTotal()
{
    // The code is passed as a copy, because CalcCost loads a tariff into this same object while it
    // still uses the code.
    m_huafei = CalcCost(QString(strDaiMa));
    m_huafei2 = 0;
    // An IP call is charged twice over the same duration, by the row's first and second code. The
    // sum goes into m_huafei, and m_huafei2 keeps the second part.
    if (m_hdKind == hkIP)
        m_huafei2 = CalcCost(QString(strDaiMa2));
    m_huafei += m_huafei2;
    // With a Delay of 5 a call of 4 seconds is free and one of 5 seconds is charged, provided the
    // user's jfStyle is 0.
    if (m_pUser->jfStyle == 0 && m_thsc < Delay)
        m_huafei = 0;
    m_huafei = ShownCallMoney(m_huafei); // the charge, once to the fen
}

// --- The two rating objects ---------------------------------------------------------------------------

void TPBXHuaDan::Rate(const TqvFetchedHd &record)
{
    // The user comes first because the charge depends on the user's BeAddFee and jfStyle.
    FindPhoneUser(record, *m_pUser);
    THuaDan::Rate(record);
}

// Does nothing: this rater finds its user by box, card and line, so the phone number must not
// override that.
void TPEXAHuaDan::FindPhoneUser(const TqvFetchedHd &, TPhoneUser &) {}

void TPEXAHuaDan::Rate(const TqvFetchedHd &record)
{
    FindPhoneUserByLine(record.m_jxhao, record.m_kahao, record.m_lnum);
    THuaDan::Rate(record);
}

void TPEXAHuaDan::FindPhoneUserByLine(int box, int card, int line)
{
    if (const TPhoneUser *u = FindUserByLine(box, card, line)) {
        m_pUser->Assign(*u);
        return;
    }
    SetUnregisteredUser(*m_pUser, false);
    m_pUser->PhoneNum = QStringLiteral("%1-%2-%3").arg(box).arg(card).arg(line);
    m_pUser->jxhao = box;
    m_pUser->kahao = card;
    m_pUser->lnum = line;
}

std::unique_ptr<THuaDan> CreateRater(TRaterKind kind, const TRatingTables &tables)
{
    if (kind == TRaterKind::Pexa)
        return std::make_unique<TPEXAHuaDan>(tables);
    return std::make_unique<TPBXHuaDan>(tables);
}

// --- The bulk road ------------------------------------------------------------------------------------

void THuaDan::RateView(const TqvHdView &record, TqvRatedRow &row) const
{
    // Texts are copied into the row's own buffers, which a reused row keeps.
    auto copy = [](QString &to, QStringView from) {
        to.setUnicode(from.data(), from.size());
        // An empty text is made non-null, because `keep` takes null to mean that the field has not
        // been written yet.
        if (to.isNull())
            to = QString::fromLatin1("");
    };
    // Fields that mostly repeat (empty, one trunk) are written only when they change.
    auto keep = [&copy](QString &to, QStringView from) {
        // The sizes are compared first, which settles most differences without reading the
        // characters.
        if (to.size() != from.size() || to.isNull() || (!from.isEmpty() && QStringView(to) != from))
            copy(to, from);
    };
    row.Kind = m_kind;
    copy(row.m_zj, record.m_zj);
    copy(row.m_bj, record.m_bj);
    // A reused row may still hold an old m_bjDialled; this flag says whether that text belongs to
    // the current call.
    row.m_bjReplaced = false;
    keep(row.m_trkNum, record.m_trkNum);
    keep(row.m_zh, record.m_zh);
    keep(row.m_infoId, record.m_infoId);
    row.m_callType = record.m_callType;
    row.m_bZh = record.m_bZh;
    row.m_zhUser.clear();
    row.m_qssj = record.m_qssj;
    row.m_zzsj = record.m_zzsj;
    row.m_thsc = record.m_thsc;
    copy(row.m_strThsc, record.DurationText());
    row.Area = nullptr;
    row.m_fxs = 1.0;
    row.m_hdKind = hkPuTong;
    row.m_huafei = 0;
    row.m_huafei2 = 0;

    // The phone user of the caller (FindPhoneUser); what rating needs of it is read from a side table.
    const int user = m_userByView.Find(record.m_zj);
    // The row points to a user inside the rater and must not be used after the rater is gone.
    row.User = user >= 0 ? &m_UserList[static_cast<size_t>(user)] : &m_unregistered[record.m_bZh ? 1 : 0];
    static const TUserFacts unregisteredFacts{true, 0}; // as SetUnregisteredUser sets them
    const TUserFacts &userFacts = user >= 0 ? m_userFacts[static_cast<size_t>(user)] : unregisteredFacts;
    try {
        if (row.m_bZh) {
            const auto it = m_AccountItems.constFind(row.m_zh.toCaseFolded());
            row.m_zhUser = it != m_AccountItems.constEnd() ? it.value() : QStringLiteral("帐号用户未设置");
        }
        if (record.m_qssj.IsNull() || record.m_qssj.IsZero())
            throw Exception(QStringLiteral("话单没有有效的起始时间。"));
        if (row.m_thsc < 0)
            throw Exception(QStringLiteral("通话时长 %1 秒无效。").arg(row.m_thsc));
        // Stands in for a record without a call type: billed, and its kind taken from the number.
        static const TCallTypeItem defaultType = [] {
            TCallTypeItem t;
            t.callType = 0;
            t.BCount = true;
            t.strMemo = kDefaultCallTypeMemo;
            return t;
        }();
        const TCallTypeItem &type = record.m_callType ? *record.m_callType : defaultType;
        if (type.BCount) {
            static const TArea noArea;
            static const TTariffRefs noAreaFacts;
            int kind = hkPuTong;
            const TTariffRefs *tariffs = nullptr;
            const TArea *area = PickArea(row.m_bj, kind, tariffs);
            row.m_hdKind = kind;
            row.Area = area;
            if (!area)
                area = &noArea;
            const TTariffRefs &facts = tariffs ? *tariffs : noAreaFacts;
            // The place name is copied into the row's buffer (no shared text whose count would change).
            if (facts.name.isNull())
                row.AreaName.clear();
            else
                copy(row.AreaName, facts.name);
            // The dialled number is kept so that ToRecord can give it back. The replacement has to
            // come before the coefficient search, which uses the new number just as Rate does.
            if (facts.zhtm) {
                row.m_bjDialled = row.m_bj;
                row.m_bjReplaced = true;
                row.m_bj = area->AreaCode;
            }
            int year = 0, month = 0, day = 0;
            record.m_qssj.Parts(year, month, day);
            row.m_fxs = CoefficientOf(row.m_bj, month, day, record.m_qssj.DayOfWeek(),
                                      qint64(record.m_qssj.SecondsOfDay()) * 1000);
            keep(row.m_strFxs, FxsText(row.m_fxs));
            qint64 sdCount = 0, count = 0;
            // A position of 0 or more leads straight to the tariff row. A refused code goes
            // through TariffRow for its exception, and without an area row the code is looked up
            // there too. Whatever remains null gets the built-in tariff of the kind.
            auto cost = [&](const QString &code, int ref) {
                const TFeiLvDaiMa *t = nullptr;
                if (ref >= 0)
                    t = &DaiMaArray[static_cast<size_t>(ref)];
                else if (ref == kRefusedTariff || !tariffs)
                    t = TariffRow(code); // raises for a refused code
                return CostOf(t ? *t : DefaultTariff(kind), code, row.m_thsc, row.m_fxs, userFacts.beAddFee, sdCount,
                              count);
            };
            row.m_huafei = cost(area->strDaiMa, facts.code1);
            if (kind == hkIP)
                row.m_huafei2 = cost(area->strDaiMa2, facts.code2);
            row.m_huafei += row.m_huafei2;
            // The same rule as in CalcTotal, with Delay and jfStyle read from the side tables.
            if (userFacts.jfStyle == 0 && row.m_thsc < facts.delay)
                row.m_huafei = 0;
            row.m_huafei = ShownCallMoney(row.m_huafei); // the charge, once to the fen
        } else {
            row.AreaName = type.strMemo.trimmed().isEmpty() ? CallKindNameOf(type.callType) : type.strMemo;
            row.m_fxs = 0;
            // One shared text, so rows of unbilled calls need no new string.
            static const QString zero = QStringLiteral("0%");
            row.m_strFxs = zero;
            row.m_huafei = 0;
            if (type.callType == 0)
                row.m_hdKind = KindOfNumber(row.m_bj);
        }
        // As in Rate, the call type replaces the kind after the charge has been worked out with
        // the number's own kind.
        switch (type.callType) {
        case 0:
            break;
        case 1:
            row.m_hdKind = hkComing;
            break;
        case 2:
            row.m_hdKind = hkNeiXian;
            break;
        case 3:
            row.m_hdKind = hkWake;
            break;
        default:
            row.m_hdKind = hkPuTong;
            break;
        }
    } catch (const Exception &e) {
        // Cleared so that a reused row does not show the place and coefficient of an earlier call
        // beside the failed one.
        row.AreaName.clear();
        row.m_strFxs.clear();
        throw Exception(kRateErrorPrefix + e.Message());
    } catch (const std::exception &e) {
        row.AreaName.clear();
        row.m_strFxs.clear();
        throw Exception(kRateErrorPrefix + QString::fromLocal8Bit(e.what()));
    }
}

TqvFetchedHd TqvRatedRow::ToRecord() const
{
    TqvFetchedHd r;
    r.m_zj = m_zj;
    // The record gets the number as dialled, even where the row was rated under the area prefix.
    r.m_bj = m_bjReplaced ? m_bjDialled : m_bj;
    r.m_trkNum = m_trkNum;
    r.m_zh = m_zh;
    r.m_bZh = m_bZh;
    r.m_infoId = m_infoId;
    r.m_qssj = m_qssj.ToDateTime();
    r.m_zzsj = m_zzsj.ToDateTime();
    r.m_thsc = m_thsc;
    r.m_strThsc = m_strThsc;
    // Without a call type the record keeps the one it was constructed with.
    if (m_callType)
        r.m_callType = *m_callType;
    return r;
}

// Makes a self-contained copy: the fields behind the Area and User pointers are copied, so the
// result can outlive the rater.
TRatedHd TqvRatedRow::ToRatedHd() const
{
    TRatedHd r;
    r.Record = ToRecord();
    r.Kind = Kind;
    r.m_zj = m_zj;
    r.m_bj = m_bj;
    r.m_trkNum = m_trkNum;
    r.m_zh = m_zh;
    r.m_zhUser = m_zhUser;
    r.m_bZh = m_bZh;
    r.m_qssj = r.Record.m_qssj;
    r.m_zzsj = r.Record.m_zzsj;
    r.m_thsc = m_thsc;
    r.m_strThsc = m_strThsc;
    // Null for calls that are not billed and for numbers without an area or default row; the code
    // fields then keep their initial values. AreaName is taken from the row below, as it may be
    // the call type's memo.
    if (Area) {
        r.AreaCode = Area->AreaCode;
        r.strDaiMa = Area->strDaiMa;
        r.strDaiMa2 = Area->strDaiMa2;
        r.Delay = Area->Delay;
    }
    r.AreaName = AreaName;
    r.m_fxs = m_fxs;
    r.m_strFxs = m_strFxs;
    r.m_hdKind = m_hdKind;
    r.m_huafei = m_huafei;
    r.m_huafei2 = m_huafei2;
    if (User) {
        r.User = *User;
        // The shared unregistered users carry no number, so the caller's own is filled in here, as
        // FindPhoneUser does on the other road.
        if (r.User.PhoneNum.isEmpty())
            r.User.PhoneNum = m_zj;
    }
    return r;
}
