#pragma once
// The program's exception class: every failure carries one message text.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    ~Exception() override = default;

    const QString &Message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }
    // What the failure is about, where a window can show it: the object name of one of its controls, or the
    // name of a field of a data set's current row (a grid shows it at that cell). Empty: nothing in particular.
    virtual QString Subject() const { return QString(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Declares a named exception class deriving from Exception (or another class of its kind).
#define VEXO_DECLARE_EXCEPTION(Name, Base)                                                                             \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        explicit Name(QString message) : Base(std::move(message)) {}                                                   \
    }
