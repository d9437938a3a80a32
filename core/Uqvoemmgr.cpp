/*
 * Keeps two small settings records, a picture path in the registry under HKEY_LOCAL_MACHINE and a
 * contact record in a database table, and holds a copy of each in public members. The picture
 * methods each open the key afresh through a local TRegistry and close it again, and FileName
 * carries the last path read or written between them. The contact record is read and written by
 * walking one table of column names and member pointers, so loading, the insert's column list and
 * its parameters cannot drift apart.
 */
#include "core/Uqvoemmgr.h"

#include "core/UdmConnect.h"
#include "core/Uqvappbase.h"
#include "core/Uqvsqlfunc.h"
#include "platform/UqvRegistry.h"
#include "platform/db/UADODataSet.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

// --- TQvStartGraph ----------------------------------------------------------------------------------------

TQvStartGraph::TQvStartGraph()
    : m_keyPath(QStringLiteral("SoftWare\\TesmoraSoft\\StartGraph\\") + QFileInfo(GetExeFileName()).fileName())
{
    ReadFileName();
}

QString TQvStartGraph::ReadFileName()
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // Emptied first, so a key that cannot be opened yields an empty path instead of the one read
    // earlier.
    FileName.clear();
    if (reg.OpenKey(m_keyPath, true)) {
        FileName = reg.ReadString(QStringLiteral("FileName"));
        reg.CloseKey();
    }
    return FileName;
}

void TQvStartGraph::SetFileName(const QString &fileName)
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    // A key that cannot be opened raises before FileName changes; the member takes the new path
    // only after the write.
    if (!reg.OpenKey(m_keyPath, true))
        throw Exception(QStringLiteral("Failed to open key %1").arg(m_keyPath));
    reg.WriteString(QStringLiteral("FileName"), fileName);
    reg.CloseKey();
    FileName = fileName;
}

void TQvStartGraph::SelectPicture(QWidget *owner)
{
    ReadFileName();
    QString start = FileName;
    // With no stored path the dialog starts in the user's pictures folder, created if need be, or
    // at the root when that folder is unknown or cannot be made.
    if (start.isEmpty()) {
        start = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (start.isEmpty() || !QDir().mkpath(start))
            start = QDir::rootPath();
    }
    const QString filters =
        QStringLiteral("Graghic file(*.jpg,*.jpeg,*.bmp,*.wmf,*.emf) (*.jpg *.jpeg *.bmp *.wmf *.emf);;"
                       "jpg file(*.jpg) (*.jpg);;jpeg file(*.jpeg) (*.jpeg);;"
                       "bmp File(*.bmp) (*.bmp);;wmf file(*.wmf) (*.wmf);;emf file(*.emf) (*.emf)");
    const QString chosen = QFileDialog::getOpenFileName(owner, QStringLiteral("指定启动界面图形文件"), start, filters);
    // A cancelled dialog returns an empty string, which leaves the stored path as it was.
    if (!chosen.isEmpty() && QFileInfo::exists(chosen))
        SetFileName(chosen);
}

void TQvStartGraph::ClearPicture()
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    if (reg.OpenKey(m_keyPath, true)) {
        reg.DeleteValue(QStringLiteral("FileName"));
        reg.CloseKey();
    }
    FileName.clear();
}

// --- TSoftVender ------------------------------------------------------------------------------------------

namespace {
struct VenderColumn {
    const char *name;
    // A pointer to member, applied as this->*c.member, lets one loop reach a different text field
    // on each pass.
    QString TSoftVender::*member;
};
// Each name serves as column, parameter and lookup name, so a further field needs its entry here
// and a column of the same name in the table.
const VenderColumn kVenderColumns[] = {
    {"CompanyName", &TSoftVender::CompanyName},
    {"Area", &TSoftVender::Area},
    {"Address", &TSoftVender::Address},
    {"PostCode", &TSoftVender::PostCode},
    {"PhoneNum", &TSoftVender::PhoneNum},
    {"FaxNum", &TSoftVender::FaxNum},
    {"WebSite", &TSoftVender::WebSite},
    {"Email", &TSoftVender::Email},
    {"ContactPerson", &TSoftVender::ContactPerson},
};

} // namespace

TSoftVender::TSoftVender()
{
    Load();
}

void TSoftVender::Load()
{
    TdmConnect &dm = ConnectModule();
    if (!dm.TableExists(QStringLiteral("SoftVender")))
        dm.RecreateTable(QStringLiteral("SoftVender"));
    // Cleared before reading, so an empty table or an absent column leaves empty texts and not
    // those of an earlier load.
    for (const VenderColumn &c : kVenderColumns)
        (this->*c.member).clear();
    TADOQuery q(dm.ADOConnection.get()); // a query of its own, closed when it goes
    // Only the first row is read; should there be several, the lowest Id wins.
    q.SQL.SetText(QStringLiteral(" select * from SoftVender order by Id "));
    q.Open();
    if (!q.IsEmpty())
        for (const VenderColumn &c : kVenderColumns)
            if (TField *f = q.FindField(QLatin1String(c.name)))
                this->*c.member = f->AsString().trimmed();
}

void TSoftVender::Save()
{
    TqvSqlParams params;
    // Built in step, giving "(CompanyName, Area, ...) values (:CompanyName, :Area, ...)"; the
    // texts travel as parameters, so a quote in an address cannot break the statement.
    QStringList columns, markers;
    for (const VenderColumn &c : kVenderColumns) {
        params.Add(QLatin1String(c.name), (this->*c.member).trimmed(), ftString);
        columns << QLatin1String(c.name);
        markers << QLatin1Char(':') + QLatin1String(c.name);
    }
    const QString insert = QStringLiteral(" insert into SoftVender (%1) values (%2) ")
                               .arg(columns.join(QStringLiteral(", ")), markers.join(QStringLiteral(", ")));
    ConnectModule();
    // The delete runs first so that one row remains; sharing a transaction with the insert keeps
    // the old row from being lost alone.
    QvTransaction([&]() {
        g_SqlFunc->ExecSql(QStringLiteral(" delete from SoftVender "));
        g_SqlFunc->ExecSql(insert, params);
    });
}
