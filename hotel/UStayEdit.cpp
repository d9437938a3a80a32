/*
 * Keeps one desk's save from overwriting another desk's change to the same in-house stay. There
 * are two paths: SaveEditedStay compares an earlier copy of the stay with the stored row, and
 * ValidateStay compares the old values of a data set row with it. Both skip the names in
 * MaintainedColumns and judge equality with SameValue, so a change to either helper shifts what
 * counts as a conflict on both paths. A refusal is raised as an exception before the edited row is
 * written.
 */
#include "hotel/UStayEdit.h"

#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"
#include "hotel/UFangJianInfo.h"
#include "hotel/URoomOption.h"
#include "hotel/UStayDbHelpers.h"

#include <QSet>
#include <cmath>

using namespace hotelstay;

namespace {

// Kept up to date by consumption, deposits, room changes, the charge computation and the phone service
// while a registration is being edited; the edit neither compares nor writes them.
const QSet<QString> &MaintainedColumns()
{
    // Names are in lower case because the lookups use toLower(); an entry with a capital letter
    // would never match.
    static const QSet<QString> columns = {
        QStringLiteral("zsdays"),     QStringLiteral("zsfei"),         QStringLiteral("dhfei"),
        QStringLiteral("hfcishu"),    QStringLiteral("hffei"),         QStringLiteral("qtfei"),
        QStringLiteral("jzmoney"),    QStringLiteral("yajin"),         QStringLiteral("leftyajin"),
        QStringLiteral("yingbu"),     QStringLiteral("drxiaofei"),     QStringLiteral("drzsfei"),
        QStringLiteral("drdhfei"),    QStringLiteral("drhffei"),       QStringLiteral("drqtfei"),
        QStringLiteral("jztime"),     QStringLiteral("byajincontrol"), QStringLiteral("dialright"),
        QStringLiteral("guestphoto"),
    };
    return columns;
}

// Nulls are settled first, then the type of `a` alone picks the rule, so rounding, padding and
// fractions of a second do not pass for another desk's change.
bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull) {
        // An empty text and NULL read alike in the records.
        const auto empty = [](const QVariant &v, bool isNull) {
            return isNull || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
        };
        // At least one side is null here: NULL matches NULL or blank text, but NULL and 0 differ.
        return empty(a, aNull) && empty(b, bNull);
    }
    switch (a.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // An exact comparison could report mere binary rounding as a change. With this tolerance
        // 120.00004 equals 120, while 120.0001 does not.
        return std::fabs(a.toDouble() - b.toDouble()) < 0.00005;
    case QMetaType::QString:
        return a.toString().trimmed() == b.toString().trimmed();
    case QMetaType::QDateTime:
        return a.toDateTime().toSecsSinceEpoch() == b.toDateTime().toSecsSinceEpoch();
    default:
        return a == b;
    }
}

} // namespace

QStringList ChangedRegistrationColumns(const TRoomOption &stored, const TRoomOption &asRead)
{
    TqvSqlParams now, before;
    stored.SetSqlParams(now);
    asRead.SetSqlParams(before);
    QStringList changed;
    for (int i = 0; i < now.Params()->Count(); ++i) {
        const TParameter *p = now.Params()->Items(i);
        if (MaintainedColumns().contains(p->Name.toLower()))
            continue;
        // Parameters are paired by name, not position; one that `asRead` did not supply counts as
        // changed.
        const TParameter *q = before.Params()->ParamByName(p->Name);
        if (!q || !SameValue(p->Value, q->Value))
            changed << p->Name;
    }
    return changed;
}

void SaveEditedStay(TRoomOption &stay, const TRoomOption &asRead)
{
    QvTransaction([&] {
        // The row is locked first (a write that changes nothing), so no other desk can change it between the
        // comparison and the update.
        TqvSqlParams key;
        key.Add(QStringLiteral("djlsh"), asRead.djlsh, ftInteger);
        const int rows =
            ExecSqlRows(QStringLiteral(" update RuZhuDengJi set djlsh = djlsh where djlsh = :djlsh "), key);
        if (rows != 1)
            throw EStayChangedMeanwhile(QStringLiteral("流水号为%1, 房间号为 %2 的旅客可能已经被其他操作员结帐。")
                                            .arg(asRead.djlsh)
                                            .arg(stay.RoomNum.trimmed()));
        // Loaded only once the lock is held; a copy read earlier could be out of date by the time
        // it is compared.
        TRoomOption stored;
        stored.LoadByDjlsh(asRead.djlsh, QStringLiteral("RuZhuDengJi"));
        if (!ChangedRegistrationColumns(stored, asRead).isEmpty())
            throw EStayChangedMeanwhile(QStringLiteral("流水号为 %1 的旅客信息已经被操作员 %2 修改过，请取消本次操作。")
                                            .arg(asRead.djlsh)
                                            .arg(stored.djYuan));
        // From here `stay` takes over figures from the locked row, because it still carries what
        // the dialog read and Update writes the stay back. If zsFei was 200 when the dialog opened
        // and is 400 now, 400 is kept. The copying follows the comparison, so a refusal there
        // leaves the clerk's object as it was.
        stay.djlsh = asRead.djlsh;
        stay.zsDays = stored.zsDays;
        stay.zsFei = stored.zsFei;
        stay.dhFei = stored.dhFei;
        stay.hfCiShu = stored.hfCiShu;
        stay.hfFei = stored.hfFei;
        stay.qtFei = stored.qtFei;
        stay.jzMoney = stored.jzMoney;
        stay.LeftYaJin = stored.LeftYaJin;
        stay.YingBu = stored.YingBu;
        stay.drXiaoFei = stored.drXiaoFei;
        stay.drzsFei = stored.drzsFei;
        stay.drdhFei = stored.drdhFei;
        stay.drhfFei = stored.drhfFei;
        stay.drqtFei = stored.drqtFei;
        stay.jzTime = stored.jzTime;
        stay.bYaJinControl = stored.bYaJinControl;
        stay.DialRight = stored.DialRight;
        stay.Update();
    });
}

void CheckStayRowUnchanged(TDataSet *ds)
{
    if (!ds || ds->State() != dsEdit)
        return;
    TField *key = Req(ds, "djlsh");
    // The old value finds the stored row even if the key was altered in the edit.
    const int number = key->OldValue().toInt();
    const auto q = NewQuery();
    q->SQL.SetText(QStringLiteral(" select * from RuZhuDengJi where djlsh = :djlsh "));
    q->Parameters.ParamByName(QStringLiteral("djlsh"))->SetAsInteger(number);
    q->Open();
    if (q->IsEmpty())
        throw EStayChangedMeanwhile(QStringLiteral("流水号为%1, 房间号为 %2 的旅客可能已经被其他操作员结帐。")
                                        .arg(number)
                                        .arg(Req(ds, "RoomNum")->OldValue().toString().trimmed()));
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField *field = ds->Fields()[i];
        // Calculated and lookup fields have no stored value to compare, so only fkData fields
        // count.
        if (field->FieldKind() != fkData || MaintainedColumns().contains(field->FieldName().toLower()))
            continue;
        // A field the table lacks, such as one from a join, gives null and is skipped.
        TField *stored = q->FindField(field->FieldName());
        if (stored && !SameValue(field->OldValue(), stored->Value()))
            throw EStayChangedMeanwhile(QStringLiteral("流水号为 %1 的旅客信息已经被操作员 %2 修改过，请取消本次操作。")
                                            .arg(number)
                                            .arg(Trimmed(q.get(), "djYuan")));
    }
}

void ValidateStay(TDataSet *ds)
{
    // An edited row: refused when another desk changed or checked out the stay since it was read.
    CheckStayRowUnchanged(ds);
    TField *number = Req(ds, "djlsh");
    // The database assigns an auto-increment serial, so neither check below applies to one.
    if (!number->AutoIncrement()) {
        if (number->AsInteger() == 0)
            throw Exception(QStringLiteral("登记流水号不能为0."));
        if (ds->State() == dsInsert && DjlshExists(number->AsInteger()))
            throw Exception(QStringLiteral("流水号已经存在，请重新点击确认按钮。"));
    }
    const QString room = Trimmed(ds, "RoomNum");
    if (room.isEmpty())
        throw Exception(QStringLiteral("房间号不能为空."));
    // For a new row only: the check knows just the room, so an edited stay would meet its own
    // occupancy.
    if (ds->State() == dsInsert && IsRoomOccupied(room))
        throw Exception(QStringLiteral(" %1 房间已经被出租，请重新选择房间。").arg(room));
    const QDateTime registered = ReadDateTime(Req(ds, "djTime"));
    if (IsZeroDate(registered))
        throw Exception(QStringLiteral("请选择登记时间。"));
    // Comes after the registration time is known to be set, since the default is counted from it:
    // the 5th at 14:30 gives the 6th at 14:30.
    if (IsZeroDate(ReadDateTime(Req(ds, "LeaveDate"))))
        Req(ds, "LeaveDate")->SetAsDateTime(registered.addDays(1));
}
