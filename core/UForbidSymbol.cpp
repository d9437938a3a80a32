/*
 * Collects forbidden characters as one-character strings and rejects a text by raising on the
 * first of them found in it, so CheckText reports a hit through the exception and not through its
 * result.
 */
#include "core/UForbidSymbol.h"

#include "platform/Exception.h"

void TForbidSymbol::Add(QChar symbol)
{
    const QString text(symbol);
    if (!m_symbols.contains(text))
        m_symbols << text;
}

TKfForbidSymbol::TKfForbidSymbol()
{
    for (const char symbol : {'\'', ':', '+', '-', '*', '/', ',', '.', ';'})
        Add(QLatin1Char(symbol));
}

bool TKfForbidSymbol::CheckText(const QString &text)
{
    for (const QString &symbol : m_symbols)
        if (text.contains(symbol))
            throw Exception(QStringLiteral("为避免系统歧义，禁止在消费名称或补帐说明中使用  %1  符号。").arg(symbol));
    return false;
}
