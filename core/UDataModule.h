#pragma once
// The base of the program's data modules (dmConnect, the hotel, call-accounting and goods modules):
// a non-visual owner of data sets and services. The operation log recognises its owners by this class.
#include "platform/db/UADODataSet.h"

#include <QObject>
#include <memory>

class TDataModule : public QObject {
    Q_OBJECT
public:
    explicit TDataModule(QObject *owner = nullptr) : QObject(owner) {}
    ~TDataModule() override = default;
};

// Building a module's data sets and data sources, named as in the module's design.
namespace qvdatamodule {

template <class T> std::unique_ptr<T> Make(TADOConnection *conn, const char *name)
{
    auto ds = std::make_unique<T>(conn);
    ds->Name = QLatin1String(name);
    return ds;
}

inline std::unique_ptr<TADOQuery> Query(TADOConnection *conn, const char *name, const QString &sql = QString())
{
    auto q = Make<TADOQuery>(conn, name);
    if (!sql.isEmpty())
        q->SQL.SetText(sql);
    return q;
}

inline std::unique_ptr<TADOTable> Table(TADOConnection *conn, const char *name, const char *table)
{
    auto t = Make<TADOTable>(conn, name);
    t->SetTableName(QLatin1String(table));
    return t;
}

inline std::unique_ptr<TDataSource> Source(TDataSet *ds, const char *name)
{
    auto s = std::make_unique<TDataSource>(ds);
    s->Name = QLatin1String(name);
    return s;
}

// Runs the work with the data set's controls held, enabled again on every path.
template <class F> void WithControlsDisabled(TDataSet *ds, F &&f)
{
    ds->DisableControls();
    try {
        f();
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

} // namespace qvdatamodule
