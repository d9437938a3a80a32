#include "hotel/forms/UHotelWindowLinks.h"

#include "core/Uqvprompt.h"

THotelWindowLinks &HotelWindowLinks()
{
    static THotelWindowLinks links;
    return links;
}

void HotelWindowNotAvailable(const QString &caption)
{
    QvTell(QStringLiteral("“%1”在本版本中尚未提供。").arg(caption), TqvMsgIcon::Information);
}
