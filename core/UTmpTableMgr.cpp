#include "core/UTmpTableMgr.h"

#include "core/UdmConnect.h"
#include "core/UqvScriptRunner.h"
#include "core/Uqvsqlfunc.h"

#include <QFileInfo>
#include <QUuid>

namespace {
// PostgreSQL keeps at most 63 bytes of a name.
constexpr int kMaxNameLength = 63;
} // namespace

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
    TdmConnect &dm = ConnectModule();
    const QString base = baseTable.trimmed();
    const QUuid guid = QUuid::createUuid();
    if (guid.isNull())
        throw Exception(QStringLiteral("Failed to create a GUID."));
    QString suffix = guid.toString(QUuid::WithBraces).toUpper();
    suffix.remove(QLatin1Char('{')).remove(QLatin1Char('}')).replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString name = (base + suffix.trimmed()).trimmed();
    if (name.isEmpty())
        throw Exception(QStringLiteral("Temp table name is empty."));
    if (name.size() > kMaxNameLength)
        throw Exception(
            QStringLiteral("Temp table name %1 is longer than %2 characters.").arg(name).arg(kMaxNameLength));
    if (dm.TableExists(name))
        dm.DropTableIfExists(name);
    const QString path = FindScriptFile(dm.ScriptDataDir(), base + QStringLiteral(".sql"));
    if (path.isEmpty())
        throw Exception(dm.ScriptDataDir() + QLatin1Char('/') + base + QStringLiteral(".sql does not exist."));
    QString script = ReadScriptFile(path);
    script.replace(base, name, Qt::CaseInsensitive);
    RunSqlScriptText(*g_SqlFunc, script, QFileInfo(path).fileName());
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
        if (!name.isEmpty() && dmConnect)
            dmConnect->DropTableIfExists(name);
        m_tables.removeFirst();
    }
}
