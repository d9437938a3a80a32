#pragma once
// A private SANE configuration for the scanning tests: SANE_CONFIG_DIR points at a temporary folder whose
// dll.conf lists only the backend "test" and whose test.conf makes it scan a 157 x 196 colour pattern
// (80 x 100 mm at 50 dpi); a read status code makes the device fail during the scan. SANE keeps the
// configuration folder it found first for the whole process, so the folder is one per test program and
// each scope rewrites the files in it.
//
// The backend's reader thread is cancelled when a scan ends early (or just as the last bytes were read), and
// its read buffer is then never freed. SANE unloads the backend at sane_exit, so at the leak check the stack
// of that buffer would belong to no module and no suppression could name it: the tests keep a handle of
// their own on the backend library, which stays mapped until the program ends, and tests/support/lsan.supp
// leaves out leaks from libsane-test only.
#include <QFile>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <string>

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
        KeepBackendLoaded();
    }

private:
    // The backend lies in the folder "sane" beside the SANE library itself, where SANE looks for it. A plain
    // handle (no RTLD_NODELETE) that is never closed: SANE's own load and unload keep counting on it.
    static void KeepBackendLoaded()
    {
        static void *const handle = [] {
            Dl_info info{};
            if (!dladdr(reinterpret_cast<void *>(&sane_init), &info) || !info.dli_fname)
                return static_cast<void *>(nullptr);
            std::string dir = info.dli_fname;
            dir.erase(dir.find_last_of('/') + 1);
            return dlopen((dir + "sane/libsane-test.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
        }();
        ASSERT_NE(handle, nullptr) << "SANE's test backend was not found: " << dlerror();
    }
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
