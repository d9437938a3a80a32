/*
 * Holds the shared set of picker links through which the goods windows open each other's dialogs,
 * and reads the staff names offered in their lists. The names come from the database at each call,
 * so nothing is kept between calls.
 */
#include "warehouse/forms/UWarePickers.h"

#include "core/UCoreSchema.h"
#include "core/UdmConnect.h"
#include "core/Uqvsqlfunc.h"

TWarePickers &WarePickers()
{
    // Built on the first call and shared from then on, so a link set at installation is the one
    // every caller sees.
    static TWarePickers pickers;
    return pickers;
}

std::vector<const TqvLinkSlot *> TWarePickers::Slots() const
{
    return {&SelectWare, &SelectWareHouse};
}

QStringList ReadOperatorNames(bool withAdministrators)
{
    QStringList names;
    if (dmConnect->TableExists(QLatin1String(coreschema::kOperators)))
        g_SqlFunc->QueryStrings(QStringLiteral(" select distinct strName from %1 Order by strName ")
                                    .arg(QLatin1String(coreschema::kOperators)),
                                QStringLiteral("strName"), names);
    if (withAdministrators && dmConnect->TableExists(QLatin1String(coreschema::kAdministrators)))
        g_SqlFunc->QueryStrings(QStringLiteral(" select distinct strName from %1 Order by strName ")
                                    .arg(QLatin1String(coreschema::kAdministrators)),
                                QStringLiteral("strName"), names);
    names.removeAll(QString());
    return names;
}
