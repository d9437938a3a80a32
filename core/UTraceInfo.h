#pragma once
// The operation log: one UTF-16 (little-endian, with byte-order mark) text file per executable in the
// per-user data folder, named after the executable with ".log" ("vexo.log"). Every window, data module
// and report carries a TTraceInfo (CreateTraceInfo): it writes an "entered" line when its owner is
// built and a "left" line when its owner is destroyed, each with the time and the operator, and then
// keeps the file below 1 MiB by cutting it to its newer half.
//
// Lines are appended under an exclusive file lock, so threads and processes may write at once;
// readers take no lock and never block a writer.
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TTraceInfo : public QObject {
public:
    static constexpr qint64 kLogLimit = 1048576;

    // Sets the log path, builds the entry line and appends it. The owner destroys the object.
    explicit TTraceInfo(QObject *owner);
    // Appends the exit line, then trims the log to kLogLimit.
    ~TTraceInfo() override;

    void InitLogPath();
    // The complete entry line without its line break; builds and keeps the object column.
    QString MakeEnterLine();
    // The exit line; reuses the object column of the entry line.
    QString MakeLeaveLine();
    // A line of what the operator did in the owner: time, operator and object columns as in the entry line,
    // then the action; the operator is the one logged in now. Appended to the log.
    void AppendActionLine(const QString &action);
    // Appends the line and CR LF; a log that cannot be opened loses the line silently.
    void AppendLine(const QString &line) const;
    // Replaces the list's content with the lines of the log as read: each with its CR LF, the first one
    // with the byte-order mark; text after the last line feed is left out.
    void LoadLog(QStringList &lines) const;
    // Cuts the log to the part after the first line feed at or after its middle when it holds `limit`
    // bytes or more; never raises, and any failure leaves the log unchanged.
    void TrimLog(qint64 limit) const;

    const QString &LogPath() const { return m_logPath; }
    const QString &OperatorText() const { return m_operator; }
    const QString &ObjectText() const { return m_object; }

private:
    QString MakeOperatorColumn();

    QString m_operator;
    QString m_object;
    QString m_logPath;
};

// Appends a line of something the program noticed by itself, outside any window (the exchange's clock runs
// ahead): the time and operator columns as in the other lines, the object column "系统，" (padded as the
// application's own) with what noticed it and "。", then the text, its line breaks as blanks (a notice is one
// line of the log); then keeps the log below kLogLimit as a writer does when its owner goes. Never raises: a
// log that cannot be opened loses it.
void AppendTraceNotice(const QString &object, const QString &text);

// Where the operator column of the log comes from: the logged-in operator's name while the connection
// data module exists and someone is logged in, else empty. The login module installs its function
// here; with none installed every line shows twenty "-".
using TTraceOperatorFunc = std::function<QString()>;
void SetTraceOperatorProvider(TTraceOperatorFunc provider);

// Where the application's own line takes its title from: the application object installs its product
// title here when it is built; with none installed, or an empty title, the line shows the application's
// display name.
using TTraceTitleFunc = std::function<QString()>;
void SetTraceTitleProvider(TTraceTitleFunc provider);
