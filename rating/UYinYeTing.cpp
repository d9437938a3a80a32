/*
 * Stores a rated call as a business-hall record under the next serial number, and prints it either
 * as a single line or as a receipt. Storing comes first, because the printing functions need the
 * serial number it returns. A failed insert ends in an exception, while a failed print is reported
 * through the rating status callback and returned as false, since the row is already stored by
 * then. Texts are cut and padded by their length in GB18030 bytes, the encoding sent to the
 * printer, so that columns line up when Chinese and Latin text are mixed.
 */
#include "rating/UYinYeTing.h"

#include "core/ULoginUser.h"
#include "core/UdmConnect.h"
#include "platform/UqvClock.h"
#include "platform/UqvCodePage.h"
#include "platform/UqvRawPrinter.h"
#include "platform/db/UADODataSet.h"
#include "platform/db/UDbFormat.h"
#include "rating/URatingDb.h"
#include "rating/URatingStatus.h"
#include "rating/UShownMoney.h"

namespace {

// How many times a record is tried with a newly read serial number before the last error is
// raised.
const int kLshAttempts = 5;
const QString kDocName = QStringLiteral("话单");

QString DateTimeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// A call's charge as the lists show it (ShownCallMoney), so that the receipts add up to the hall's total.
QString MoneyText(double callMoney)
{
    return dbfmt::FormatFloat(QStringLiteral("######0.00"), ShownCallMoney(callMoney));
}

int MaxLsh(TADOConnection *conn)
{
    TADOQuery q(conn);
    q.SQL.SetText(QStringLiteral(" select max(LSH) as maxlsh from YinYeTingHD "));
    q.Open();
    // max() over an empty table still returns one row, holding NULL; taken as 0, it gives the
    // first record the number 1.
    const int value =
        q.FieldByName(QStringLiteral("maxlsh"))->IsNull() ? 0 : q.FieldByName(QStringLiteral("maxlsh"))->AsInteger();
    q.Close();
    return value;
}

// Runs the status callback on the calling thread, and does nothing when none is registered.
void ReportPrinter(const TRatedHd &call, int lsh, const QString &reason)
{
    NotifyRatingStatus(TqvRatingEvent::PrinterUnavailable,
                       QStringLiteral("营业厅电话 %1 的话单（流水号 %2）未能打印，话单已保存。\r\n%3")
                           .arg(call.m_zj)
                           .arg(lsh)
                           .arg(reason));
}

// Sends the lines as one print job. Success is judged when the job is opened and again when it is
// closed, and either failure is reported once with the printer's own error text.
bool PrintLines(const TRatedHd &call, int lsh, const QStringList &lines)
{
    TqvRawPrinter printer;
    if (!OpenRawPrinter(printer)) {
        ReportPrinter(call, lsh, printer.LastError());
        return false;
    }
    for (const QString &line : lines)
        WriteRawLine(printer, line);
    if (!CloseRawPrinter(printer)) {
        ReportPrinter(call, lsh, printer.LastError());
        return false;
    }
    return true;
}

} // namespace

// Reads the highest serial number and inserts the next one in a single transaction. An Exception
// rolls the attempt back and the maximum is read again, so that a number another writer has taken
// meanwhile is passed over. Returns the number stored.
int StoreYytRecord(TADOConnection *connection, const TRatedHd &call)
{
    // The maximum, the insert and the transaction must all use this one connection; on another one
    // the read would fall outside the transaction.
    TADOConnection *conn = connection->ForCurrentThread();
    TParameters p;
    // Left without a value here: it is the one parameter that changes from attempt to attempt.
    p.CreateParameter(QStringLiteral("LSH"), ftInteger);
    p.CreateParameter(QStringLiteral("CZY"), ftString)->Value = ratingdb::StoredText(CurrentOperatorName());
    p.CreateParameter(QStringLiteral("PhoneNum"), ftString)->Value = ratingdb::StoredText(call.m_zj);
    p.CreateParameter(QStringLiteral("UserName"), ftString)->Value = ratingdb::StoredText(call.User.UserName);
    p.CreateParameter(QStringLiteral("m_bj"), ftString)->Value = ratingdb::StoredText(call.m_bj);
    p.CreateParameter(QStringLiteral("callPlace"), ftString)->Value = ratingdb::StoredText(call.AreaName);
    p.CreateParameter(QStringLiteral("QSSJ"), ftDateTime)->Value = call.m_qssj;
    p.CreateParameter(QStringLiteral("thsc"), ftString)->Value = ratingdb::StoredText(call.m_strThsc);
    p.CreateParameter(QStringLiteral("Fxs"), ftString)->Value = ratingdb::StoredText(call.m_strFxs);
    p.CreateParameter(QStringLiteral("huafei"), ftFloat)->Value = call.m_huafei;
    const QString sql = QStringLiteral(" insert into YinYeTingHD(LSH,CZY,PhoneNum,UserName,callNum,callPlace,"
                                       " startDateTime,Duration,coefficient,callMoney)"
                                       " VALUES ( :LSH ,:CZY,:PhoneNum,:UserName,:m_bj,:callPlace,"
                                       ":QSSJ,:thsc,:Fxs,:huafei) ");
    QString lastError;
    for (int attempt = 0; attempt < kLshAttempts; ++attempt) {
        // Created inside the loop, so that each attempt starts a transaction of its own after the
        // previous rollback.
        TqvTransaction transaction(conn);
        try {
            const int lsh = MaxLsh(conn) + 1;
            p.ParamByName(QStringLiteral("LSH"))->Value = lsh;
            conn->Execute(sql, &p);
            transaction.Commit();
            return lsh;
        } catch (const Exception &e) {
            transaction.Rollback();
            lastError = e.Message();
        }
    }
    // Reached only when every attempt has failed; the message carries the error of the last one.
    throw Exception(QStringLiteral("追加营业厅话单，") + lastError);
}

// Cuts the value to precision bytes, then pads it with spaces to width bytes. With width 22 and
// precision 19, a 25-digit number becomes 19 digits and 3 spaces; four common Chinese characters
// take 8 bytes and get 14 spaces. A width of 0 never pads.
QString YytField(const QString &value, int width, int precision)
{
    const QString cut = qvcodepage::CutToBytes(value, precision, qvcodepage::kGb18030);
    const int bytes = qvcodepage::EncodedLength(cut, qvcodepage::kGb18030);
    return bytes < width ? cut + QString(width - bytes, QLatin1Char(' ')) : cut;
}

// Every field but the last has equal width and precision, so it fills its column exactly and the
// charge starts after 79 bytes on each line. The charge is not padded, so the line ends with it.
QString YytLineText(const TRatedHd &call, int lsh)
{
    return QStringLiteral("No:") + YytField(QString::number(lsh), 8, 8) + QLatin1Char('|') + YytField(call.m_zj, 9, 9) +
           QLatin1Char('|') + YytField(call.m_trkNum, 4, 4) + QLatin1Char('|') + YytField(call.m_bj, 16, 16) +
           QLatin1Char('|') + YytField(DateTimeText(call.m_qssj), 19, 19) + QLatin1Char('|') +
           YytField(call.m_strThsc, 9, 9) + QLatin1Char('|') + YytField(call.m_strFxs, 4, 4) + QLatin1Char('|') +
           YytField(MoneyText(call.m_huafei), 0, 10);
}

QStringList YytReceiptLines(const TRatedHd &call, int lsh, const QString &userName, const QString &operatorName,
                            const QDateTime &printTime)
{
    const QString rule(60, QLatin1Char('-'));
    // Each caption used here takes 9 bytes, so a cell is 31 bytes wide and the second cell of a
    // row starts at the same place throughout. A value in the second cell ends by byte 59, within
    // the rule of 60 dashes.
    auto col = [](const QString &caption, const QString &value, int precision = 19) {
        return caption + YytField(value, 22, precision);
    };
    return {
        QString(22, QLatin1Char(' ')) + QStringLiteral("营业厅话费收据"),
        rule,
        col(QStringLiteral("流 水 号:"), QString::number(lsh)) + col(QStringLiteral("操 作 员:"), operatorName),
        col(QStringLiteral("主叫号码:"), call.m_zj) + col(QStringLiteral("用户名称:"), userName),
        col(QStringLiteral("被叫号码:"), call.m_bj) + col(QStringLiteral("被叫地点:"), call.AreaName),
        col(QStringLiteral("起始时间:"), DateTimeText(call.m_qssj)) +
            col(QStringLiteral("通话时长:"), call.m_strThsc, 10),
        col(QStringLiteral("收费系数:"), dbfmt::FormatFloat(QStringLiteral("##0%"), call.m_fxs * 100.0), 5) +
            col(QStringLiteral("话    费:"), MoneyText(call.m_huafei), 10),
        col(QStringLiteral("打印时间:"), DateTimeText(printTime)),
        rule,
    };
}

bool PrintYytLine(const TRatedHd &call, int lsh)
{
    return PrintLines(call, lsh, {YytLineText(call, lsh)});
}

bool PrintYytReceipt(const TRatedHd &call, int lsh, const QString &userName)
{
    // The receipt carries the database server's time; qvclock stands in when there is no
    // dmConnect.
    const QDateTime now = dmConnect ? dmConnect->GetServerTime() : qvclock::Now();
    return PrintLines(call, lsh, YytReceiptLines(call, lsh, userName, CurrentOperatorName(), now));
}

bool PrintYytRecord(const TRatedHd &call, int lsh)
{
    switch (call.User.yytPrintStyle) {
    case 1:
        return PrintYytLine(call, lsh);
    case 2:
        return PrintYytReceipt(call, lsh, call.User.UserName);
    // Any other style prints nothing and counts as success, so that false means a print that
    // failed.
    default:
        return true;
    }
}

bool OpenRawPrinter(TqvRawPrinter &printer)
{
    return printer.Open(QString(), kDocName);
}

void WriteRawLine(TqvRawPrinter &printer, const QString &text)
{
    // Must stay the encoding YytField measures in, or the padded columns would shift on paper.
    printer.Write(qvcodepage::Encode(text + QStringLiteral("\r\n"), qvcodepage::kGb18030));
}

bool CloseRawPrinter(TqvRawPrinter &printer)
{
    return printer.Close();
}
