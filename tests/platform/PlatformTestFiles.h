#pragma once
// Whole-file reads and writes for the tests of platform.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace platformtest {

// The file's bytes; empty when it cannot be read.
inline QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's bytes; a file that cannot be opened fails the test.
inline void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace platformtest
