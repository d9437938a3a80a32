/*
 * Supplies hint pictures and texts by number through one program-wide source, with a base class
 * that answers everything with empty values. ProgramResources hands out the source that was set or
 * creates the built-in one, which reads PNG files from the Qt resources and asks the registered
 * lookup for strings.
 */
#include "ui/html/UqvHtmlResources.h"

#include <QFile>
#include <mutex>

QImage TqvHtmlResources::Bitmap(int) const
{
    return {};
}
QImage TqvHtmlResources::Icon(int, QSize) const
{
    return {};
}
QString TqvHtmlResources::String(int) const
{
    return {};
}

namespace {
std::mutex g_lock;
std::shared_ptr<const TqvHtmlResources> g_program;
qvhtml::StringLookup g_strings;

QImage LoadBuiltIn(const QString &folder, int id)
{
    if (id <= 0)
        return {};
    const QString path = QStringLiteral(":/html/%1/%2.png").arg(folder).arg(id);
    if (!QFile::exists(path))
        return {};
    return QImage(path);
}
} // namespace

QImage TqvProgramHtmlResources::Bitmap(int id) const
{
    return LoadBuiltIn(QStringLiteral("bitmap"), id);
}

QImage TqvProgramHtmlResources::Icon(int id, QSize size) const
{
    const QImage icon = LoadBuiltIn(QStringLiteral("icon"), id);
    // An invalid size means the icon's own size.
    if (icon.isNull() || !size.isValid() || icon.size() == size)
        return icon;
    return icon.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString TqvProgramHtmlResources::String(int id) const
{
    qvhtml::StringLookup lookup;
    {
        // Only the copy is made under the lock. The lookup runs after its release, so it may call
        // back into these functions without a deadlock.
        std::lock_guard<std::mutex> guard(g_lock);
        lookup = g_strings;
    }
    return lookup ? lookup(id) : QString();
}

namespace qvhtml {

void SetProgramResources(std::shared_ptr<const TqvHtmlResources> source)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_program = std::move(source);
}

std::shared_ptr<const TqvHtmlResources> ProgramResources()
{
    std::lock_guard<std::mutex> guard(g_lock);
    // Created on first use, and again after a null source was set. Callers share ownership, so a
    // source they hold outlives its replacement.
    if (!g_program)
        g_program = std::make_shared<TqvProgramHtmlResources>();
    return g_program;
}

void SetProgramStrings(StringLookup lookup)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_strings = lookup;
}

} // namespace qvhtml
