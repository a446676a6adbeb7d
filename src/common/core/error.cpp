/*
 * Joins the operation and the text with ": ", or uses the text alone when the operation is empty;
 * what() and message() share this join.
 */
#include "common/core/error.h"

namespace sardon {

namespace {

QString joined(const QString &operation, const QString &text)
{
    return operation.isEmpty() ? text : operation + QStringLiteral(": ") + text;
}

} // namespace

Error::Error(const QString &operation, const QString &text)
    : std::runtime_error(joined(operation, text).toStdString())
    , m_operation(operation)
    , m_text(text)
{
}

QString Error::message() const
{
    return joined(m_operation, m_text);
}

} // namespace sardon
