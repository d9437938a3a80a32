/*
 * Puts hotel data straight into the program's database and drives the goods windows, so that a
 * journey can start from a known state. The seeding functions hand their work to the main thread
 * through OnMain, where SQL runs on the shared g_SqlFunc and stays go through TRoomOption.
 * SeedHotel, ExecAtLogin and SeedOperator first wait for the login window. OpenGoodsPicker and
 * ConfirmConsumption are two halves of one walk, with the choice of goods between them. The Sql
 * functions read single values back for checks.
 */
#include "tests/journey/JourneyHotelData.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "core/UqvPasswordHash.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomOption.h"
#include "platform/db/UDbCommon.h"
#include "tests/support/VexoTestSupport.h"

#include <QDateTime>
#include <QLineEdit>
#include <QStringList>
#include <vector>

namespace journey {

namespace {

// A template because it takes both the braced argument list and the vector copy made in
// WithParams.
template <class Range> void Bind(TqvSqlParams &p, const Range &params)
{
    for (const auto &[name, value] : params) {
        // Only doubles and date-times get an explicit field type; strings, integers and booleans
        // are passed as ftUnknown.
        TFieldType type = ftUnknown;
        if (value.typeId() == QMetaType::Double)
            type = ftCurrency;
        else if (value.typeId() == QMetaType::QDateTime)
            type = ftDateTime;
        p.Add(QString::fromLatin1(name), value, type);
    }
}

// A read or a write with its parameters, on the main thread.
template <class F> auto WithParams(TJourney &j, TSqlArgs params, F f)
{
    // The lambda holds references to this copy and to f, which stay valid because OnMain hands
    // back the lambda's result before this function returns.
    const std::vector<std::pair<const char *, QVariant>> copy(params.begin(), params.end());
    return j.OnMain([&copy, &f] {
        TqvSqlParams p;
        Bind(p, copy);
        return f(p);
    });
}

// Calls g_SqlFunc directly without OnMain, so the caller must already be on the main thread, as
// the seeding lambdas here are.
void Exec(const QString &sql, TSqlArgs params = {})
{
    TqvSqlParams p;
    Bind(p, params);
    g_SqlFunc->ExecSql(sql, p);
}

// Only number, grade and price vary; the rooms otherwise share the same fixed values, such as
// RoomState 0 and BedCnt 2.
void InsertRoom(const QString &room, const QString &grade, double price)
{
    Exec(QStringLiteral("insert into FangJianSheZhi (RoomNum, kfDengJi, RoomState, BedCnt, RoomPrice, HourLimit, "
                        "sdHour, sdPrice, PricePerHour, djlsh, RentStyle, ydNumber, BookStyle) values (:RoomNum, "
                        ":kfDengJi, 0, 2, :RoomPrice, 5, 3, 50, 15, 0, 0, 0, 0)"),
         {{"RoomNum", room}, {"kfDengJi", grade}, {"RoomPrice", price}});
}

} // namespace

void SeedHotel(TJourney &j)
{
    // Waits up to 60 seconds for the login window, so the rows are in place before the journey
    // logs in.
    j.WaitShown(QStringLiteral("frmLogin"), 60000);
    j.OnMain([] {
        for (const char *room : kStandardRooms)
            InsertRoom(QString::fromLatin1(room), QStringLiteral("标准间"), kStandardPrice);
        for (const char *room : kDeluxeRooms)
            InsertRoom(QString::fromLatin1(room), QStringLiteral("豪华间"), kDeluxePrice);
        // Cash settles to the last fen; a stay put on account may leave an amount open.
        const std::pair<const char *, bool> styles[] = {{"现金", true}, {"挂帐", false}};
        // A style is added only when no row has its name, so one already in the table keeps its
        // own settings.
        for (const auto &[style, zero] : styles)
            if (g_SqlFunc->QueryInt(QStringLiteral("select count(*) from JzStyle where JzStyle = :s"),
                                    TqvSqlParams().Add(QStringLiteral("s"), QString::fromUtf8(style))) == 0)
                Exec(QStringLiteral("insert into JzStyle (JzStyle, BZeroYingBu) values (:s, :z)"),
                     {{"s", QString::fromUtf8(style)}, {"z", zero}});
        const std::pair<const char *, int> deposits[] = {{"现金", 0}, {"退押金", 1}};
        for (const auto &[style, mode] : deposits)
            if (g_SqlFunc->QueryInt(QStringLiteral("select count(*) from YaJinStyle where PayStyle = :s"),
                                    TqvSqlParams().Add(QStringLiteral("s"), QString::fromUtf8(style))) == 0)
                Exec(QStringLiteral("insert into YaJinStyle (PayStyle, YaJinOpMode) values (:s, :m)"),
                     {{"s", QString::fromUtf8(style)}, {"m", mode}});
        // From here on rows are inserted without looking for existing ones, so call SeedHotel once
        // per database.
        Exec(QStringLiteral("insert into BuMenSheZhi (BuMenName) values ('前厅部')"));
        // The goods a guest may buy: the category 酒水 with its wine and beer.
        Exec(QStringLiteral("insert into xfKindSet (kindId, WareKind) values (1, '酒水')"));
        const std::pair<const char *, double> goods[] = {{"红酒", kWinePrice}, {"啤酒", 8.0}};
        // Incremented before use, so 红酒 gets WareId 1 and 啤酒 gets 2.
        int wareId = 0;
        for (const auto &[name, price] : goods)
            Exec(QStringLiteral("insert into xfDetailSet (kindId, WareKind, WareId, WareName, UnitName, UnitPrice, "
                                "TaxRate, UnitCost, BeWareHouse) values (1, '酒水', :id, :n, '瓶', :p, 5, 0, :b)"),
                 {{"id", ++wareId}, {"n", QString::fromUtf8(name)}, {"p", price}, {"b", false}});
        return true;
    });
}

// The statements run in list order and take no parameters, so values must be written into the SQL
// itself.
void ExecAtLogin(TJourney &j, const QStringList &statements)
{
    j.WaitShown(QStringLiteral("frmLogin"), 60000);
    j.OnMain([&statements] {
        for (const QString &sql : statements)
            g_SqlFunc->ExecSql(sql);
        return true;
    });
}

void SeedOperator(TJourney &j, const QString &name, const QString &password)
{
    j.WaitShown(QStringLiteral("frmLogin"), 60000);
    j.OnMain([&] {
        // The password is stored as a hash with bEncoded set to true, and the name also serves as
        // OperatorId. The new user is not an administrator.
        Exec(QStringLiteral("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, OperatorId) "
                            "values (:n, '前厅部', :p, '', :a, :e, :id)"),
             {{"n", name}, {"p", qvpassword::Hash(password)}, {"a", false}, {"e", true}, {"id", name}});
        return true;
    });
}

// Returns the djlsh of the new stay, or 0 when the room cannot be loaded.
int SeedStay(TJourney &j, const QString &room, const QString &guest, int daysAgo)
{
    return j.OnMain([&] {
        TFangJianInfo info;
        if (!info.LoadByRoomNum(room))
            return 0;
        TRoomOption stay;
        stay.AssignRoom(info);
        // Arrival is at 14:00 daysAgo days back and departure at 14:00 tomorrow, by the server's
        // date. With daysAgo 2 on the 10th, the guest arrives on the 8th and is due to leave 3
        // days later, on the 11th.
        QDateTime at = dmConnect->GetServerTime().addDays(-daysAgo);
        at.setTime(QTime(14, 0));
        stay.djTime = at;
        stay.LeaveDate = at.addDays(daysAgo + 1);
        stay.JDDX = QStringLiteral("散客");
        stay.GuestInfo.LvKeName = guest;
        stay.jzStyle = QStringLiteral("挂帐");
        stay.jzDanWei = QStringLiteral("个人");
        // The stay is recorded under whoever g_LoginUser holds at this moment, so log in first
        // when the operator matters.
        stay.djYuan = g_LoginUser.GetOperatorIdOrName();
        stay.zsRenShu = 1;
        // CheckIn runs inside a transaction, and djlsh is read only after it has finished.
        QvTransaction([&] { stay.CheckIn(); });
        return stay.djlsh;
    });
}

int SeedCheckedOutStay(TJourney &j, const QString &room, const QString &guest, int daysAgo)
{
    // SeedStay makes its own OnMain call, so it runs before the check-out's block and not inside
    // it.
    const int djlsh = SeedStay(j, room, guest, daysAgo);
    j.OnMain([&] {
        TRoomOption stay;
        // Starts from a fresh object loaded by room number, since the one SeedStay filled is gone.
        // The charges are then worked out before CheckOut is called.
        stay.LoadByRoomNum(room, QStringLiteral("RuZhuDengJi"));
        // Today's check-out, also just after midnight.
        stay.CalcCharges(true, vexotest::EarlierToday(dmConnect->GetServerTime(), 60));
        stay.jzYuan = g_LoginUser.GetOperatorIdOrName();
        stay.jzStyle = QStringLiteral("挂帐");
        stay.CheckOut();
        return true;
    });
    return djlsh;
}

// Each window is opened from the one before, so every click waits until its target is shown. The
// goods selection is left open for the caller to pick from.
void OpenGoodsPicker(TJourney &j)
{
    j.ToolButton(QStringLiteral("tbnLvKeDengJi"));
    j.WaitShown(QStringLiteral("TabSheetSanKe"));
    j.ClickAction(QStringLiteral("tbnSanKeQiTaShouFei"));
    j.WaitShown(QStringLiteral("frmLvKeXiaoFei"));
    j.ClickOn(QStringLiteral("tbnAppend"));
    j.WaitShown(QStringLiteral("frmAddLvKeXiaoFei"));
    j.ClickOn(QStringLiteral("btnSelWare"));
    j.WaitShown(QStringLiteral("frmWareSelect"));
    j.Shot(QStringLiteral("picker"));
}

// Expects the goods to be picked already and frmAddLvKeXiaoFei to be open, with the registration
// page and the consumption window behind it.
void ConfirmConsumption(TJourney &j, const QString &item, double price, const QString &count,
                        const std::function<void()> &stored)
{
    const QString shown = j.OnMain([] {
        auto *edit = qobject_cast<QLineEdit *>(TJourney::FindVisible(QStringLiteral("EditUnitPrice")));
        return edit ? edit->text() : QString();
    });
    // Numbers are compared, not texts, so "8.00" matches 8.0. When no such edit is visible the
    // text is empty and counts as 0.
    if (shown.toDouble() != price)
        j.Fail(QStringLiteral("the price of %1 was not taken over: \"%2\"").arg(item, shown));
    j.Fill(QStringLiteral("EditCount"), count);
    j.Shot(QStringLiteral("consumption"));
    j.ClickOn(QStringLiteral("BitBtnOK"));
    j.AnswerBox(QStringLiteral("确认加入下列消费吗"), kYesButtons);
    j.WaitGone(QStringLiteral("frmAddLvKeXiaoFei"));
    // The caller's check runs once the entry dialog has gone but before the other windows close.
    // It is called outside OnMain, so it may use SqlInt and the like; it must not be an empty
    // function.
    stored();
    // Windows are closed from the innermost outwards, ending at the main window.
    j.ClickOn(QStringLiteral("tbnClose"));
    j.WaitGone(QStringLiteral("frmLvKeXiaoFei"));
    j.ClickAction(QStringLiteral("tbnCloseWindow"));
    j.WaitGone(QStringLiteral("TabSheetSanKe"));
    j.CheckMainWindow(QStringLiteral("registration"));
}

int SqlInt(TJourney &j, const QString &sql, TSqlArgs params)
{
    return WithParams(j, params, [&sql](const TqvSqlParams &p) { return g_SqlFunc->QueryInt(sql, p); });
}

// For code already on the main thread, such as a wait's condition, where SqlInt would go through
// OnMain again.
int SqlIntNow(const QString &sql, TSqlArgs params)
{
    TqvSqlParams p;
    Bind(p, params);
    return g_SqlFunc->QueryInt(sql, p);
}

double SqlFloat(TJourney &j, const QString &sql, TSqlArgs params)
{
    return WithParams(j, params, [&sql](const TqvSqlParams &p) { return g_SqlFunc->QueryFloat(sql, p); });
}

// The query must name its result column v; the first row's value is returned, or an empty string
// when there are no rows.
QString SqlText(TJourney &j, const QString &sql, TSqlArgs params)
{
    return WithParams(j, params, [&sql](const TqvSqlParams &p) {
        QStringList values;
        g_SqlFunc->QueryStrings(sql, QStringLiteral("v"), values, p);
        return values.value(0);
    });
}

} // namespace journey
