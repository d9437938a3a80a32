#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

static bool HasDisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return true;
    return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

int main(int argc, char *argv[])
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "vexo: no display found (DISPLAY is not set). Start it on a desktop, "
                             "or under a virtual display: xvfb-run ./run.sh\n");
        return EXIT_FAILURE;
    }
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("vexo"));
    window.setCentralWidget(new QLabel(QStringLiteral("vexo")));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
