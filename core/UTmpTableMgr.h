#pragma once
// Work tables under unique names: each user of a work table (a report, a statistic, the duplicate-row
// filter) gets its own real table made from the base table's script under the base name followed by a
// GUID, and the manager drops every table it made when it goes.
//
// A table script used as a base must name its constraints and indexes after the table (for example
// "IX_<table>_<column>"): every occurrence of the base name, in any letter case, is replaced by the new
// name, so those names stay unique as well.
#include <QString>
#include <QStringList>

class TTmpTableMgr {
public:
    TTmpTableMgr();
    ~TTmpTableMgr();
    TTmpTableMgr(const TTmpTableMgr &) = delete;
    TTmpTableMgr &operator=(const TTmpTableMgr &) = delete;

    // Makes a new table from the base table's script; its name. Raises the script's path followed by
    // " does not exist." when the base has no script; a statement error is raised and nothing is listed.
    QString CreateTempTable(const QString &baseTable);
    int Count() const { return static_cast<int>(m_tables.size()); }
    bool TableExists(const QString &table) const;
    // Drops every listed table that exists; a failure is raised and leaves the names not yet dropped.
    void DropAll();

private:
    QStringList m_tables;
};
