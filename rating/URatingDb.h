#pragma once
// Small helpers the rating units share for their database work.
#include <QString>
#include <QVariant>
#include <exception>

class TADOConnection;

namespace ratingdb {

// The connection given, else dmConnect's (raises when there is none).
TADOConnection *ConnectionOrDefault(TADOConnection *connection);
// A text as the call rows store it: an empty text is '' in the row, never NULL.
QVariant StoredText(const QString &s);
// The message of an exception (Exception's message, else what()).
QString ErrorText(const std::exception &e);

} // namespace ratingdb
