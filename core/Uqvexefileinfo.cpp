/*
 * Collects a file's version numbers and times, and finds the path of the running executable. Load
 * fills the held values from the file system, asking GetExeFileName whether the file is the
 * program itself; DateText then formats the stored creation time without touching the file again.
 */
#include "core/Uqvexefileinfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#ifndef VEXO_VERSION
#define VEXO_VERSION "0.0.0"
#endif

void TqvExeFileInfo::ProgramVersion(std::uint16_t &major, std::uint16_t &minor, std::uint16_t &release,
                                    std::uint16_t &build)
{
    // Missing or non-numeric parts count as 0: "3.7" gives 3, 7, 0, 0. Parts after the fourth are
    // ignored.
    const QStringList parts = QString::fromLatin1(VEXO_VERSION).split(QLatin1Char('.'));
    std::uint16_t numbers[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        numbers[i] = static_cast<std::uint16_t>(parts[i].toUInt());
    major = numbers[0];
    minor = numbers[1];
    release = numbers[2];
    build = numbers[3];
}

void TqvExeFileInfo::Load(const QString &path)
{
    // File names are case-sensitive here: only the very same name is not read again.
    if (path.isEmpty() || path == m_fileName)
        return;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return;
    m_fileName = path.left(260);
    m_major = m_minor = m_release = m_build = 0;
    // Canonical paths resolve symbolic links, so a link to the program still gets its version.
    const QString self = QFileInfo(GetExeFileName()).canonicalFilePath();
    if (!self.isEmpty() && info.canonicalFilePath() == self)
        ProgramVersion(m_major, m_minor, m_release, m_build);
    m_lastWriteTime = info.lastModified();
    m_lastAccessTime = info.lastRead();
    m_creationTime = info.birthTime().isValid() ? info.birthTime() : m_lastWriteTime;
}

QString TqvExeFileInfo::DateText()
{
    const QDate d = m_creationTime.date();
    const QTime t = m_creationTime.time();
    // An invalid date and time print as "0-00-00 00:00:00".
    m_dateText = QString::asprintf("%d-%02d-%02d %02d:%02d:%02d", d.isValid() ? d.year() : 0,
                                   d.isValid() ? d.month() : 0, d.isValid() ? d.day() : 0, t.isValid() ? t.hour() : 0,
                                   t.isValid() ? t.minute() : 0, t.isValid() ? t.second() : 0);
    return m_dateText;
}

QString GetExeFileName()
{
    // applicationFilePath needs the application object; before it exists, the /proc link answers.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}
