// Linux failures shown with the texts operators know from the Winsock table.

#include "common/net/reconnect_backoff.h"
#include "common/net/socket_errors.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace sardon::net;

// error is the errno value, wsa is the Winsock number it should map to, and text is the message
// shown for it.
struct ErrnoText
{
    const char *name;
    int error;
    int wsa;
    const char *text;
};

class ErrnoTexts : public ::testing::TestWithParam<ErrnoText> {};

TEST_P(ErrnoTexts, MapToTheWinsockNumberAndItsText)
{
    EXPECT_EQ(wsaCodeForErrno(GetParam().error), GetParam().wsa);
    // errnoText must give the same text as the table entry for the mapped Winsock number.
    EXPECT_EQ(errnoText(GetParam().error), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrnoTexts,
    ::testing::Values(ErrnoText{"refused", ECONNREFUSED, 10061, "Соединение отвергнуто"},
                      ErrnoText{"reset", ECONNRESET, 10054, "Соединение отвергнуто узлом"},
                      ErrnoText{"timedOut", ETIMEDOUT, 10060, "Тайм-аут соединения"},
                      ErrnoText{"unreachable", ENETUNREACH, 10051, "Сеть недоступна"},
                      ErrnoText{"hostUnreachable", EHOSTUNREACH, 10065, "Не могу маршрутизировать указанный хост"},
                      ErrnoText{"wouldBlock", EAGAIN, 10035, "Ресурс временно не доступен"},
                      ErrnoText{"inUse", EADDRINUSE, 10048, "Адрес уже используется"},
                      ErrnoText{"tooLong", EMSGSIZE, 10040, "Сообщение очень длинно"},
                      ErrnoText{"notSocket", ENOTSOCK, 10038, "Операция выполняется на несокете"},
                      ErrnoText{"aborted", ECONNABORTED, 10053, "Програмное обеспечение вызвало разрыв связи"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(SocketErrors, CodesOutsideTheTableNameThemselvesInHex)
{
    // Unknown codes print as LAN_ERROR and eight uppercase hex digits: 10059 is 0x274B, ENOENT is
    // 2, and -1 shows as the unsigned FFFFFFFF.
    EXPECT_EQ(wsaErrorText(10059), QStringLiteral("LAN_ERROR 0000274B"));
    EXPECT_EQ(errnoText(ENOENT), QStringLiteral("LAN_ERROR 00000002"));
    EXPECT_EQ(wsaErrorText(-1), QStringLiteral("LAN_ERROR FFFFFFFF"));
    // 10101 has its own text even though no errno in the table maps to it.
    EXPECT_EQ(wsaErrorText(10101), QStringLiteral("\"Изящное\" закрытие работает"));
}

TEST(SocketErrors, QtFailuresUseTheSameTexts)
{
    EXPECT_EQ(socketErrorText(QAbstractSocket::ConnectionRefusedError), QStringLiteral("Соединение отвергнуто"));
    // Qt errors map to Winsock numbers, so a Qt timeout gives 10060, the same as ETIMEDOUT.
    EXPECT_EQ(wsaCodeForSocketError(QAbstractSocket::HostNotFoundError), 11001);
    EXPECT_EQ(wsaCodeForSocketError(QAbstractSocket::SocketTimeoutError), 10060);
}

TEST(ReconnectBackoff, QuickAfterLossSlowerWithEachFailureUpToTheCap)
{
    using namespace std::chrono_literals;
    TReconnectBackoff backoff;
    // After a lost connection, the first retry comes after 1 ms.
    EXPECT_EQ(backoff.afterLoss(), 1ms);
    EXPECT_EQ(backoff.afterFailure(), 1ms);
    // After the first failure, delays double from 100 ms: 100, 200, 400.
    EXPECT_EQ(backoff.afterFailure(), 100ms);
    EXPECT_EQ(backoff.afterFailure(), 200ms);
    EXPECT_EQ(backoff.afterFailure(), 400ms);
    for (int i = 0; i < 40; ++i)
        EXPECT_LE(backoff.afterFailure(), 5000ms);
    // After enough failures, the delay stays at the 5000 ms cap.
    EXPECT_EQ(backoff.afterFailure(), 5000ms);
    EXPECT_EQ(backoff.afterLoss(), 1ms);
    // afterLoss starts the sequence over, so the next failure again waits only 1 ms.
    EXPECT_EQ(backoff.afterFailure(), 1ms);
}
