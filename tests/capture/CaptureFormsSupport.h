#pragma once
// Helpers of the capture window tests: answering a modal window when it shows, pictures of the windows.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace captureforms {

// Runs `action` on the next modal window that shows (polled every 10 ms for at most 10 s) while the object
// lives; the answer is dropped when the object goes first.
class OnModal {
public:
    explicit OnModal(std::function<void(QWidget *)> action) : m_timer(std::make_unique<QTimer>())
    {
        QTimer *timer = m_timer.get();
        QObject::connect(timer, &QTimer::timeout, [this, timer, action] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal || ++m_tries > 1000) {
                timer->stop();
                if (modal)
                    action(modal);
            }
        });
        timer->start(10);
    }
    OnModal(const OnModal &) = delete;
    OnModal &operator=(const OnModal &) = delete;

private:
    std::unique_ptr<QTimer> m_timer;
    int m_tries = 0;
};

// The window's picture as PNG in $VEXO_UI_SNAPSHOT_DIR when that is set (for looking at the windows).
inline void Grab(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VEXO_UI_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    if (window)
        window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

template <class T> T *Child(QWidget *parent, const char *name)
{
    return parent ? parent->findChild<T *>(QLatin1String(name)) : nullptr;
}

inline void SetText(QWidget *parent, const char *name, const QString &text)
{
    if (auto *edit = Child<QLineEdit>(parent, name)) {
        edit->setText(text);
        return;
    }
    if (auto *combo = Child<QComboBox>(parent, name))
        combo->setCurrentText(text);
}

inline void Click(QWidget *parent, const char *name)
{
    if (auto *b = Child<QPushButton>(parent, name))
        b->click();
}

} // namespace captureforms
