#pragma once
// Reading the using organisation's row (SoftClient, one row) on a connection: the connection module's
// GetClientName and the organisation record TSoftClient (core/ULoginUser) read it through here.
#include <QString>
#include <functional>

class TADOConnection;
class TDataSet;

// Hands the first row of " select * from SoftClient order by Id " to `read`; false, with nothing read, when
// the table is missing or empty.
bool ReadSoftClientRow(TADOConnection *connection, const std::function<void(TDataSet *)> &read);
// The organisation's name (ClientName, trimmed) on the connection, "xxxxxxxxxx" when none is set.
QString ReadSoftClientName(TADOConnection *connection);
