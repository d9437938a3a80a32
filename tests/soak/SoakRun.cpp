/*
 * Carries the settings of a soak run from the environment to the processes that play its desks and
 * its call stream, and keeps their logs. The settings travel as one JSON run file, which a process
 * started in a soak role loads before it builds its workstation. That process then reports ready
 * on standard output, blocks until standard input gives it the end time, and works until then.
 * Logs are files of one JSON object per line in the run's folder, one for each desk and one for
 * the calls.
 */
#include "tests/soak/SoakRun.h"

#include "platform/Exception.h"
#include "tests/soak/SoakCallStream.h"
#include "tests/soak/SoakDesk.h"
#include "tests/soak/SoakWorkstation.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Zero, a negative number or text that is no number counts as unset: with VEXO_SOAK_DESKS=0 the
// default number of desks stays.
int EnvInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Tells the test that this process is set up and waits for its go: "go <end>".
qint64 ReadyAndWaitForGo()
{
    std::printf("ready\n");
    // Standard output into a pipe is buffered in blocks, so without the flush the line could stay
    // here while both sides wait for each other.
    std::fflush(stdout);
    std::string line;
    // Closed input or any other line gives 0, an end time long past.
    if (!std::getline(std::cin, line) || line.rfind("go ", 0) != 0)
        return 0;
    return std::stoll(line.substr(3));
}

} // namespace

TSoakSettings TSoakSettings::FromEnvironment()
{
    TSoakSettings s;
    s.seconds = EnvInt("VEXO_SOAK_SECONDS", s.seconds);
    s.desks = EnvInt("VEXO_SOAK_DESKS", s.desks);
    s.rooms = EnvInt("VEXO_SOAK_ROOMS", s.rooms);
    s.callsPerSecond = EnvInt("VEXO_SOAK_CALLS", s.callsPerSecond);
    // Zero is a valid value for this setting and the next, which EnvInt would replace by the
    // default.
    s.thinkMs = qEnvironmentVariableIsSet("VEXO_SOAK_THINK_MS") ? qEnvironmentVariableIntValue("VEXO_SOAK_THINK_MS")
                                                                : s.thinkMs;
    s.staySeconds = qEnvironmentVariableIsSet("VEXO_SOAK_STAY_SECONDS")
                        ? qEnvironmentVariableIntValue("VEXO_SOAK_STAY_SECONDS")
                        : s.staySeconds;
    s.seed = qgetenv("VEXO_SOAK_SEED").toULongLong();
    // An unset, unreadable or zero seed is drawn from the clock.
    if (s.seed == 0)
        s.seed = static_cast<quint64>(QDateTime::currentMSecsSinceEpoch()) % 1000000007ULL;
    return s;
}

quint64 TSoakSettings::SeedOf(int process) const
{
    // Gives each process its own random sequence, repeatable from the run's seed: with seed 5,
    // process 0 gets 5000016 and process 1 gets 5000017, while seed 6 starts at 6000019.
    return seed * 1000003ULL + static_cast<quint64>(process + 1);
}

void TSoakRun::Save(const QString &file) const
{
    QJsonObject o;
    o[QStringLiteral("seconds")] = settings.seconds;
    o[QStringLiteral("desks")] = settings.desks;
    o[QStringLiteral("callsPerSecond")] = settings.callsPerSecond;
    o[QStringLiteral("thinkMs")] = settings.thinkMs;
    o[QStringLiteral("staySeconds")] = settings.staySeconds;
    // Kept as text because a JSON number held as a double is exact only up to 2^53, and the seed
    // uses 64 bits.
    o[QStringLiteral("seed")] = QString::number(settings.seed);
    o[QStringLiteral("master")] = masterDatabase;
    o[QStringLiteral("account")] = accountDatabase;
    o[QStringLiteral("rooms")] = QJsonArray::fromStringList(rooms);
    o[QStringLiteral("folder")] = folder;
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write the run file %1").arg(file));
    f.write(QJsonDocument(o).toJson());
}

TSoakRun TSoakRun::Load(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read the run file %1").arg(file));
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    TSoakRun run;
    run.settings.seconds = o.value(QStringLiteral("seconds")).toInt();
    run.settings.desks = o.value(QStringLiteral("desks")).toInt();
    run.settings.callsPerSecond = o.value(QStringLiteral("callsPerSecond")).toInt();
    run.settings.thinkMs = o.value(QStringLiteral("thinkMs")).toInt();
    run.settings.staySeconds = o.value(QStringLiteral("staySeconds")).toInt();
    run.settings.seed = o.value(QStringLiteral("seed")).toString().toULongLong();
    run.masterDatabase = o.value(QStringLiteral("master")).toString();
    run.accountDatabase = o.value(QStringLiteral("account")).toString();
    for (const QJsonValue &room : o.value(QStringLiteral("rooms")).toArray())
        run.rooms << room.toString();
    // The run file holds no separate room count; it follows from the list.
    run.settings.rooms = static_cast<int>(run.rooms.size());
    run.folder = o.value(QStringLiteral("folder")).toString();
    return run;
}

QString TSoakRun::DeskLog(int desk) const
{
    return QDir(folder).filePath(QStringLiteral("desk-%1.jsonl").arg(desk));
}

QString TSoakRun::CallLog() const
{
    return QDir(folder).filePath(QStringLiteral("calls.jsonl"));
}

TSoakLog::TSoakLog(const QString &file) : m_file(file)
{
    // Unbuffered, so entries already written survive when the process is killed.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw Exception(QStringLiteral("cannot write the log %1").arg(file));
}

void TSoakLog::Write(const QJsonObject &entry)
{
    // The compact form escapes line breaks inside strings, so an entry stays on one line, as
    // ReadSoakLog needs.
    m_file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

std::vector<QJsonObject> ReadSoakLog(const QString &file)
{
    std::vector<QJsonObject> entries;
    QFile f(file);
    // A log that cannot be opened reads as one without entries.
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.isEmpty())
            entries.push_back(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

qint64 SoakNowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

bool IsSoakRole(int argc, char **argv)
{
    // RunSoakRole reads its arguments unchecked and relies on these counts: a desk needs its index
    // and the run file, the call stream only the run file.
    return (argc >= 4 && qstrcmp(argv[1], "--soak-desk") == 0) || (argc >= 3 && qstrcmp(argv[1], "--soak-calls") == 0);
}

int RunSoakRole(int argc, char **argv)
{
    const QString role = QString::fromLocal8Bit(argv[1]);
    const bool desk = role == QLatin1String("--soak-desk");
    try {
        const TSoakRun run = TSoakRun::Load(QString::fromLocal8Bit(argv[desk ? 3 : 2]));
        TSoakWorkstation workstation(run);
        if (desk) {
            const int index = QString::fromLocal8Bit(argv[2]).toInt();
            TSoakDesk soakDesk(run, index, workstation.Prompt());
            // The argument is evaluated once workstation and desk exist, so "ready" is not sent
            // before the setup is done.
            soakDesk.Run(ReadyAndWaitForGo());
        } else {
            TSoakCallStream stream(run);
            stream.Run(ReadyAndWaitForGo());
        }
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "soak %s: %s\n", qPrintable(role), e.what());
        return 2;
    }
}
