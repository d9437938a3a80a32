/*
 * Turns the integer codes held in data set fields into the words shown for them, and for the guest
 * kind turns typed words back into a code. A handler stored through AttachGetText or AttachSetText
 * is given the field as Sender. The get-text handlers clear Text before anything else, so an early
 * exit for a missing field leaves it empty instead of showing an older value.
 */
#include "hotel/UHotelFieldTexts.h"

#include "core/UDataSetHelpers.h"
#include "hotel/UHotelEnums.h"
#include "platform/db/UDataSet.h"
#include "platform/db/UField.h"

#include <QVariant>

namespace {

// The value of a field of the row being shown, by name; invalid when the data set lacks it.
QVariant RowValue(TDataSet *ds, const char *name)
{
    TField *f = ds ? ds->FindField(QLatin1String(name)) : nullptr;
    return f ? f->Value() : QVariant();
}

} // namespace

void AttachGetText(TField *field, THotelGetText handler)
{
    if (field)
        field->OnGetText = handler;
}

void AttachSetText(TField *field, THotelSetText handler)
{
    if (field)
        field->OnSetText = handler;
}

namespace hoteltext {

void RentStyleGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Text.clear();
    if (!Sender || !DisplayText || IsDataSetEmpty(Sender->DataSet()))
        return;
    const int style = Sender->AsInteger();
    // The check guards the array index: a code other than 0 or 1 keeps the empty text.
    if (style >= 0 && style <= 1)
        Text = g_RentStyleDesc[style];
}

void StayDaysGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Text.clear();
    if (!Sender || !Sender->DataSet() || !DisplayText)
        return;
    const double days = Sender->AsFloat();
    if (days == 0.0)
        return;
    // A row without a RentStyle field gives an invalid variant, which toInt turns into 0, so the
    // unit of style 0 is used.
    const int style = RowValue(Sender->DataSet(), "RentStyle").toInt();
    // Format 'g' drops trailing zeros: 2.0 becomes "2" and 1.5 stays "1.5". With a style outside 0
    // to 1 the number stands without a unit.
    Text = QString::number(days, 'g', 15) + (style >= 0 && style <= 1 ? g_RoomRentMeasure[style] : QString());
}

void RoomStateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Text.clear();
    if (!Sender || !DisplayText || IsDataSetEmpty(Sender->DataSet()))
        return;
    Text = RoomStateName(Sender->AsInteger());
}

void RoomStateSetText(TField *, const QString &) {}

void RewardStateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Text.clear();
    if (!Sender || IsDataSetEmpty(Sender->DataSet()))
        return;
    Sender->SetAlignment(taLeftJustify);
    const int state = Sender->AsInteger();
    if (!DisplayText) {
        Text = QString::number(state);
        return;
    }
    Text = state >= 0 && state <= 3 ? g_SalesRewardStatDesc[state] : QStringLiteral("未知状态");
}

void GuestKindGetText(TField *Sender, QString &Text, bool)
{
    Text.clear();
    if (!Sender || Sender->IsNull())
        return;
    const int kind = Sender->AsInteger();
    if (kind >= 0 && kind <= 2)
        Text = g_GuestKindDesc[kind];
}

void GuestKindSetText(TField *Sender, const QString &Text)
{
    if (!Sender)
        return;
    // Stored before the search, so a text that matches no description leaves 0 behind.
    Sender->SetAsInteger(0);
    for (int kind : {0, 2, 1})
        if (Text.compare(g_GuestKindDesc[kind], Qt::CaseInsensitive) == 0) {
            Sender->SetAsInteger(kind);
            return;
        }
}

void LockMarkGetText(TField *Sender, QString &Text, bool)
{
    Text.clear();
    if (!Sender || Sender->IsNull())
        return;
    const int style = Sender->AsInteger();
    if (style == 2)
        Text = QStringLiteral("√");
    else if (style == 1)
        Text = QStringLiteral("×");
}

void EmptyGetText(TField *, QString &Text, bool)
{
    Text.clear();
}

} // namespace hoteltext
