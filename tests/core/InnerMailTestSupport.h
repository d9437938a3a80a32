#pragma once
// What the internal-mail tests share: operators to write to, a stand-in for the main window that keeps
// the mail thread's notices, and a wait that serves the main thread's events.
#include "core/ULoginUser.h"
#include "core/Uqvinnermailthread.h"
#include "core/Uqvsqlfunc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <vector>

namespace innermailtest {

// Serves the main thread's events until the condition holds or the time is up.
inline bool MailWaitFor(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// Stands in for the main window: records the WM_QV_NEWMAIL events it receives.
class MailTarget : public QObject {
public:
    struct Notice {
        int found;
        QString text;
    };
    bool event(QEvent *e) override
    {
        if (static_cast<int>(e->type()) == WM_QV_NEWMAIL) {
            auto *m = static_cast<TqvMessageEvent *>(e);
            notices.push_back({m->WParam.toInt(), m->LParam.toString()});
            return true;
        }
        return QObject::event(e);
    }
    std::vector<Notice> notices;
    // True when a notice of found mail carries the text (the thread may have told more since).
    bool Told(const QString &text) const
    {
        for (const Notice &x : notices)
            if (x.found > 0 && x.text.contains(text))
                return true;
        return false;
    }
    int Found() const
    {
        int n = 0;
        for (const Notice &x : notices)
            n += x.found;
        return n;
    }
};

// An operator of the department who logs in with the password.
inline void AddMailOperator(const QString &name, const QString &dept, const QString &password)
{
    TqvSqlParams p;
    p.Add("strName", name).Add("Dept", dept).Add("strPassword", QString()).Add("UserGroup", QStringLiteral("前台"));
    p.Add("isAdmin", false, ftBoolean).Add("bEncoded", true, ftBoolean).Add("OperatorId", QString());
    g_SqlFunc->ExecSql("insert into Users (strName, Dept, strPassword, UserGroup, isAdmin, bEncoded, OperatorId) "
                       "values (:strName, :Dept, :strPassword, :UserGroup, :isAdmin, :bEncoded, :OperatorId)",
                       p);
    ChangePassword(name, password);
}

} // namespace innermailtest
