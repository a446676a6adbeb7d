/*
 * Maps errno values and Qt socket error kinds to Winsock error numbers, and Winsock numbers to
 * fixed Russian texts, so each failure is reported by number and text in one way. Both mappings
 * pass through the Winsock number: kErrnoCodes translates errno, a switch translates Qt kinds, and
 * kTexts supplies the text. Lookups are linear scans that return the first match. A number without
 * a text falls back to a hex LAN_ERROR form.
 */
#include "common/net/socket_errors.h"

#include <cerrno>

namespace sardon::net {

namespace {

// Pairs one errno value with its Winsock number. Several errno values may share one number; for
// example, EACCES and EPERM both map to 10013.
struct ErrnoCode
{
    int error;
    int wsa;
};

// Winsock numbers are the BSD errno values plus 10000; Linux numbers its
// errno values differently, hence the table.
constexpr ErrnoCode kErrnoCodes[] = {
    {EINTR, 10004},           {EACCES, 10013},          {EPERM, 10013},
    {EFAULT, 10014},          {EINVAL, 10022},          {EMFILE, 10024},
    {ENFILE, 10024},          {EAGAIN, 10035},          {EINPROGRESS, 10036},
    {EALREADY, 10037},        {ENOTSOCK, 10038},        {EBADF, 10038},
    {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},        {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},     {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},      {EPFNOSUPPORT, 10046},    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},      {EADDRNOTAVAIL, 10049},   {ENETDOWN, 10050},
    {ENETUNREACH, 10051},     {ENETRESET, 10052},       {ECONNABORTED, 10053},
    {ECONNRESET, 10054},      {EPIPE, 10054},           {ENOBUFS, 10055},
    {ENOMEM, 10055},          {EISCONN, 10056},         {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},       {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061},
    {EHOSTDOWN, 10064},       {EHOSTUNREACH, 10065},    {EUSERS, 10068},
};

// Pairs a Winsock number with its text. The table also holds numbers that no errno maps to, such
// as 11001, which only the Qt mapping produces.
struct CodeText
{
    int wsa;
    const char *text;
};

constexpr CodeText kTexts[] = {
    {10004, "Прерванный вызов функции"},
    {10013, "Ограничение доступа"},
    {10014, "Плохой адрес"},
    {10022, "Неправильный аргумент"},
    {10024, "Слишком много открытых файлов"},
    {10035, "Ресурс временно не доступен"},
    {10036, "Операция уже выполняется"},
    {10037, "Операция уже выполняется"},
    {10038, "Операция выполняется на несокете"},
    {10039, "Адрес назначения необходим"},
    {10040, "Сообщение очень длинно"},
    {10041, "Плохой тип протокол для данного сокета"},
    {10042, "Плохая опция протокола"},
    {10043, "Протокол не поддерживается"},
    {10044, "Такой тип сокета неподдерживается"},
    {10045, "Операция не поддерживается"},
    {10046, "Семейство протоколов не поддерживается"},
    {10047, "Семейство адресов не поддерживается семейством протоколов"},
    {10048, "Адрес уже используется"},
    {10049, "Не могу присвоить запрошенный адрес"},
    {10050, "Сеть умерла"},
    {10051, "Сеть недоступна"},
    {10052, "Сеть отбросила соединение"},
    {10053, "Програмное обеспечение вызвало разрыв связи"},
    {10054, "Соединение отвергнуто узлом"},
    {10055, "Нет места под буфер"},
    {10056, "Сокет уже подключен"},
    {10057, "Сокет не подключен"},
    {10058, "Не могу ничего послать после закрытия сокета"},
    {10060, "Тайм-аут соединения"},
    {10061, "Соединение отвергнуто"},
    {10064, "Хост умер"},
    {10065, "Не могу маршрутизировать указанный хост"},
    {10067, "Слишком много процессок"},
    {10091, "Сетевая подсистема недоступна"},
    {10092, "Неправильная версия Winsock.dll "},
    {10093, "Процедура WSAStartup не была завершена успешно"},
    {10101, "\"Изящное\" закрытие работает"},
    {11001, "Ресурс временно не доступен"},
    {11002, "Nonauthoritative host not found."},
    {11003, "Невостановимая ошибка"},
    {11004, "Valid name, no data record of requested type."},
};

} // namespace

int wsaCodeForErrno(int error)
{
    // Zero means no error and passes through as 0. It has no text and would show as LAN_ERROR
    // 00000000.
    if (error == 0)
        return 0;
    // Linear scan of the table; the first entry with a matching errno value decides the result.
    for (const ErrnoCode &entry : kErrnoCodes) {
        if (entry.error == error)
            return entry.wsa;
    }
    return error; // below 10000, so it is shown as LAN_ERROR with the errno value
}

int wsaCodeForSocketError(QAbstractSocket::SocketError error)
{
    using E = QAbstractSocket::SocketError;
    // RemoteHostClosedError shares 10054 with ECONNRESET, so both read alike. Kinds not listed
    // fall to -1, which wsaErrorText shows as LAN_ERROR FFFFFFFF.
    switch (error) {
    case E::ConnectionRefusedError: return 10061;
    case E::RemoteHostClosedError: return 10054;
    case E::HostNotFoundError: return 11001;
    case E::SocketAccessError: return 10013;
    case E::SocketResourceError: return 10055;
    case E::SocketTimeoutError: return 10060;
    case E::DatagramTooLargeError: return 10040;
    case E::NetworkError: return 10051;
    case E::AddressInUseError: return 10048;
    case E::SocketAddressNotAvailableError: return 10049;
    case E::UnsupportedSocketOperationError: return 10045;
    case E::UnfinishedSocketOperationError: return 10036;
    case E::TemporaryError: return 10035;
    default: return -1;
    }
}

QString wsaErrorText(int wsaCode)
{
    // Linear scan; the texts are stored as UTF-8 literals and converted on each call.
    for (const CodeText &entry : kTexts) {
        if (entry.wsa == wsaCode)
            return QString::fromUtf8(entry.text);
    }
    // The code is printed as unsigned 32-bit hex, padded to eight upper-case digits: 2 gives
    // LAN_ERROR 00000002 and -1 gives LAN_ERROR FFFFFFFF.
    return QStringLiteral("LAN_ERROR ")
        + QString::number(quint32(wsaCode), 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

} // namespace sardon::net
