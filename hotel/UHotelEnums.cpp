/*
 * Gives the hotel's numeric codes their display names, carries the pick-list texts between table
 * CommonOption and memory, and helps settings windows post, check and caption their tables.
 * TCommonOption queries the database as soon as it is constructed, and its loading and saving
 * share one column table. The two posting helpers both cancel a row that cannot be posted; they
 * differ in whether the user is told.
 */
#include "hotel/UHotelEnums.h"

#include "core/UdmConnect.h"
#include "core/Uqvprompt.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UStayDbHelpers.h"

#include "platform/db/UADODataSet.h"
#include "platform/db/USqlDialect.h"

// The position in each of these arrays is the code itself, so entries must not be reordered.
// RentStyle 1 gives "钟点房" here and "小时" in g_RoomRentMeasure. Indexing checks nothing: a code from
// a row must be known to be in range first.
const QString g_RentStyleDesc[2] = {QStringLiteral("全日租"), QStringLiteral("钟点房")};
const QString g_RoomRentMeasure[2] = {QStringLiteral("天"), QStringLiteral("小时")};
const QString g_GuestKindDesc[3] = {QStringLiteral("国内旅客"), QStringLiteral("华侨"), QStringLiteral("外国旅客")};
const QString g_SalesRewardStatDesc[4] = {QStringLiteral("等待审核"), QStringLiteral("需修改申请"),
                                          QStringLiteral("审核已通过"), QStringLiteral("提成已兑现")};
const QString g_AgreeAuditStateDesc[4] = {QStringLiteral("等待审核"), QStringLiteral("需修改申请"),
                                          QStringLiteral("审核已通过"), QStringLiteral("返点已兑现")};
const QString g_AgreeRewardStyleDesc[2] = {QStringLiteral("结帐时抵扣团队消费"), QStringLiteral("另行处理")};
const QString g_SanKeJDDX = QStringLiteral("散客");
const QString g_RiBaoBiaoTableName = QStringLiteral("RiBaoBiao");
const QString g_MoneyHandOverTableName = QStringLiteral("MoneyHandOver");

// The order follows TFangTai. Values outside it, such as -1 or 6, are caught before the array is
// indexed.
QString RoomStateName(int state)
{
    static const QString names[6] = {QStringLiteral("空"),   QStringLiteral("散客"), QStringLiteral("团队"),
                                     QStringLiteral("维修"), QStringLiteral("自用"), QStringLiteral("待清洁")};
    if (state < 0 || state > 5)
        return QStringLiteral("未知的房态值");
    return names[state];
}

QString MoneyAccuracyName(int accuracyType)
{
    switch (accuracyType) {
    case 0:
        return QStringLiteral("精确到'分'");
    case 1:
        return QStringLiteral("精确到'角'");
    case 2:
        return QStringLiteral("精确到'元'");
    default:
        return QString();
    }
}

void FillMoneyAccuracyItems(TqvStrItems<TMoneyAccuracyItem> &list)
{
    // The upper bound matches the last case of MoneyAccuracyName; a new accuracy needs both
    // changed, or it would be missing from the list or listed without a name.
    for (int type = 0; type <= 2; ++type) {
        TMoneyAccuracyItem item;
        item.AccuracyType = type;
        item.Name = MoneyAccuracyName(type);
        list.Add(item.Name, item);
    }
}

// Also serves as the constructor's initialisation, since the members have none of their own. On a
// used object it discards the last computed Hours and HourPrice as well.
void THourRentOption::SetDefaults()
{
    HourLimit = 5;
    sdHour = 3;
    sdPrice = 50.0;
    PricePerHour = 15.0;
    Hours = 0;
    HourPrice = 0.0;
}

// --- TCommonOption ---------------------------------------------------------------------------------------

namespace {

// Pairs a column with a pointer to member, so the same entry can read from one object and write to
// another.
struct TCommonOptionColumn {
    const char *name;
    QString TCommonOption::*member;
};

// Both directions loop over this table. A new text needs an entry here and the column in
// CommonOption, because each name is looked up as required.
const TCommonOptionColumn kCommonOptionColumns[] = {
    {"Kefangdengji", &TCommonOption::Kefangdengji},
    {"Lvkejibie", &TCommonOption::Lvkejibie},
    {"Zhengjianmingcheng", &TCommonOption::Zhengjianmingcheng},
    {"Rujingdidian", &TCommonOption::Rujingdidian},
    {"Wenhuachengdu", &TCommonOption::Wenhuachengdu},
    {"jzDanWei", &TCommonOption::jzDanWei},
    {"Qianzhengzhonglei", &TCommonOption::Qianzhengzhonglei},
    {"LvkeNotice", &TCommonOption::LvkeNotice},
    {"Nation", &TCommonOption::Nation},
    {"Occupation", &TCommonOption::Occupation},
    {"ObjectStay", &TCommonOption::ObjectStay},
};

} // namespace

// Constructing an object runs a query, so the database must be connected by then; copying one does
// not.
TCommonOption::TCommonOption()
{
    Load();
}

void TCommonOption::Load()
{
    // Ordering by Id makes the choice repeatable should the table hold several rows: the lowest Id
    // wins.
    ReadFirstRow(*hotelstay::NewQuery(), QStringLiteral(" Select * from CommonOption order by Id limit 1 "),
                 [this](TDataSet *row) { LoadFromDataSet(row); });
}

// All the texts are written, not just changed ones, so start from a freshly loaded object when
// editing a single list.
void TCommonOption::Save()
{
    ReplaceSingleRow(*hotelstay::NewQuery(), QStringLiteral("CommonOption"),
                     [this](TDataSet *row) { SaveToDataSet(row); });
}

void TCommonOption::LoadFromDataSet(TDataSet *dataSet)
{
    for (const auto &c : kCommonOptionColumns)
        this->*c.member = dataSet->FieldByName(QLatin1String(c.name))->AsString();
}

void TCommonOption::SaveToDataSet(TDataSet *dataSet) const
{
    for (const auto &c : kCommonOptionColumns)
        dataSet->FieldByName(QLatin1String(c.name))->SetAsString(this->*c.member);
}

// --- Posting helpers -------------------------------------------------------------------------------------

void PostOrCancelTable(TDataSet *table)
{
    if (!table || !table->Active())
        return;
    if (table->State() != dsEdit && table->State() != dsInsert)
        return;
    try {
        table->Post();
    } catch (const std::exception &) {
        // Takes the table out of its edit state; the pending input is lost without a message.
        table->Cancel();
    }
}

bool PostPendingChanges(TDataSet *dataSet)
{
    if (!dataSet || !dataSet->Active())
        return false;
    // Nothing pending counts as success, so a caller can go on without asking for the state
    // itself.
    if (dataSet->State() != dsEdit && dataSet->State() != dsInsert)
        return true;
    try {
        dataSet->Post();
        return true;
    } catch (const std::exception &e) {
        // Exception carries its message as a QString; for other standard exceptions the what()
        // bytes are read as UTF-8.
        const Exception *ex = dynamic_cast<const Exception *>(&e);
        QvTell(ex ? ex->Message() : QString::fromUtf8(e.what()), TqvMsgIcon::Warning);
        // The refused input is dropped after the message, so the data set is back in browse state
        // when false is returned.
        dataSet->Cancel();
        return false;
    }
}

// --- Salesmen --------------------------------------------------------------------------------------------

void SetSalesMemberCaptions(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    if (TField *f = dataSet->FindField(QStringLiteral("Id")))
        f->SetVisible(false);
    if (TField *f = dataSet->FindField(QStringLiteral("SalesMan")))
        f->SetDisplayLabel(QStringLiteral("销售员"));
    if (TField *f = dataSet->FindField(QStringLiteral("Department")))
        f->SetDisplayLabel(QStringLiteral("部门"));
    if (TField *f = dataSet->FindField(QStringLiteral("strMemo")))
        f->SetDisplayLabel(QStringLiteral("备注"));
}

void FillSalesManNames(QStringList &names)
{
    g_SqlFunc->QueryStrings(QStringLiteral(" select distinct SalesMan from SalesMember "), QStringLiteral("SalesMan"),
                            names);
}

// Counts the name among the stored rows. During an insert the pending row is not stored yet, so a
// count of 1 already means another salesman has the name.
void ValidateSalesMember(TDataSet *dataSet)
{
    TField *field = dataSet->FieldByName(QStringLiteral("SalesMan"));
    const QString name = field->AsString();
    if (name.isEmpty())
        throw Exception(QStringLiteral("销售员不能为空."));
    TqvSqlParams p;
    p.Add(QStringLiteral("SalesMan"), name, ftString);
    const int count = g_SqlFunc->QueryInt(QStringLiteral(" select count(SalesMan) as Cnt from SalesMember "
                                                         " where SalesMan = :SalesMan "),
                                          p);
    const QString refusal = QStringLiteral("销售员 %1 已经存在.").arg(name);
    if (dataSet->State() == dsInsert) {
        if (count > 0)
            throw Exception(refusal);
    } else if (dataSet->State() == dsEdit) {
        // An edited row may find itself in the count. Keeping the name passes although the count
        // is 1; changing it to a name that is already stored is refused.
        if (field->OldValue().toString() != name && count > 0)
            throw Exception(refusal);
    }
}

QString HotelTextColumn()
{
    // Without a connection object the SQLite form is returned.
    return sqldialect::NoCaseText(dmConnect ? dmConnect->Dialect() : TSqlDialect::Sqlite);
}

void SetHourRentCaptions(TDataSet *dataSet)
{
    if (!dataSet)
        return;
    // The part before the bar is the same in all four titles, which groups the columns under one
    // upper heading.
    const std::pair<const char *, QString> captions[] = {
        {"HourLimit", QStringLiteral("钟点房价设置|时长限制(小时)")},
        {"sdHour", QStringLiteral("钟点房价设置|首段时长(小时)")},
        {"sdPrice", QStringLiteral("钟点房价设置|首段价格")},
        {"PricePerHour", QStringLiteral("钟点房价设置|首段后房价/小时")},
    };
    for (const auto &c : captions)
        if (TField *f = dataSet->FindField(QLatin1String(c.first)))
            f->SetDisplayLabel(c.second);
}
