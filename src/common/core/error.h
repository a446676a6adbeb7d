#pragma once
// The one error form of the suite: an operation that fails throws
// sardon::Error (or a subclass that names the failure kind). Its message is
// the operation's name, ": " and a text, e.g. "CreateOrOpenAcpFile: Не наш
// файл"; that is the text users see in message boxes and status lines, so
// operation names and texts stay exactly as the programs word them.
//
// Errors are caught where the operation was started on behalf of a user or a
// peer (a session slot, a window handler, a tool's main) and turned into what
// that place shows: a box, a status text, a refused answer. Nothing lets an
// Error escape into Qt's event loop.

#include <QString>

#include <stdexcept>

namespace sardon {

class Error : public std::runtime_error
{
public:
    Error(const QString &operation, const QString &text);

    QString operation() const { return m_operation; }
    QString text() const { return m_text; }
    // "operation: text" (just the text when there is no operation name).
    QString message() const;

private:
    QString m_operation;
    QString m_text;
};

} // namespace sardon
