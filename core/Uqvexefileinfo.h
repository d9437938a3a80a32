#pragma once
// Version numbers and file times of an executable.
//
// Linux executables carry no version resource: the version numbers are the program's own build
// version when the file is this program's executable, and 0 for any other file. The creation time is
// the file's birth time where the file system keeps one, else its last write time.
#include <QDateTime>
#include <QString>
#include <cstdint>

class TqvExeFileInfo {
public:
    TqvExeFileInfo() = default;
    virtual ~TqvExeFileInfo() = default;

    // Nothing when the path is empty, equal to the held name, or names no existing file;
    // else takes the file's version numbers and times.
    void Load(const QString &path);

    const QString &FileName() const { return m_fileName; }
    std::uint16_t Major() const { return m_major; }
    std::uint16_t Minor() const { return m_minor; }
    std::uint16_t Release() const { return m_release; }
    std::uint16_t Build() const { return m_build; }
    const QDateTime &CreationTime() const { return m_creationTime; }
    const QDateTime &LastAccessTime() const { return m_lastAccessTime; }
    const QDateTime &LastWriteTime() const { return m_lastWriteTime; }
    // The creation time as "%d-%02d-%02d %02d:%02d:%02d" (also kept as the last date text).
    QString DateText();

    // The program's own build version "major.minor.release.build".
    static void ProgramVersion(std::uint16_t &major, std::uint16_t &minor, std::uint16_t &release,
                               std::uint16_t &build);

private:
    QString m_fileName;
    std::uint16_t m_major = 0, m_minor = 0, m_release = 0, m_build = 0;
    QDateTime m_creationTime, m_lastAccessTime, m_lastWriteTime;
    QString m_dateText;
};

// Full path of the executable.
QString GetExeFileName();
