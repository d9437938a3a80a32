#pragma once
// The condition of a data set's Filter text: comparisons of fields with literals (= <> != < > <= >=,
// LIKE with * % ? _ wildcards, IS [NOT] NULL) joined by AND, OR, NOT and parentheses. Literals: 'text'
// (a doubled quote inside), numbers, #yyyy-mm-dd hh:nn:ss#, NULL, TRUE, FALSE. Field names may be
// written [in brackets]. Texts compare ignoring case, as the databases' text columns do.
#include "platform/db/UDbCommon.h"

#include <memory>
#include <vector>

class TFilterExpr {
public:
    // Resolves a field name to its current value and kind; returns false for an unknown name.
    using Resolver = std::function<bool(const QString &name, QVariant &value, TFieldType &type)>;

    // Raises EDatabaseError for a malformed condition; an empty text gives a condition that is always true.
    static std::shared_ptr<TFilterExpr> Parse(const QString &text);
    // Raises EDatabaseError for an unknown field.
    bool Evaluate(const Resolver &resolve) const;

    struct Node;
    ~TFilterExpr();

private:
    TFilterExpr() = default;
    std::unique_ptr<Node> m_root;
};
