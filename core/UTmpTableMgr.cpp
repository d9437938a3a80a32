/*
 * Keeps a list of the work tables it created and drops them on request or when it is destroyed.
 */
#include "core/UTmpTableMgr.h"

#include "core/UdmConnect.h"

TTmpTableMgr::TTmpTableMgr() = default;

TTmpTableMgr::~TTmpTableMgr()
{
    try {
        DropAll();
    } catch (...) {
        // A destructor does not raise; tables left behind keep their unique names.
    }
}

QString TTmpTableMgr::CreateTempTable(const QString &baseTable)
{
    const QString name = ConnectModule().Schema().CreateWorkTable(baseTable);
    // Listed only after the table was made, so a failed creation leaves no name behind.
    m_tables << name;
    return name;
}

bool TTmpTableMgr::TableExists(const QString &table) const
{
    return ConnectModule().TableExists(table);
}

void TTmpTableMgr::DropAll()
{
    while (!m_tables.isEmpty()) {
        const QString name = m_tables.first().trimmed();
        // The module may be gone before the manager; ConnectModule() would raise then, so the
        // pointer is tested instead.
        if (!name.isEmpty() && dmConnect)
            dmConnect->DropTableIfExists(name);
        // Removed only after the drop succeeded, so a later DropAll can try a failed name again.
        m_tables.removeFirst();
    }
}
