#pragma once
// Characters that would make charge names and notes ambiguous where the system splits or formats them.
#include <QString>
#include <QStringList>

// A list of one-character texts, in the order registered.
class TForbidSymbol {
public:
    TForbidSymbol() = default;
    virtual ~TForbidSymbol() = default;
    // Registers the character once.
    virtual void Add(QChar symbol);
    // Checks a text against the registered characters.
    virtual bool CheckText(const QString &text) = 0;

protected:
    QStringList m_symbols;
};

// The nine forbidden characters, in this order: ' : + - * / , . ;
class TKfForbidSymbol : public TForbidSymbol {
public:
    TKfForbidSymbol();
    // Raises Exception "为避免系统歧义，禁止在消费名称或补帐说明中使用  <c>  符号。" with the first
    // registered character (in registration order) that occurs in the text; otherwise false.
    bool CheckText(const QString &text) override;
};
