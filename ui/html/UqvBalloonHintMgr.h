#pragma once
// Input errors are shown as a balloon next to the offending control: a window that checks its fields
// calls g_BalloonHintMgr->ShowControlHint(control, "", "请输入…"), focuses the control and abandons the
// action. The one manager is built by InitializeHintUnit (Uqvhintwindow.h) when the QApplication
// starts. It belongs to the main thread; a show called from another thread is queued to it.
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>

// The balloon window: an optional icon and title over a text, in a rounded box whose tail points at a
// screen point. It hides itself after HideAfter milliseconds or when clicked.
class TqvBalloonHint : public QWidget {
    Q_OBJECT
public:
    enum TBalloonHintStyle { bhsStandard, bhsBalloon };

    TqvBalloonHint();
    ~TqvBalloonHint() override;

    QString Title = QStringLiteral("Hint");
    QString Description;
    int Delay = 500; // ms before a hover hint would show (shows at a point show at once)
    TBalloonHintStyle Style = bhsBalloon;
    int HideAfter = 3000; // ms
    QList<QIcon> Images;
    int ImageIndex = -1;

    // Shows the balloon with its tail at the screen point, replacing what it showed before.
    void ShowHint(QPoint point);
    void HideHint();
    // Where the tail points (screen coordinates) and whether the box lies above the point.
    QPoint TipPoint() const { return m_tip; }
    bool Above() const { return m_above; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QSize Layout();

    QTimer m_hideTimer;
    QPoint m_tip;
    bool m_above = false;
    QRect m_box;
    QRect m_iconRect, m_titleRect, m_textRect;
};

class TqvBalloonHintMgr {
public:
    TqvBalloonHintMgr();
    virtual ~TqvBalloonHintMgr();
    TqvBalloonHintMgr(const TqvBalloonHintMgr &) = delete;
    TqvBalloonHintMgr &operator=(const TqvBalloonHintMgr &) = delete;

    // Beeps and shows the balloon with the title (none when empty) and the text at the screen point.
    void ShowHintAt(const QString &title, const QString &text, int x, int y);
    // The same at the middle of the control, or the middle of the work area for no control.
    void ShowControlHint(QWidget *control, const QString &title, const QString &text);
    void SetImages(const QList<QIcon> &images);
    void SetImageIndex(int index);

    TqvBalloonHint &Balloon() { return *m_balloon; }

private:
    std::unique_ptr<TqvBalloonHint> m_balloon;
};

// The program's one manager. Using it (g_BalloonHintMgr->ShowControlHint(...)) builds it first when the
// unit's start-up has not run yet; it needs the QApplication.
class TqvBalloonHintMgrRef {
public:
    TqvBalloonHintMgr *operator->() const { return get(); }
    TqvBalloonHintMgr &operator*() const { return *get(); }
    // True once the manager exists.
    explicit operator bool() const;
    TqvBalloonHintMgr *get() const;
};

extern TqvBalloonHintMgrRef g_BalloonHintMgr;
