#pragma once
// A private SANE configuration for the scanning tests: SANE_CONFIG_DIR points at a temporary folder whose
// dll.conf lists only the backend "test" and whose test.conf makes it scan a 157 x 196 colour pattern
// (80 x 100 mm at 50 dpi); a read status code makes the device fail during the scan. SANE keeps the
// configuration folder it found first for the whole process, so the folder is one per test program and
// each scope rewrites the files in it.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scantest {

class SaneTestBackend {
public:
    explicit SaneTestBackend(const QByteArray &readStatus = {})
    {
        Write(QStringLiteral("dll.conf"), "test\n");
        QByteArray conf = "number_of_devices 1\nmode Color\ndepth 8\nresolution 50.0\ntest-picture \"Color pattern\"\n"
                          "geometry_min 0.0\ngeometry_max 200.0\ngeometry_quant 1.0\n"
                          "tl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n";
        if (!readStatus.isEmpty())
            conf += "read-status-code \"" + readStatus + "\"\n";
        Write(QStringLiteral("test.conf"), conf);
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(Dir().path()));
    }

private:
    static QTemporaryDir &Dir()
    {
        static QTemporaryDir dir;
        return dir;
    }
    void Write(const QString &name, const QByteArray &text)
    {
        QFile f(Dir().filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
};

} // namespace scantest
