#pragma once
// The check of an amount typed by a clerk (consumption prices, unit costs, deposits): it must be a number,
// with no more decimals than the hotel's money accuracy, and not absurd (above 10,000,000 either way).
// The accepted value is rounded through the model's one rounding function.
#include <QString>

enum class TqvMoneyInputError { None, Empty, NotNumber, TooManyDecimals, TooLarge };

struct TqvMoneyInput {
    TqvMoneyInputError Error = TqvMoneyInputError::None;
    double Value = 0.0;
    bool Ok() const { return Error == TqvMoneyInputError::None; }
};

// The largest amount a clerk may enter.
inline constexpr double MaxMoneyInput = 10000000.0;

// Decimals allowed by the money accuracy of the check-out policy (fen 2, jiao 1, yuan 0).
int MoneyInputDecimals();
// Reads the text (blanks around it ignored; a sign, digits and one decimal point).
TqvMoneyInput ParseMoneyInput(const QString &text, int decimals, double limit = MaxMoneyInput);
// The same with the accuracy of the check-out policy.
TqvMoneyInput ParseMoneyInput(const QString &text);
// The message of a refusal; `emptyMessage` for an empty text (the window's own request).
QString MoneyInputMessage(TqvMoneyInputError error, const QString &emptyMessage, int decimals);
// An amount as the hotel keeps it: rounded by the policy's accuracy.
double RoundMoneyInput(double value);
