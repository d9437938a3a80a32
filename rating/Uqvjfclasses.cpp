/*
 * Loads and saves the tariff rows, labels their columns and checks edits before they are posted.
 * Column tables tie database columns to members for LoadColumns and SaveColumns; date and weekday
 * rows run the time-band row's method first and then handle their own columns. The before-post
 * checks refuse a bad field by throwing EqvRefused, except that a duplicate key met while editing
 * cancels the edit and a weekday out of range is corrected. The last functions delete rows, bring
 * the default table to three fixed rows and look for tariff codes that FeiLvDaiMa lacks.
 */
#include "rating/Uqvjfclasses.h"

#include "core/UDisplayFormat.h"
#include "core/URecordColumns.h"
#include "core/UdmConnect.h"
#include "core/UqvRefusal.h"
#include "core/Uqvappbase.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvClock.h"
#include "platform/db/UDataSet.h"

#include <QDate>
#include <QTime>

// The position is the area tag: TariffTableName casts its enum value to it and CheckAreaBeforePost
// takes it as a parameter, with 4 for the default table. Reordering the list would send rows to
// the wrong table.
const QStringList g_AreaTableNames = {QStringLiteral("GjFeiLv"), QStringLiteral("GnFeiLv"),
                                      QStringLiteral("TeShuFeiLv"), QStringLiteral("IpFeiLv"),
                                      QStringLiteral("mrFeiLv")};
const QStringList g_PrintStyleCaptions = {QStringLiteral("×"), QStringLiteral("√打印话单"),
                                          QStringLiteral("√打印收据")};
const QStringList g_JfStyleCaptions = {QStringLiteral("延时计费"), QStringLiteral("延时+反极"),
                                       QStringLiteral("反极计费")};
const QStringList g_LineTypeCaptions = {QStringLiteral("直拨电话"), QStringLiteral("虚拟网电话")};

QString TariffTableName(TTariffTable table)
{
    // Codes is answered first because the tariff-code table has no place in the area list.
    return table == TTariffTable::Codes ? QStringLiteral("FeiLvDaiMa") : g_AreaTableNames.at(static_cast<int>(table));
}

namespace {

// The columns of the tariff code, the area and coefficient rows (loaded trimmed; the coefficient rows'
// texts are written as they stand).
using CTariff = TRecordColumn<TFeiLvDaiMa>;
// Each accessor returns a reference to the member, so one entry can serve for reading and for
// writing. AssignTariff copies the same nine members by hand and has to follow a change made here.
const CTariff kTariffColumns[] = {
    CTariff::Text("strDaiMa", [](TFeiLvDaiMa &r) -> QString & { return r.strDaiMa; }),
    CTariff::Int("sdSeconds", [](TFeiLvDaiMa &r) -> int & { return r.sdSeconds; }),
    CTariff::Int("sdJCMS", [](TFeiLvDaiMa &r) -> int & { return r.sdJCMS; }),
    CTariff::Money("sdFeiLv", [](TFeiLvDaiMa &r) -> double & { return r.sdFeiLv; }),
    CTariff::Int("JCMS", [](TFeiLvDaiMa &r) -> int & { return r.JCMS; }),
    CTariff::Money("FeiLv", [](TFeiLvDaiMa &r) -> double & { return r.FeiLv; }),
    CTariff::Money("hdFJ", [](TFeiLvDaiMa &r) -> double & { return r.hdFJ; }),
    CTariff::Float("fwFJ", [](TFeiLvDaiMa &r) -> double & { return r.fwFJ; }),
    CTariff::Float("qtFJ", [](TFeiLvDaiMa &r) -> double & { return r.qtFJ; }),
};

using CArea = TRecordColumn<TArea>;
const CArea kAreaColumns[] = {
    CArea::Text("AreaCode", [](TArea &r) -> QString & { return r.AreaCode; }),
    CArea::Text("AreaName", [](TArea &r) -> QString & { return r.AreaName; }),
    CArea::Text("strDaiMa", [](TArea &r) -> QString & { return r.strDaiMa; }),
    CArea::Text("strDaiMa2", [](TArea &r) -> QString & { return r.strDaiMa2; }),
    CArea::Int("Delay", [](TArea &r) -> int & { return r.Delay; }),
};

using CTimeBand = TRecordColumn<TSjdYouHui>;
// StartTime, EndTime and the two second counts are missing here because LoadFromDataSet derives
// them from QSSJ and ZZSJ.
const CTimeBand kTimeBandColumns[] = {
    CTimeBand::Text(
        "AreaCode", [](TSjdYouHui &r) -> QString & { return r.AreaCode; }, cfSaveAsIs),
    CTimeBand::Text(
        "QSSJ", [](TSjdYouHui &r) -> QString & { return r.QSSJ; }, cfSaveAsIs),
    CTimeBand::Text(
        "ZZSJ", [](TSjdYouHui &r) -> QString & { return r.ZZSJ; }, cfSaveAsIs),
    CTimeBand::Float("XiShu", [](TSjdYouHui &r) -> double & { return r.XiShu; }),
};

using CDate = TRecordColumn<TRiQiYouHui>;
// Only the columns a date row adds; the shared ones come through TSjdYouHui's methods.
const CDate kDateColumns[] = {
    CDate::Int("Yue", [](TRiQiYouHui &r) -> int & { return r.Yue; }),
    CDate::Int("Ri", [](TRiQiYouHui &r) -> int & { return r.Ri; }),
};

using CWeekday = TRecordColumn<TXinQiYouHui>;
const CWeekday kWeekdayColumns[] = {
    CWeekday::Int("Week", [](TXinQiYouHui &r) -> int & { return r.Week; }),
};

QString TrimmedText(TDataSet *ds, const char *name)
{
    return ds->FieldByName(QLatin1String(name))->AsString().trimmed();
}

// Splits "h:m:s" into three numbers, each 0 when missing or not a number.
void SplitTime(const QString &text, qint64 &h, qint64 &m, qint64 &s)
{
    // "8:30" gives 8, 30, 0 and "8:x:5" gives 8, 0, 5. Parts beyond the third are ignored and
    // ranges are not checked, so callers that need a real time of day must test for it themselves.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    qint64 v[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const qint64 n = parts.at(i).trimmed().toLongLong(&ok);
        v[i] = ok ? n : 0;
    }
    h = v[0];
    m = v[1];
    s = v[2];
}

// The duplicate-key rule shared by the tariff-code and area checks: refuses a new row whose key exists
// ("\"费率代码\" GN1 已经存在。" at its cell), and cancels (with that text in a warning) an edit that moves a row
// onto a key that exists. Returns false when the edit was cancelled.
bool CheckUniqueKey(TDataSet *ds, const QString &table, const QString &column, const QString &key)
{
    // The key travels as a parameter, while the table and column names become part of the SQL text
    // and so must be the program's own names.
    TqvSqlParams p;
    p.Add(column, key, ftString);
    const int count =
        g_SqlFunc->QueryInt(QStringLiteral(" select count(*) as cnt from %1 where %2 = :%2 ").arg(table, column), p);
    TField *field = ds->FieldByName(column);
    if (ds->State() == dsInsert) {
        if (count > 0)
            throw EqvRefused(FieldTakenRefusal(field, key));
        return true;
    }
    if (ds->State() == dsEdit) {
        // An edit that keeps its key finds its own row in the count, so a hit matters only when
        // the key has changed from the stored value.
        const QString old = field->OldValue().toString().trimmed();
        if (!IsSameText(old, key) && count > 0) {
            QvTell(FieldTakenRefusal(field, key).Text, TqvMsgIcon::Warning);
            // Cancel drops the whole edit, not just the key. A caller with more checks to run must
            // stop on false, because the values it would test are no longer the edited ones.
            ds->Cancel();
            return false;
        }
    }
    return true;
}

// Returns true only for a column that exists and is blank; `present` tells a missing column from a
// filled one, which both return false.
bool IsBlankField(TDataSet *ds, const char *name, bool &present)
{
    TField *f = ds->FindField(QLatin1String(name));
    present = f != nullptr;
    return f && f->AsString().trimmed().isEmpty();
}

// A column the data set lacks is skipped, so one set-up can serve queries with fewer columns.
// Without a positive width the field keeps the width it has.
void SetLabel(TDataSet *ds, const char *name, const QString &label, int width = -1)
{
    if (TField *f = ds->FindField(QLatin1String(name))) {
        f->SetDisplayLabel(label);
        if (width > 0)
            f->SetDisplayWidth(width);
    }
}

} // namespace

namespace qvjf {

// A fraction of a day: "06:00:00" gives 6 / 24 = 0.25.
double TextToDuration(const QString &text)
{
    qint64 h = 0, m = 0, s = 0;
    SplitTime(text, h, m, s);
    return static_cast<double>(h) / 24.0 + static_cast<double>(m) / 1440.0 + static_cast<double>(s) / 86400.0;
}

// The same split in whole seconds, free of rounding: "08:30:15" gives 28800 + 1800 + 15 = 30615.
qint64 TextToSeconds(const QString &text)
{
    qint64 h = 0, m = 0, s = 0;
    SplitTime(text, h, m, s);
    return h * 3600 + m * 60 + s;
}

// An index outside the list gives an empty text, unlike YytPrintStyleText, which falls back to
// "×".
QString CaptionAt(const QStringList &captions, int index)
{
    return index >= 0 && index < captions.size() ? captions.at(index) : QString();
}

} // namespace qvjf

// --- TFeiLvDaiMa, TArea -------------------------------------------------------------------------------

void TFeiLvDaiMa::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kTariffColumns, *this, ds);
}

// Copies the tariff columns alone; other members of the target, such as a row id if it has one,
// keep their values.
void TFeiLvDaiMa::AssignTariff(const TFeiLvDaiMa &source)
{
    strDaiMa = source.strDaiMa;
    sdSeconds = source.sdSeconds;
    sdJCMS = source.sdJCMS;
    sdFeiLv = source.sdFeiLv;
    JCMS = source.JCMS;
    FeiLv = source.FeiLv;
    hdFJ = source.hdFJ;
    fwFJ = source.fwFJ;
    qtFJ = source.qtFJ;
}

// Returns the first value that cannot be rated, or an empty text when all three pass. Both unit
// lengths must be above 0, but a first segment of 0 seconds is accepted. With sdJCMS 60 and JCMS 0
// the text names the second unit.
QString TFeiLvDaiMa::UnitError() const
{
    if (sdJCMS <= 0)
        return QStringLiteral("\"首段 秒数/次\" 为 %1").arg(sdJCMS);
    if (JCMS <= 0)
        return QStringLiteral("\" 秒数/次 \"为 %1").arg(JCMS);
    if (sdSeconds < 0)
        return QStringLiteral("\"首段 时长（秒）\"为 %1").arg(sdSeconds);
    return QString();
}

void TArea::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kAreaColumns, *this, ds);
}

// Copies the five columns listed in kAreaColumns and leaves other members as they are.
void TArea::AssignArea(const TArea &source)
{
    AreaCode = source.AreaCode;
    AreaName = source.AreaName;
    strDaiMa = source.strDaiMa;
    strDaiMa2 = source.strDaiMa2;
    Delay = source.Delay;
}

// --- Coefficient rows ---------------------------------------------------------------------------------

void TSjdYouHui::LoadFromDataSet(TDataSet *ds)
{
    LoadColumns(kTimeBandColumns, *this, ds);
    // Must follow LoadColumns, since both forms of the times are computed from the texts just
    // read. Code that changes QSSJ or ZZSJ later has to compute them again.
    StartTime = qvjf::TextToDuration(QSSJ);
    EndTime = qvjf::TextToDuration(ZZSJ);
    StartSeconds = qvjf::TextToSeconds(QSSJ);
    EndSeconds = qvjf::TextToSeconds(ZZSJ);
}

void TSjdYouHui::SaveToDataSet(TDataSet *ds) const
{
    // Writes the texts and the coefficient; a change made only to StartTime or StartSeconds does
    // not reach the database.
    SaveColumns(kTimeBandColumns, *this, ds);
}

void TSjdYouHui::SetupColumns(TDataSet *ds) const
{
    SetLabel(ds, "AreaCode", QStringLiteral("区号"), 20);
    SetLabel(ds, "QSSJ", QStringLiteral("起始时间"), 12);
    SetLabel(ds, "ZZSJ", QStringLiteral("终止时间"), 12);
    SetLabel(ds, "XiShu", QStringLiteral("收费系数"));
}

void TRiQiYouHui::LoadFromDataSet(TDataSet *ds)
{
    // The base loads the shared columns and derives the times, so the date row adds just its month
    // and day.
    TSjdYouHui::LoadFromDataSet(ds);
    LoadColumns(kDateColumns, *this, ds);
}

void TRiQiYouHui::SaveToDataSet(TDataSet *ds) const
{
    // Without the base call the area code, times and coefficient would be left out of the saved
    // row.
    TSjdYouHui::SaveToDataSet(ds);
    SaveColumns(kDateColumns, *this, ds);
}

void TRiQiYouHui::SetupColumns(TDataSet *ds) const
{
    TSjdYouHui::SetupColumns(ds);
    SetLabel(ds, "Yue", QStringLiteral("月"), 5);
    SetLabel(ds, "Ri", QStringLiteral("日"), 5);
}

void TXinQiYouHui::LoadFromDataSet(TDataSet *ds)
{
    // Same layering as the date row, with Week as the one added column.
    TSjdYouHui::LoadFromDataSet(ds);
    LoadColumns(kWeekdayColumns, *this, ds);
}

void TXinQiYouHui::SaveToDataSet(TDataSet *ds) const
{
    TSjdYouHui::SaveToDataSet(ds);
    SaveColumns(kWeekdayColumns, *this, ds);
}

void TXinQiYouHui::SetupColumns(TDataSet *ds) const
{
    TSjdYouHui::SetupColumns(ds);
    SetLabel(ds, "Week", QStringLiteral("星期"), 5);
}

// --- Column set-ups -----------------------------------------------------------------------------------

void SetupFeiLvDaiMaColumns(TDataSet *ds)
{
    for (const char *money : {"sdFeiLv", "FeiLv", "hdFJ"})
        if (TField *f = ds->FindField(QLatin1String(money)))
            f->OnGetText = &dispfmt::RateGetText; // as stored, to four places: editing never rounds a rate
    // Percentages as stored ("1.65%", "10%"), in the grid and in its editor.
    for (const char *percent : {"fwFJ", "qtFJ"})
        if (TField *f = ds->FindField(QLatin1String(percent))) {
            f->SetDisplayFormat(QStringLiteral("0.##########%"));
            // The editor's format leaves out the percent sign, so the user edits a bare number.
            f->SetEditFormat(QStringLiteral("0.##########"));
        }
    if (TField *f = ds->FindField(QStringLiteral("Id")))
        f->SetVisible(false);
    SetLabel(ds, "strDaiMa", QStringLiteral("费率代码"), 10);
    SetLabel(ds, "sdSeconds", QStringLiteral("首段|时长（秒）"), 10);
    SetLabel(ds, "sdJCMS", QStringLiteral("首段|秒数/每次"), 10);
    SetLabel(ds, "sdFeiLv", QStringLiteral("首段|费率（元/次）"), 13);
    SetLabel(ds, "JCMS", QStringLiteral("首段后|秒数/次"), 10);
    SetLabel(ds, "FeiLv", QStringLiteral("首段后|费率（元/次）"), 13);
    SetLabel(ds, "hdFJ", QStringLiteral("附加费/话单"), 12);
    SetLabel(ds, "fwFJ", QStringLiteral("服务费（%）"), 8);
    SetLabel(ds, "qtFJ", QStringLiteral("其它附加（%）"), 8);
}

void SetupAreaColumns(TDataSet *ds)
{
    SetLabel(ds, "AreaCode", QStringLiteral("区号"));
    SetLabel(ds, "AreaName", QStringLiteral("地名"));
    SetLabel(ds, "strDaiMa", QStringLiteral("费率代码"));
    SetLabel(ds, "strDaiMa2", QStringLiteral("费率代码2"));
    SetLabel(ds, "Delay", QStringLiteral("延时计费"));
}

// --- Before-post checks -------------------------------------------------------------------------------

void CheckFeiLvDaiMaBeforePost(TDataSet *ds)
{
    TField *code = ds->FieldByName(QStringLiteral("strDaiMa"));
    // The trimmed key is what gets tested for emptiness and duplicates, so spaces around a code do
    // not make it a new one. The column itself is not rewritten here.
    const QString key = code->AsString().trimmed();
    if (key.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(code));
    // False means the edit has been cancelled, and the checks below would then judge values that
    // are not being posted.
    if (!CheckUniqueKey(ds, QStringLiteral("FeiLvDaiMa"), QStringLiteral("strDaiMa"), key))
        return;
    // A unit length of 0 (or less) could never be rated.
    for (const char *unit : {"sdJCMS", "JCMS"})
        if (TField *f = ds->FieldByName(QLatin1String(unit)); f->AsInteger() <= 0)
            throw EqvRefused(FieldRefusal(f, QStringLiteral("不能为 0")));
    // Negative lengths, prices and surcharges would pay the caller.
    for (const char *name : {"sdSeconds", "sdFeiLv", "FeiLv", "hdFJ", "fwFJ", "qtFJ"})
        if (TField *f = ds->FindField(QLatin1String(name)); f && f->AsFloat() < 0)
            throw EqvRefused(FieldRefusal(f, QStringLiteral("不能为负数")));
}

// Accepts only the characters 0 to 9 after trimming; full-width digits, which QChar::isDigit would
// accept, are refused. An empty text is no prefix.
bool IsDialPrefix(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A missing column or a blank text passes, so a column that must be filled needs its own check
// first, as CheckAreaBeforePost does. "010" passes and "010-" is refused.
void CheckDialPrefixBeforePost(TDataSet *ds, const QString &column)
{
    TField *f = ds->FindField(column);
    if (!f)
        return;
    const QString text = f->AsString().trimmed();
    if (!text.isEmpty() && !IsDialPrefix(text))
        throw EqvRefused(FieldRefusal(f, text + QStringLiteral(" 只能由数字组成")));
}

void CheckAreaBeforePost(TDataSet *ds, int tag)
{
    // Tested before the lookup because at() needs a valid index. This is a plain Exception, since
    // a wrong tag is the calling code's error and not the user's input.
    if (tag < 0 || tag >= g_AreaTableNames.size())
        throw Exception(QStringLiteral("The area table tag %1 names no table.").arg(tag));
    const QString table = g_AreaTableNames.at(tag);
    TField *area = ds->FieldByName(QStringLiteral("AreaCode"));
    const QString code = area->AsString().trimmed();
    if (code.isEmpty())
        throw EqvRefused(FieldEmptyRefusal(area, QStringLiteral("不能为空,表名:%1").arg(table)));
    // The area tables key on dialled prefixes; the default table's keys are its fixed captions.
    if (tag != 4)
        CheckDialPrefixBeforePost(ds, QStringLiteral("AreaCode"));
    if (TField *delay = ds->FindField(QStringLiteral("Delay")); delay && delay->AsInteger() < 0)
        throw EqvRefused(FieldRefusal(delay, QStringLiteral("不能为负数")));
    // Runs last so that its result can be ignored: after a cancelled edit nothing is left to
    // check.
    CheckUniqueKey(ds, table, QStringLiteral("AreaCode"), code);
}

namespace {

// A coefficient row's field refused at its cell, in the one form of every grid: "\"起始时间\" 不能为空。".
[[noreturn]] void RefuseCoefficient(TDataSet *ds, const char *name, const QString &says)
{
    throw EqvRefused(FieldRefusal(ds->FieldByName(QLatin1String(name)), says));
}

// Refuses the field when the row has it and its text is blank.
void RefuseBlank(TDataSet *ds, const char *name)
{
    // A column the row does not have counts as passed, so checks can name columns that some data
    // sets lack.
    bool present = false;
    if (IsBlankField(ds, name, present))
        RefuseCoefficient(ds, name, QStringLiteral("不能为空"));
}

// The three trailing checks every coefficient row shares.
void CheckCoefficientTimes(TDataSet *ds)
{
    // Blank fields are refused first, so an empty time gets the "不能为空" text and not the one about
    // an invalid time.
    RefuseBlank(ds, "QSSJ");
    RefuseBlank(ds, "ZZSJ");
    RefuseBlank(ds, "XiShu");
    // Times are "hh:mm:ss" of one day; rating applies a row from its start to its end, so a band ending
    // before it starts would never apply: it is refused here (a band over midnight is two rows).
    const QString start = TrimmedText(ds, "QSSJ");
    const QString end = TrimmedText(ds, "ZZSJ");
    // "H:m:s" takes hours with or without a leading zero but needs all three parts: "8:30:00"
    // parses, while "8:30" is refused although SplitTime could read it. "24:00:00" is invalid too,
    // so a band reaching the end of the day ends at 23:59:59.
    const QTime qs = QTime::fromString(start, QStringLiteral("H:m:s"));
    const QTime zz = QTime::fromString(end, QStringLiteral("H:m:s"));
    if (!qs.isValid())
        RefuseCoefficient(ds, "QSSJ", start + QStringLiteral(" 不是有效的时间"));
    if (!zz.isValid())
        RefuseCoefficient(ds, "ZZSJ", end + QStringLiteral(" 不是有效的时间"));
    // Equal times pass, because both ends belong to the band. 22:00:00 to 06:00:00 is refused; it
    // is entered as 22:00:00 to 23:59:59 and 00:00:00 to 06:00:00.
    if (zz < qs)
        RefuseCoefficient(ds, "ZZSJ",
                          QStringLiteral("%1 早于起始时间 %2，跨越午夜的时段请分成两行设置").arg(end, start));
    // A coefficient of 0 is accepted; only values below it are refused.
    if (TField *f = ds->FindField(QStringLiteral("XiShu")); f && f->AsFloat() < 0)
        RefuseCoefficient(ds, "XiShu", QStringLiteral("不能为负数"));
}

} // namespace

void CheckSjdYouHuiBeforePost(TDataSet *ds)
{
    // The area code must be filled but is not limited to digits here, unlike the area tables'
    // codes.
    RefuseBlank(ds, "AreaCode");
    CheckCoefficientTimes(ds);
}

void CheckRiQiYouHuiBeforePost(TDataSet *ds)
{
    RefuseBlank(ds, "AreaCode");
    // Month and day are tested for blanks on their own, so a missing one is named at its cell
    // before the two are combined into a date.
    RefuseBlank(ds, "Yue");
    RefuseBlank(ds, "Ri");
    TField *yue = ds->FindField(QStringLiteral("Yue"));
    TField *ri = ds->FindField(QStringLiteral("Ri"));
    if (yue && ri) {
        const int month = yue->AsInteger();
        const int day = ri->AsInteger();
        // A date row applies every year: 29 February is valid (in the leap years), so the date is tried
        // in a leap year.
        const int year = 2000;
        // 2 and 29 pass, while 2 and 30 or 4 and 31 are refused. The parts are valid only
        // together, so a single refusal at Ri covers both.
        if (!QDate::isValid(year, month, day))
            throw EqvRefused(
                {QStringLiteral("Ri"),
                 QStringLiteral("%1月%2日可能是无效日期。\r\n%3")
                     .arg(month)
                     .arg(day)
                     .arg(QStringLiteral("Invalid argument to date encode: %1-%2-%3").arg(year).arg(month).arg(day))});
    }
    CheckCoefficientTimes(ds);
}

void CheckXinQiYouHuiBeforePost(TDataSet *ds)
{
    RefuseBlank(ds, "AreaCode");
    RefuseBlank(ds, "Week");
    if (TField *week = ds->FindField(QStringLiteral("Week"))) {
        // A number outside 0 to 6 is moved to the nearer end and written back into the row about
        // to be posted: 9 becomes 6 and -2 becomes 0. No message tells the user.
        if (week->AsInteger() > 6)
            week->SetAsInteger(6);
        else if (week->AsInteger() < 0)
            week->SetAsInteger(0);
    }
    CheckCoefficientTimes(ds);
}

int DeleteTariffRows(TTariffTable table, const std::vector<qint64> &ids)
{
    int deleted = 0;
    // An empty selection returns before any transaction is opened.
    if (ids.empty())
        return deleted;
    const QString sql = QStringLiteral(" delete from %1 where id = :id ").arg(TariffTableName(table));
    // The deletes share one transaction, so the selected rows are handled as a unit. The
    // connection is fetched inside it, for the thread that runs the work.
    QvTransaction([&] {
        TADOConnection *conn = dmConnect->ADOConnection->ForCurrentThread();
        for (qint64 id : ids) {
            TqvSqlParams p;
            p.Add(QStringLiteral("id"), id, ftLargeint);
            // Adds up what Execute returns for each id, so the result comes from the database and
            // not from the length of the list.
            deleted += conn->Execute(sql, p);
        }
    });
    return deleted;
}

// Leaves the default table with exactly three rows, named by the order of their ids: too few are
// filled up, surplus ones deleted, then all three renamed. Running it again on a finished table
// changes no name. The order of `names` therefore decides which row serves which default.
void PrepareDefaultTariffRows()
{
    const QString table = TariffTableName(TTariffTable::Default);
    const QString names[] = {QStringLiteral("国际默认"), QStringLiteral("国内默认"), QStringLiteral("普通市话")};
    QvTransaction([&] {
        // Ordering by id fixes which row is first, second and third; without it the names could
        // move between rows from one run to the next.
        const auto ids = [&] {
            QStringList list;
            g_SqlFunc->QueryStrings(QStringLiteral(" select id from %1 order by id ").arg(table), QStringLiteral("id"),
                                    list);
            return list;
        };
        QStringList rows = ids();
        // The new rows get their index as a temporary code, replaced by the renaming below. With
        // one row present, "1" and "2" are inserted.
        for (int i = static_cast<int>(rows.size()); i < 3; ++i) {
            TqvSqlParams p;
            p.Add(QStringLiteral("AreaCode"), QString::number(i), ftString);
            g_SqlFunc->ExecSql(QStringLiteral(" insert into %1 (AreaCode) values (:AreaCode) ").arg(table), p);
        }
        // Keeps the three lowest ids; of five rows, those at positions 4 and 3 go. The list is
        // still the one read at the start, which is enough because this loop runs only when
        // nothing was inserted.
        for (int i = static_cast<int>(rows.size()) - 1; i >= 3; --i) {
            TqvSqlParams p;
            p.Add(QStringLiteral("id"), rows.at(i).toLongLong(), ftLargeint);
            g_SqlFunc->ExecSql(QStringLiteral(" delete from %1 where id = :id ").arg(table), p);
        }
        // Read again because the ids of inserted rows are not in the old list, and rows.at(i)
        // below needs three entries.
        rows = ids();
        for (int i = 0; i < 3; ++i) {
            TqvSqlParams p;
            p.Add(QStringLiteral("AreaCode"), names[i], ftString);
            p.Add(QStringLiteral("id"), rows.at(i).toLongLong(), ftLargeint);
            // Sets AreaCode alone, so the tariff codes already chosen for a row stay with it.
            g_SqlFunc->ExecSql(QStringLiteral(" update %1 set AreaCode = :AreaCode where id = :id ").arg(table), p);
        }
    });
}

// Returns an empty text when every row's code exists in FeiLvDaiMa, otherwise the message to show.
// `offending` receives the unknown code and stays empty when the trouble is a null or blank one.
QString CheckTariffCodeColumn(const QString &table, const QString &column, QString &offending)
{
    // The table and column are the program's own names (never input).
    offending.clear();
    // Nulls need their own query: in SQL a null compared by "not in" is not true, so the next
    // query would pass over such rows.
    if (g_SqlFunc->QueryInt(QStringLiteral(" select count(*) as cnt from %1 where %2 is null ").arg(table, column)) > 0)
        return QStringLiteral("费率代码不能为空，请重新设置。");
    QStringList missing;
    // The subquery leaves out null codes for the same reason: a single null in its list would keep
    // "not in" from being true for any row, and no missing code would be found.
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct %2 as code from %1 where %2 not in "
                                           "(select strDaiMa from FeiLvDaiMa where strDaiMa is not null) ")
                                .arg(table, column),
                            QStringLiteral("code"), missing);
    if (missing.isEmpty())
        return QString();
    // Only one of the missing codes is reported, and the query sets no order among them. A code of
    // blanks can turn up here as well; trimmed to nothing, it gets the same message as a null.
    offending = missing.first().trimmed();
    if (offending.isEmpty())
        return QStringLiteral("费率代码不能为空，请重新设置。");
    return QStringLiteral("费率代码: %1 在费率代码表中没有被设置，请重新设置。").arg(offending);
}
