/*
 * Turns a call to an empty link slot into a critical log message followed by an exception.
 */
#include "core/UqvLink.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcLinks, "vexo.links")
} // namespace

void LinkNotFilled(const QString &name)
{
    qCCritical(lcLinks).noquote() << name << "was called but no subsystem has filled it";
    throw EqvLinkNotFilled(QStringLiteral("程序内部错误：%1 没有安装。").arg(name));
}
