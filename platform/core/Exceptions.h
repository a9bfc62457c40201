#pragma once
// The exception types that reach the application's standard exception box.
#include <QString>
#include <stdexcept>

namespace platform {

// Base of every error the programs raise on purpose; its message is what the user sees.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A file could not be read, written, created, renamed or removed. The message names the path.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
