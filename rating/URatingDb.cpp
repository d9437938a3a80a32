/*
 * Picks the database connection, makes texts storable and reads the message out of a caught
 * exception.
 */
#include "rating/URatingDb.h"

#include "core/UdmConnect.h"

namespace ratingdb {

TADOConnection *ConnectionOrDefault(TADOConnection *connection)
{
    if (connection)
        return connection;
    if (!dmConnect)
        throw Exception(QStringLiteral("TdmConnect instance does not exist."));
    return dmConnect->ADOConnection.get();
}

QVariant StoredText(const QString &s)
{
    // A null QString would give a QVariant that is itself null; fromLatin1("") is empty but not
    // null.
    return s.isNull() ? QVariant(QString::fromLatin1("")) : QVariant(s);
}

QString ErrorText(const std::exception &e)
{
    const Exception *ex = dynamic_cast<const Exception *>(&e);
    return ex ? ex->Message() : QString::fromLocal8Bit(e.what());
}

} // namespace ratingdb
