/*
 * Builds the SQL that lists rated calls across the eight call tables and deletes listed or
 * selected ones. The position of a table in kGuanLiTables is its hdType, which ties the listing,
 * the array of largest ids and the deletions together. A listing is opened from
 * HuaDanGuanLiListSql, HuaDanListedIds reads its largest id per table, and DeleteListedHuaDan
 * repeats the same condition bounded by those ids. Both deletions run inside QvTransaction and add
 * up the affected rows.
 */
#include "rating/UHuaDanGuanLi.h"

#include "core/UdmConnect.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"

namespace {

// The order is part of the contract: the index is written into the listing as hdType and later
// leads back to the table.
const char *const kGuanLiTables[] = {"gjhd", "gnhd", "teshuhuadan", "IPhd", "pthd", "nxhd", "Cominghd", "Wakehd"};

QString GuanLiValueCondition(const THuaDanGuanLiInput &in, TqvSqlParams &p)
{
    if (in.AllValues)
        return QString();
    QString field;
    // The column name goes into the SQL text, so only these two fixed names are let through, in
    // any letter case; the value itself is bound.
    if (in.Field.compare(QLatin1String("PhoneNum"), Qt::CaseInsensitive) == 0)
        field = QStringLiteral("PhoneNum");
    else if (in.Field.compare(QLatin1String("UserName"), Qt::CaseInsensitive) == 0)
        field = QStringLiteral("UserName");
    else
        throw Exception(QStringLiteral("请选择字段."));
    p.Add(QStringLiteral("Value"), in.Value.trimmed(), ftString);
    return QStringLiteral(" and %1 = :Value ").arg(field);
}

int GuanLiExecute(const QString &sql, const TqvSqlParams &p)
{
    try {
        return dmConnect->ADOConnection->ForCurrentThread()->Execute(sql, p);
    } catch (const Exception &e) {
        // The statement is put into the message, since the database error alone would not tell
        // which of the tables failed.
        throw Exception(QStringLiteral("Error occured when executing sql sentence:\r\n") + sql +
                        QStringLiteral("\r\n\r\n") + e.Message());
    }
}

} // namespace

QString HuaDanGuanLiTable(int hdType)
{
    return hdType >= 0 && hdType < int(std::size(kGuanLiTables)) ? QLatin1String(kGuanLiTables[hdType]) : QString();
}

QString HuaDanGuanLiListSql(const THuaDanGuanLiInput &in, TqvSqlParams &p)
{
    const QString value = GuanLiValueCondition(in, p);
    // The eight selects use the same parameter names, so each value is added once for the whole
    // union.
    p.Add(QStringLiteral("fromtime"), in.From, ftDateTime).Add(QStringLiteral("totime"), in.To, ftDateTime);
    QStringList selects;
    for (int i = 0; i < int(std::size(kGuanLiTables)); ++i)
        selects << QStringLiteral(" select id, PhoneNum, Account, UserName, Dept, AgreeNum, Trk, callNum, callPlace, "
                                  "startDateTime, Duration, coefficient, callMoney, %1 as hdType from %2 "
                                  " where startDateTime between :fromtime and :totime %3 ")
                       .arg(i)
                       .arg(QLatin1String(kGuanLiTables[i]), value);
    return selects.join(QStringLiteral(" union all ")) + QStringLiteral(" order by startDateTime ");
}

THuaDanListedIds HuaDanListedIds(TDataSet *listing)
{
    THuaDanListedIds ids{};
    // Zeros for each table make DeleteListedHuaDan delete nothing.
    if (!listing->Active() || listing->IsEmpty())
        return ids;
    // The walk moves the cursor, so the user's row is remembered and restored, with the controls
    // disabled meanwhile.
    const TBookmark mark = listing->GetBookmark();
    listing->DisableControls();
    for (listing->First(); !listing->Eof(); listing->Next()) {
        const int type = listing->FieldByName(QStringLiteral("hdType"))->AsInteger();
        const qint64 id = listing->FieldByName(QStringLiteral("id"))->AsLargeInt();
        // Rows of hdType 4 with ids 5, 9 and 7 leave 9 in ids[4]; a type outside the array is
        // passed over.
        if (type >= 0 && type < int(ids.size()))
            ids[size_t(type)] = std::max(ids[size_t(type)], id);
    }
    listing->GotoBookmark(mark);
    listing->EnableControls();
    return ids;
}

int DeleteListedHuaDan(const THuaDanGuanLiInput &in, const THuaDanListedIds &listed)
{
    int deleted = 0;
    QvTransaction([&] {
        for (int i = 0; i < int(std::size(kGuanLiTables)); ++i) {
            if (listed[size_t(i)] <= 0)
                continue; // nothing of this table was listed
            TqvSqlParams p;
            const QString value = GuanLiValueCondition(in, p);
            p.Add(QStringLiteral("fromtime"), in.From, ftDateTime).Add(QStringLiteral("totime"), in.To, ftDateTime);
            // With 9 as the largest listed id, a call that arrives later as id 10 stays, even if
            // it starts within the period.
            p.Add(QStringLiteral("maxid"), listed[size_t(i)], ftLargeint);
            deleted += GuanLiExecute(QStringLiteral(" delete from %1 where startDateTime between :fromtime and :totime "
                                                    " and id <= :maxid %2 ")
                                         .arg(QLatin1String(kGuanLiTables[i]), value),
                                     p);
        }
    });
    return deleted;
}

int DeleteHuaDanRecords(const std::vector<std::pair<int, qint64>> &records)
{
    int deleted = 0;
    QvTransaction([&] {
        // A pair given twice adds nothing the second time, because its row is already gone.
        for (const auto &[type, id] : records) {
            const QString table = HuaDanGuanLiTable(type);
            if (table.isEmpty())
                continue;
            TqvSqlParams p;
            p.Add(QStringLiteral("id"), id, ftLargeint);
            deleted += GuanLiExecute(QStringLiteral(" delete from %1 where id = :id ").arg(table), p);
        }
    });
    return deleted;
}
