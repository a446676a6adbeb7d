/*
 * Adds registration to the public link. After connecting, the client asks the server for a
 * challenge, turns it into a registration number and sends its name and password code. A refusal
 * or an exception drops the link again. Register loops over the server's answers, pausing on a
 * retry request and renaming the client after every answer that is neither success nor a wrong
 * number.
 */
#include "common/link/UR7700Client.h"

#include "common/xml/USimpleXMLParser.h"
#include "common/link/logging.h"
#include "common/link/registration_number.h"

#include <QThread>

namespace sardon::link {

namespace {

constexpr char kDone[] = "Команда выполнена";
constexpr char kRetry[] = "Требуется повторить регистрацию";
constexpr char kWrongNumber[] = "Неверный регистрационный номер";

} // namespace

TR7700Client::TR7700Client(QObject *parent)
    : TR7700PublicClient(parent)
    , m_password(defaultPasswordCode())
    , m_retryPause([](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); })
{
}

void TR7700Client::setRetryPause(std::function<void(int ms)> pause)
{
    m_retryPause = std::move(pause);
}

void TR7700Client::setActive(bool value)
{
    if (value == Active())
        return;
    if (!value) {
        disconnectServer();
        return;
    }
    // A failed connection leaves nothing to undo; with AutoReg off, the link stays up without
    // registering.
    if (!connectServer() || !m_autoReg)
        return;
    bool registered = false;
    try {
        registered = registerWithChallenge();
    } catch (const TR7700Error &e) {
        // A server failing in the middle of the dialogue refuses the
        // registration like any other answer would.
        qCInfo(lcLink).noquote() << "registration broken off:" << e.message();
    }
    if (!registered) {
        qCInfo(lcLink) << "the workstation did not register this client; disconnected";
        disconnectServer();
    }
}

bool TR7700Client::registerWithChallenge()
{
    TSimpleXMLParser answer;
    // The challenge counts only when the answer parses and its description attribute reports the
    // command done; its inner XML becomes the registration number.
    if (!answer.Parse(Request("<Команда><Название>Получить магическое число</Название><Данные/></Команда>"))
        || answer.Attribute("описание") != kDone)
        return false;
    return Register(m_template, m_password, registrationNumber(answer.InnerXML(false)));
}

std::string TR7700Client::registrationCommand(const QString &clientName, const QString &passwordCode,
                                              const std::string &registrationNumber)
{
    return "<Команда><Название>Регистрация клиента</Название><Данные><Клиент имя=\""
        + EscapeXML(clientName.toStdString()) + "\"><Пароль код=\"" + EscapeXML(passwordCode.toStdString())
        + "\"><Регистрация номер=\"" + EscapeXML(registrationNumber)
        + "\"/></Пароль></Клиент></Данные></Команда>";
}

bool TR7700Client::Register(const QString &clientName, const QString &passwordCode,
                            const std::string &registrationNumber)
{
    QString name = clientName;
    TSimpleXMLParser answer;
    for (int attempt = 0; attempt < kRegisterAttempts; ++attempt) {
        if (!answer.Parse(Request(registrationCommand(name, passwordCode, registrationNumber))))
            return false;
        const std::string description = answer.Attribute("описание");
        if (description == kRetry) {
            m_retryPause(kRetryPauseMs);
        } else if (description == kDone) {
            setClientName(name);
            return true;
        } else if (description == kWrongNumber) {
            return false;
        }
        // Each unsuccessful attempt appends its index to the growing name: PLUGIN, PLUGIN_0,
        // PLUGIN_0_1, and so on, for retry answers too.
        name += QLatin1Char('_') + QString::number(attempt);
    }
    return false;
}

} // namespace sardon::link
