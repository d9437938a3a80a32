#pragma once
// Fixtures of the record-format tests: a program folder of its own, a resource folder that ships no
// initial data unless asked, and helpers for the format key.
#include "capture/format/UhdgsOfPos.h"
#include "capture/format/UhdgsOfSep.h"
#include "capture/format/Uqvhdgsclasses.h"
#include "platform/UqvRegistry.h"
#include "tests/support/VexoTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace formattest {

// Sets $VEXO_RESOURCES for its lifetime.
class ResourceFolder {
public:
    explicit ResourceFolder(const QString &path)
    {
        m_had = qEnvironmentVariableIsSet("VEXO_RESOURCES");
        m_old = qgetenv("VEXO_RESOURCES");
        qputenv("VEXO_RESOURCES", path.toUtf8());
    }
    ~ResourceFolder()
    {
        if (m_had)
            qputenv("VEXO_RESOURCES", m_old);
        else
            qunsetenv("VEXO_RESOURCES");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// A program folder and a per-user folder of the test's own, and an empty resource folder (no initial
// formats) unless `resources` names one.
class Folders {
public:
    explicit Folders(const QString &resources = QString())
        : m_resources(resources.isEmpty() ? m_emptyResources.path() : resources)
    {
    }
    QString DataPath() const { return m_folders.ProgramFolder() + QStringLiteral("data/"); }
    QString ProgramFolder() const { return m_folders.ProgramFolder(); }

private:
    vexotest::TempFolders m_folders;
    QTemporaryDir m_emptyResources;
    ResourceFolder m_resources;
};

// A local date-time.
inline QDateTime At(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

inline QString FormatKey()
{
    return QString::fromLatin1(kHdgsKeyPath);
}

// Writes integer values into the current format key.
inline void WriteInts(std::initializer_list<std::pair<const char *, int>> values, const QString &key = FormatKey())
{
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(key, true);
    for (const auto &[name, value] : values)
        reg.WriteInteger(QLatin1String(name), value);
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace formattest

namespace formattest {

// A fixed-position format object over a key that holds every column as 0 (a fixed-position object cannot
// load from a key without them); the test sets the columns it needs in memory.
inline std::unique_ptr<ThdgsOfPos> NewPosFormat()
{
    static const char *const names[] = {"zjFrom",     "zjTo",     "trkFrom",   "trkTo",   "bjFrom",     "bjTo",
                                        "qsNianFrom", "qsNianTo", "qsYueFrom", "qsYueTo", "qsRiFrom",   "qsRiTo",
                                        "qsShiFrom",  "qsShiTo",  "qsFenFrom", "qsFenTo", "qsMiaoFrom", "qsMiaoTo",
                                        "zzNianFrom", "zzNianTo", "zzYueFrom", "zzYueTo", "zzRiFrom",   "zzRiTo",
                                        "zzShiFrom",  "zzShiTo",  "zzFenFrom", "zzFenTo", "zzMiaoFrom", "zzMiaoTo",
                                        "thShiFrom",  "thShiTo",  "thFenFrom", "thFenTo", "thMiaoFrom", "thMiaoTo"};
    TRegistry reg(HKEY_LOCAL_MACHINE);
    reg.OpenKey(FormatKey(), true);
    for (const char *name : names)
        if (!reg.ValueExists(QLatin1String(name)))
            reg.WriteInteger(QLatin1String(name), 0);
    return std::make_unique<ThdgsOfPos>();
}

// The Avaya IP Office CSV layout, as shipped: start 1, duration 2 (h:m:s), caller 4, direction 5 as the
// information id, called 6, account 8, the second party's device 14 as the trunk.
inline void SetAvaya(ThdgsOfSep &s)
{
    s.FieldSeparator = QStringLiteral(",");
    s.qsDateTimeIndex = 1;
    s.durationIndex = 2;
    s.durationFmtId = 2;
    s.zjIndex = 4;
    s.infoIdIndex = 5;
    s.bjIndex = 6;
    s.zhIndex = 8;
    s.trkIndex = 14;
    s.BContainZH = true;
    for (const auto &[id, kind, billed] :
         std::initializer_list<std::tuple<const char *, int, bool>>{{"O", 0, true}, {"I", 1, false}}) {
        TCallTypeItem t;
        t.strCallTypeId = QLatin1String(id);
        t.callType = kind;
        t.BCount = billed;
        s.CallTypes().Add(t);
    }
}

} // namespace formattest
