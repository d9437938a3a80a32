/*
 * Turns field values into the text a control shows or lets the user edit, as callbacks that
 * receive the field and a flag telling display from edit. Showing a money or boolean value also
 * sets the field's alignment when it differs, so these callbacks can change the field as well as
 * the text.
 */
#include "core/UDisplayFormat.h"

#include "core/Uqvappbase.h"
#include "platform/db/UDbFormat.h"
#include "platform/db/UField.h"

#include <QDateTime>

namespace dispfmt {

namespace {

// A money field's text in the two pictures: shown (right-aligned, blank for 0) and edited.
void MoneyText(TField *Sender, QString &Text, bool DisplayText, const QString &shown, const QString &edited)
{
    if (!Sender || Sender->IsNull()) {
        Text.clear();
        return;
    }
    const double value = Sender->AsCurrency();
    if (DisplayText) {
        if (Sender->Alignment() != taRightJustify)
            Sender->SetAlignment(taRightJustify);
        Text = value == 0.0 ? QString() : dbfmt::FormatFloat(shown, value);
    } else {
        Text = dbfmt::FormatFloat(edited, value);
    }
}

} // namespace

void CurrencyGetText(TField *Sender, QString &Text, bool DisplayText)
{
    // 1234.5 is shown as ￥1,234.50 and edited as 1234.50; 0 is shown blank but edited as 0.00.
    MoneyText(Sender, Text, DisplayText, QStringLiteral("￥###,###,###,##0.00"), QStringLiteral("###########0.00"));
}

void RateGetText(TField *Sender, QString &Text, bool DisplayText)
{
    MoneyText(Sender, Text, DisplayText, QStringLiteral("￥###,###,###,##0.00##"), QStringLiteral("0.00##"));
}

void IntegerGetText(TField *Sender, QString &Text, bool DisplayText)
{
    if (!Sender || Sender->IsNull()) {
        Text.clear();
        return;
    }
    const qint64 value = Sender->AsLargeInt();
    // The condition covers both tests before the question mark: 0 is blank on display but "0" when
    // edited.
    Text = DisplayText && value == 0 ? QString() : QString::number(value);
}

void BooleanGetText(TField *Sender, QString &Text, bool DisplayText)
{
    if (!Sender || !DisplayText) {
        Text.clear();
        return;
    }
    if (Sender->Alignment() != taCenter)
        Sender->SetAlignment(taCenter);
    Text = Sender->AsBoolean() ? QStringLiteral("√") : QStringLiteral("×");
}

void DateTimeGetText(TField *Sender, QString &Text, bool DisplayText)
{
    Q_UNUSED(DisplayText);
    Text.clear();
    if (!Sender || Sender->IsNull())
        return;
    const QDateTime value = Sender->AsDateTime();
    if (!value.isValid())
        return;
    // Either base day at exactly midnight counts as no date. With a time the value is shown: day
    // zero at 08:30 gives the time alone, 1900-01-01 at 08:30 gives both parts.
    const QDateTime zero(dbfmt::DayZero(), QTime(0, 0));
    const QDateTime base1900(QDate(1900, 1, 1), QTime(0, 0));
    if (value == zero || value == base1900)
        return;
    // Midnight is taken to mean a pure date, so a moment at exactly 00:00 shows no time.
    if (value.date() == dbfmt::DayZero())
        Text = QvTimeText(value.time());
    else if (value.time() == QTime(0, 0))
        Text = QvDateText(value.date());
    else
        Text = QvDateTimeText(value);
}

} // namespace dispfmt
