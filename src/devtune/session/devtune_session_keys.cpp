// TDevtuneSession: device keys, the three device commands and the change
// journal.

#include "devtune/session/devtune_session.h"

#include "common/link/UR7700Client.h"
#include "devtune/core/config_commands.h"
#include "devtune/core/device_commands.h"
#include "devtune/core/device_keys.h"
#include "devtune/core/devtune_commands.h"
#include "devtune/core/programming_change.h"
#include "devtune/session/logging.h"

namespace sardon::devtune {

namespace cmd = sardon::devtune::commands;

namespace {

// Wraps a std::string into a QString for the Qt calls and messages below.
QString qs(const std::string &s) { return QString::fromStdString(s); }

// Stored events: programming and resets only; live ones add the access
// events that key-code reading listens for.
const std::string kStoredEventsFilter =
    "<Фильтр><События><Событие>Программирование</Событие><Событие>Сброс прибора</Событие></События>"
    "<Состояния передача=\"нет\"/></Фильтр>";
// Installed by readStoredEvents once the stored events have been read; its access events are the
// ones eventKeyCode works from while a key code is being read.
const std::string kLiveEventsFilter =
    "<Фильтр><События><Событие>Программирование</Событие><Событие>Сброс прибора</Событие>"
    "<Событие>Доступ отклонен</Событие><Событие>Доступ предоставлен</Событие><Событие>Доступ запрещен</Событие>"
    "<Событие>Идентификация хозоргана</Событие><Состояния передача=\"нет\"/></События></Фильтр>";

// Reads the "адрес" attribute of the element at `path` as a number; a missing element, or text
// that is not a number, gives 0.
int addressOf(const TSimpleXMLNavigator &xml, std::string_view path)
{
    const TXMLNode *node = xml.Find(path);
    return node ? qs(xml.AttributeOf(node, "адрес")).toInt() : 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Keys

bool TDevtuneSession::loadKeys(int address)
{
    // Nothing is asked when the link is down or the device has no row in the key tree.
    const TDevNode *node = m_keys.FindDevice(address);
    if (!connected() || !node)
        return false;
    // The generation is noted before the wait; if it has moved on by the end, the node found
    // earlier is not used and false is returned, otherwise the node is looked up afresh to read
    // KeysLoaded.
    const unsigned generation = m_generation;
    requestKeys(address, QString::fromUtf8(cmd::kReadKeysName));
    // Reports the refusals that answerReadKeys noted while the answer was applied.
    reportRefusals();
    if (generation != m_generation)
        return false;
    node = m_keys.FindDevice(address);
    return node && node->Device()->KeysLoaded;
}

bool TDevtuneSession::requestKeys(int address, const QString &title)
{
    // Both questions go out first; the wait ends with the keys' answer,
    // whichever order the two answers take.
    const std::optional<std::string> format = request(cmd::KeyFormatQuery(address), title);
    // No answer, or a link lost meanwhile, ends the read before the keys are asked for.
    if (!format || !connected())
        return false;
    // A refused command gets no answer, so waiting for the keys after a refusal would never end;
    // the operator is told instead.
    if (const std::optional<std::string> refusal = cmd::Refusal(*format)) {
        report(title, QStringLiteral("Рабочая станция не приняла команду: %1").arg(qs(*refusal)));
        return false;
    }
    // Cleared here so that only refusals from this read are reported afterwards.
    m_refusals.clear();
    return requestAndWait(cmd::ReadKeysQuery(address), title);
}

// Shared by the add, delete and edit key commands: old refusals are cleared, the command is sent
// and waited for, and whatever its answer refused is reported after the wait.
void TDevtuneSession::keyCommand(const std::string &command, const char *title)
{
    if (!connected())
        return;
    m_refusals.clear();
    requestAndWait(command, QString::fromUtf8(title));
    reportRefusals();
}

void TDevtuneSession::addKey(int address)
{
    // A device without a row in the key tree gets no command, and the operator is not told.
    if (m_keys.FindDevice(address))
        keyCommand(cmd::AddKeyCommand(address), cmd::kAddKeyName);
}

void TDevtuneSession::deleteAllKeys(int address)
{
    if (m_keys.FindDevice(address))
        keyCommand(cmd::DeleteKeysCommand(address), cmd::kDeleteKeysName);
}

// True once the edit command has been sent, not once the device accepts it; false when the key or
// row is unknown, the link is down, the value is refused (then `refusal` holds the reason) or no
// command can be built.
bool TDevtuneSession::writeKeyValue(int key, const QString &rowName, const QString &value, QString *refusal)
{
    const TDevNode *node = m_keys.FindByKey(key);
    const TDevNode *param = node ? KeyParamNode(*node, rowName.toStdString()) : nullptr;
    if (!connected() || !param)
        return false;
    if (refusedValue(param->Param(), value, refusal))
        return false;
    const std::optional<std::string> command = cmd::EditKeyCommand(*param, value.toStdString());
    if (!command)
        return false;
    keyCommand(*command, cmd::kEditKeyName);
    return true;
}

void TDevtuneSession::writeKeyDefault(int key, int row)
{
    const TDevNode *node = m_keys.FindByKey(key);
    TDevNode *paramNode = node ? KeyParamAtRow(*node, row) : nullptr;
    TParam *param = paramNode ? paramNode->Param() : nullptr;
    if (!connected() || !param)
        return;
    try {
        // The local value changes first and the command then sends that text; a value that cannot
        // be set is reported through failed, and nothing is sent.
        param->SetText(param->DefaultText());
    } catch (const std::exception &e) {
        emit failed(QString::fromUtf8(cmd::kEditKeyName), QString::fromUtf8(e.what()));
        return;
    }
    // false here, like applied.Structure in applyLiveChange, says values changed but the tree's
    // shape did not.
    emit keysChanged({paramNode}, false);
    if (const std::optional<std::string> command = cmd::EditKeyCommand(*paramNode, param->GetText()))
        keyCommand(*command, cmd::kEditKeyName);
}

std::optional<QString> TDevtuneSession::readKeyCode()
{
    // Nothing starts while the link is down or another wait is running.
    if (!connected() || isWaiting())
        return std::nullopt;
    // m_readingKey lets eventKeyCode take access events; m_keyCode is cleared so a code from an
    // earlier read is never returned.
    m_readingKey = true;
    m_keyCode.clear();
    // Nothing was asked of the workstation, so giving up sends no cancel.
    const WaitState end = runWait(QString::fromUtf8(cmd::kReadKeyCodeTitle));
    m_readingKey = false;
    // The code is returned only when the wait ended answered, as takeAccessEvent's finishWait ends
    // it; it can be an empty string.
    if (end != WaitState::Answered)
        return std::nullopt;
    return m_keyCode;
}

void TDevtuneSession::eventKeyCode()
{
    // Access events outside a key-code read, or while a wait with another title runs, are ignored.
    if (!m_readingKey || waitTitle() != QString::fromUtf8(cmd::kReadKeyCodeTitle))
        return;
    // Whatever goes wrong here leaves the wait open for the next key.
    try {
        takeAccessEvent();
    } catch (const std::exception &e) {
        qCInfo(lcSession) << "access event not used:" << e.what();
    }
}

void TDevtuneSession::takeAccessEvent()
{
    // Works on the event held in m_xml; an exception from the link or the parser goes back to
    // eventKeyCode, which leaves the wait open.
    const TXMLNode *nameNode = m_xml.Find("/Название");
    const std::string eventName = nameNode ? m_xml.InnerXMLOf(nameNode, false) : std::string();
    int address = addressOf(m_xml, "/Данные/Прибор");
    // Only the reader device chosen in the settings counts.
    if (address != m_readerAddress)
        return;
    const TXMLNode *readerNode = m_xml.Find("/Данные/Считыватель");
    int reader = readerNode ? qs(m_xml.AttributeOf(readerNode, "номер")).toInt() : 0;
    // A reader number of 0 in the settings takes either reader; with 1 set, an event from reader 2
    // is skipped, while an event with no reader number (read as 0) is still taken.
    if ((reader == 1 && m_readerNumber == 2) || (reader == 2 && m_readerNumber == 1))
        return;

    std::string code;
    // When the holder carries no code, it is looked up in the device's list of key holders; a
    // holder whose type is not "локальный" is looked up at address 0 instead of the reader's
    // device.
    if (const TXMLNode *holder = m_xml.Find("/Данные/Хозорган")) {
        code = m_xml.AttributeOf(holder, "код");
        if (code.empty()) {
            // The code is the device's to tell: ask for its key holders.
            if (m_xml.AttributeOf(holder, "тип") != "локальный")
                address = 0;
            // From here on the holder's own number replaces the reader number, both for picking
            // the password and for the message sent below.
            reader = qs(m_xml.AttributeOf(holder, "номер")).toInt();
            if (m_infoXml.Parse(m_client->Request(cmd::DeviceInfoQuery(address, true)))) {
                if (const TXMLNode *holders = m_infoXml.Find("/Прибор/Хозорганы"))
                ForEachChildElement(m_infoXml, holders, [&](const TXMLNode *password) {
                    // The first "Пароль" entry with a matching number wins; later matches are
                    // passed over by the code.empty() test.
                    if (code.empty() && password->text == "Пароль"
                        && qs(m_infoXml.AttributeOf(password, "номер")).toInt() == reader)
                        code = m_infoXml.AttributeOf(password, "код");
                });
            }
        }
    }
    // The person at the reader is told the key was taken.
    if (eventName == "Доступ отклонен")
        m_client->Request(cmd::AccessGrantedMessage(address, reader));
    // m_infoXml is parsed again, this time with the second flag false; a device whose type is the
    // console keypad type is also sent the KeypadMessage.
    if (m_infoXml.Parse(m_client->Request(cmd::DeviceInfoQuery(address, false))) && m_infoXml.Select("/Прибор")
        && m_infoXml.Attribute("тип") == cmd::kConsoleKeypadType)
        m_client->Request(cmd::KeypadMessage(address, "ПАРОЛЬ ВВЕДЕН"));
    // The wait ends answered even when no code was found.
    m_keyCode = qs(code);
    finishWait(QString::fromUtf8(cmd::kReadKeyCodeTitle));
}

void TDevtuneSession::answerKeyFormat()
{
    // The answer's error is reported first; the format is loaded from m_xml either way.
    reportAnswerError();
    LoadKeyFormatAnswer(m_keys, m_xml);
}

void TDevtuneSession::answerReadKeys()
{
    std::vector<TApplyError> refused;
    if (TDevNode *node = LoadKeysAnswer(m_keys, m_xml, &refused)) {
        // Refusals are noted before keysLoaded, so the reportRefusals that follows the wait sees
        // them.
        noteRefusals(refused);
        emit keysLoaded(node);
    }
    reportAnswerError();
}

void TDevtuneSession::answerKeyCommand()
{
    reportAnswerError();
}

// ---------------------------------------------------------------------------
// Device commands

void TDevtuneSession::queryTypeVersion(int address)
{
    // Each device command goes only to a device present in the device tree, and waits for its
    // answer.
    if (connected() && m_devices.FindDevice(address))
        requestAndWait(cmd::TypeVersionQuery(address), QString::fromUtf8(cmd::kTypeVersionTitle));
}

void TDevtuneSession::resetDevice(int address)
{
    if (connected() && m_devices.FindDevice(address))
        requestAndWait(cmd::ResetCommand(address), QString::fromUtf8(cmd::kResetName));
}

void TDevtuneSession::changeAddress(int oldAddress, int newAddress)
{
    if (connected() && m_devices.FindDevice(oldAddress))
        requestAndWait(cmd::ChangeAddressCommand(oldAddress, newAddress), QString::fromUtf8(cmd::kChangeAddressTitle));
}

void TDevtuneSession::answerReset()
{
    reportAnswerError();
}

void TDevtuneSession::answerChangeAddress()
{
    reportAnswerError();
    // A null DeviceNode means the device tree was left as it was, and nothing else is touched.
    const TAddressChange change = ApplyChangeAddressAnswer(m_devices, m_xml);
    if (!change.DeviceNode)
        return;
    // The key tree shows the same device object, now under its new address.
    if (TDevNode *keyNode = m_keys.FindDevice(change.NewAddress))
        keyNode->SetText(change.DeviceNode->Text());
    // The old address travels with the signal since the node itself already carries the new one.
    emit deviceChanged(change.DeviceNode, change.OldAddress);
}

// ---------------------------------------------------------------------------
// The change journal

void TDevtuneSession::eventJournal()
{
    // true: events arriving now change the loaded trees as well as the journal.
    if (connected())
        recordEvent(m_xml, true);
}

void TDevtuneSession::recordEvent(TSimpleXMLNavigator &event, bool live)
{
    std::optional<TProgEventRecord> record = ReadProgEvent(event);
    if (!record)
        return;
    // Stored events only fill the journal; only live programming events change loaded values.
    if (live && record->IsProgramming())
        applyLiveChange(*record);
    // Nothing is announced when the journal gives back no record.
    if (const TProgEventRecord *added = m_journal.Record(std::move(*record)))
        emit journalAppended(added);
}

void TDevtuneSession::applyLiveChange(const TProgEventRecord &record)
{
    std::string error;
    // Key changes go to the key tree, the others to the device tree; each signal carries the nodes
    // the change walked through.
    if (IsKeyChange(record.Change)) {
        TKeyChange applied = ApplyKeyChange(m_keys, record.Address, record.Change);
        error = applied.Error;
        if (!applied.Walked.empty())
            emit keysChanged(applied.Walked, applied.Structure);
    } else {
        const TProgrammingChange applied = ApplyProgrammingChange(m_devices, record.Address, record.Change);
        error = applied.Error;
        if (!applied.Walked.empty())
            emit valuesChanged(applied.Walked);
    }
    if (!error.empty()) {
        noteRefusals({TApplyError{record.Change, {}, error}});
        // During a wait the waiting command reports refusals when it ends; otherwise the report is
        // queued, so it runs after the current event has been handled.
        if (!isWaiting())
            QMetaObject::invokeMethod(this, &TDevtuneSession::reportRefusals, Qt::QueuedConnection);
    }
}

void TDevtuneSession::readStoredEvents()
{
    if (!connected())
        return;
    // The journal's generation is noted so that a clear during the read can be seen.
    const unsigned generation = m_journal.Generation();
    try {
        // Stored events are asked for through a filter without access events; the live filter is
        // installed only after the last stored event.
        m_client->SetFilter(kStoredEventsFilter);
        TSimpleXMLParser event;
        // An empty text ends the list, and so does a lost link.
        for (std::string text = m_client->FirstEvent(); !text.empty() && connected(); text = m_client->NextEvent()) {
            // The journal may have been cleared meanwhile: what was read
            // before belongs to the old one.
            if (generation != m_journal.Generation())
                break;
            // Text that does not parse is skipped.
            if (event.Parse(text))
                recordEvent(event, false);
        }
        if (connected())
            m_client->SetFilter(kLiveEventsFilter);
    } catch (const std::exception &e) {
        qCWarning(lcSession) << "stored events not read:" << e.what();
        // The operator sees the failure under the change journal's title, in operator wording.
        emit failed(QStringLiteral("Журнал изменений"), operatorText(e.what()));
    }
}

void TDevtuneSession::clearJournal()
{
    m_journal.Clear();
    emit journalCleared();
}

} // namespace sardon::devtune
