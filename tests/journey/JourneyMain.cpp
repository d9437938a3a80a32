// The journeys' main(): the program's own application object and wiring, as main() builds them, around
// GoogleTest. It runs only on an X display with a window manager (run-under-xvfb.sh gives it both).
#include "app/UqvSubsystems.h"
#include "app/UqvVexoApplication.h"
#include "core/UqvPasswordHash.h"
#include "tests/support/VexoTestSupport.h"

#include <QByteArray>
#include <QThread>
#include <cstdio>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

constexpr int kSkipped = 77;

// Whether a window manager runs on the display: it names its check window on the root window.
bool WindowManagerRuns()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       count == 1;
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qgetenv("QT_QPA_PLATFORM") != "xcb" || qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "journey: needs an X display with a window manager; run it through "
                             "tests/journey/run-under-xvfb.sh (ctest -L journey does)\n");
        return vexotest::IsCi() ? 1 : kSkipped;
    }
    bool windowManager = false;
    for (int i = 0; i < 200 && !(windowManager = WindowManagerRuns()); ++i)
        QThread::msleep(50);
    if (!windowManager) {
        std::fprintf(stderr, "journey: no window manager came up on %s\n", qgetenv("DISPLAY").constData());
        return 1;
    }
    qvpassword::SetIterations(1000);
    TqvVexoApplication app(argc, argv);
    WireApplicationServices();
    InstallSubsystemLinks();
    const int result = RUN_ALL_TESTS();
    vexotest::schemacache::Clear();
    return result;
}
