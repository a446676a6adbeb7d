#pragma once
// Socket failures as operators have always read them: the Winsock error
// number of the failure and its Russian text. Linux reports errno values (and
// Qt its own socket error kinds); both are mapped to the Winsock number that
// means the same thing, so the texts stay the ones of the table.

#include <QAbstractSocket>
#include <QString>

namespace sardon::net {

// The Winsock number for an errno value; 0 for 0, and the errno value itself
// (below every table entry) for values without a Winsock twin.
int wsaCodeForErrno(int error);

// The Winsock number for a failure Qt reports; -1 for kinds without a twin.
int wsaCodeForSocketError(QAbstractSocket::SocketError error);

// The text of a Winsock number; "LAN_ERROR " and eight hex digits for numbers
// outside the table.
QString wsaErrorText(int wsaCode);

// Shorthands.
inline QString errnoText(int error) { return wsaErrorText(wsaCodeForErrno(error)); }
inline QString socketErrorText(QAbstractSocket::SocketError error)
{
    return wsaErrorText(wsaCodeForSocketError(error));
}

} // namespace sardon::net
