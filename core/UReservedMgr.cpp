/*
 * Keeps a list of reserved names, compared without case; the base class only tells whether a name
 * is in it, while TXfReservedMgr fills the list when constructed and raises on a match.
 */
#include "core/UReservedMgr.h"

#include "platform/Exception.h"

void TReservedMgr::Add(const QString &name)
{
    if (name.trimmed().isEmpty())
        return;
    if (!m_names.contains(name, Qt::CaseInsensitive))
        m_names << name;
}

bool TReservedMgr::CheckName(const QString &name)
{
    return m_names.contains(name, Qt::CaseInsensitive);
}

TXfReservedMgr::TXfReservedMgr()
{
    for (const char16_t *name : {u"住宿费", u"电话费", u"换房费", u"押金", u"其它消费", u"登记消费"})
        Add(QString::fromUtf16(name));
}

// Never returns true: a reserved name raises, and any other gives false.
bool TXfReservedMgr::CheckName(const QString &name)
{
    if (TReservedMgr::CheckName(name))
        throw Exception(QStringLiteral("\"") + name + QStringLiteral("\"") +
                        QStringLiteral("  由系统保留使用，如果确有与此相关的消费或商品") +
                        QStringLiteral("，请在名称上稍加区分。"));
    return false;
}
