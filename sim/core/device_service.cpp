/*
 * Answers the device commands registered on R7700Server from a DeviceCatalog that the service
 * owns. Each command replies at once, and most then start a Task: a queue of timed steps that
 * later send progress and answer events to the calling client. runNext chains the steps through
 * single-shot timers keyed by task id, so erasing a task from m_tasks, on cancel, on a lost client
 * or when it runs out of steps, ends it. Writes change the catalog's values, so later readings and
 * lists see them.
 */
#include "device_service.h"

#include "device_protocol.h"

#include "common/xml/USimpleXMLParser.h"
#include "r7700_server.h"
#include "xml_text.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>

namespace sardon::sim {

namespace {

constexpr char kDone[] = "Команда выполнена";
constexpr char kSearch[] = "Запрос подключенных приборов";
constexpr char kDescribe[] = "Запрос параметров конфигурации прибора";
constexpr char kRead[] = "Чтение параметра конфигурации прибора (прогрессивное)";
constexpr char kWrite[] = "Запись параметра конфигурации прибора";
constexpr char kCancel[] = "Отмена задания";

// Progress events of a search and of a reading before the final answer.
constexpr int kSearchSteps = 5;
constexpr int kReadSteps = 4;

using Chain = std::vector<const ConfigNode *>; // from below the device down to a parameter

DeviceRequest deviceRequest(TSimpleXMLParser &request) { return ReadDeviceRequest(request); }

// Why a device cannot take a reading or a write; empty when it can.
std::string deviceFailure(const DeviceRequest &r, const FixtureDevice *device)
{
    // Checks run in order: a malformed request first, then an unknown device, then the device's
    // configured error, decoded. No error means the device can serve.
    if (!r.wellFormed)
        return "Неверный формат команды";
    if (!device)
        return "Прибор не отвечает";
    return UnescapeXML(device->error);
}

std::string answerEvent(const std::string &name, const std::string &data, const std::string &outcome)
{
    return AnswerEvent(name, data, outcome);
}

std::string errorElement(std::string_view text) { return ErrorElement(text); }

std::string deviceElement(const FixtureDevice &device)
{
    return "<Прибор адрес=\"" + std::to_string(device.address) + "\" тип=\"" + device.type + "\" версия=\""
        + device.version + "\"/>";
}

std::string progressEvent(const std::string &name, int percent, const std::string &body)
{
    return "<Прогрес выполнено=\"" + std::to_string(percent) + "\"><Название>" + EscapeXML(name) + "</Название>"
        + body + "</Прогрес>";
}

// Walks the tree depth first, keeping the path in chain; each parameter adds a copy of its path,
// in tree order.
void collectAll(const ConfigNode &node, Chain &chain, std::vector<Chain> &out)
{
    for (const auto &child : node.children) {
        chain.push_back(&child);
        if (child.isParam)
            out.push_back(chain);
        else
            collectAll(child, chain, out);
        chain.pop_back();
    }
}

// The parameters a reading asks for, in the order asked. An element
// without children asks for everything below it, as the empty device
// element does. Names the device does not have are passed over.
void collectAsked(TSimpleXMLNavigator &request, const TXMLNode *asked, const ConfigNode &node, Chain &chain,
                  std::vector<Chain> &out)
{
    // any records whether the request named anything at this level; an element with no child
    // elements asks for the whole subtree.
    bool any = false;
    for (const TXMLNode *c = request.FirstChildOf(asked); c; c = request.NextSiblingOf(c)) {
        if (!c->IsElement())
            continue;
        any = true;
        const ConfigNode *found = nullptr;
        if (c->text == "Параметр") {
            found = node.findParam(request.AttributeOf(c, "название"));
        } else {
            long long number = 0;
            const std::string numberText = request.AttributeOf(c, "номер");
            // A missing "номер" looks for the unnumbered group. A number that does not parse as
            // 1..kMaxCount finds nothing, and that element is skipped.
            if (numberText.empty() || parseInt(numberText, 1, DeviceCatalog::kMaxCount, &number))
                found = node.findChild(c->text, static_cast<int>(number));
        }
        if (!found)
            continue;
        chain.push_back(found);
        if (found->isParam)
            out.push_back(chain);
        else
            collectAsked(request, c, *found, chain, out);
        chain.pop_back();
    }
    if (!any)
        collectAll(node, chain, out);
}

// Values in the shape of the description: each parameter inside the
// elements of its groups, numbered groups with "номер".
std::string renderValues(const std::vector<Chain> &leaves, std::size_t from, std::size_t to)
{
    std::string out;
    Chain open;
    // Closes open groups innermost first until only keep remain.
    const auto close = [&](std::size_t keep) {
        while (open.size() > keep) {
            out += "</" + open.back()->name + ">";
            open.pop_back();
        }
    };
    for (std::size_t i = from; i < to; ++i) {
        const Chain &leaf = leaves[i];
        std::size_t common = 0;
        // Shared groups are compared by node pointer, so two instances of a numbered group never
        // merge, and the bound leaves out the parameter itself. Example: leaves A/B/p1, A/B/p2,
        // A/C/p3 give <A><B>p1 p2</B><C>p3</C></A>.
        while (common < open.size() && common + 1 < leaf.size() && open[common] == leaf[common])
            ++common;
        close(common);
        for (std::size_t g = common; g + 1 < leaf.size(); ++g) {
            out += "<" + leaf[g]->name;
            if (leaf[g]->number > 0)
                out += " номер=\"" + std::to_string(leaf[g]->number) + "\"";
            out += ">";
            open.push_back(leaf[g]);
        }
        // Names and values are written as stored, since they are kept escaped.
        out += "<Параметр название=\"" + leaf.back()->name + "\" значение=\"" + leaf.back()->value + "\"/>";
    }
    close(0);
    return out;
}

// The one parameter a write names: the first element at each level, down
// to a "Параметр".
ConfigNode *writeTarget(TSimpleXMLNavigator &request, const TXMLNode *asked, ConfigNode &node, Chain &chain,
                        const TXMLNode **paramElement)
{
    // Only the first element child at each level is followed; text nodes are skipped.
    const TXMLNode *c = request.FirstChildOf(asked);
    while (c && !c->IsElement())
        c = request.NextSiblingOf(c);
    if (!c)
        return nullptr;
    if (c->text == "Параметр") {
        ConfigNode *param = node.findParam(request.AttributeOf(c, "название"));
        if (param) {
            chain.push_back(param);
            *paramElement = c;
        }
        return param;
    }
    long long number = 0;
    const std::string numberText = request.AttributeOf(c, "номер");
    // A "номер" that does not parse as 1..kMaxCount means no target; a missing one means the
    // unnumbered group.
    if (!numberText.empty() && !parseInt(numberText, 1, DeviceCatalog::kMaxCount, &number))
        return nullptr;
    ConfigNode *group = node.findChild(c->text, static_cast<int>(number));
    if (!group)
        return nullptr;
    chain.push_back(group);
    return writeTarget(request, c, *group, chain, paramElement);
}

// "Группа.Шлейф 3.Тип=Пожарный": how the workstation's journal names a
// change, in the texts the configurator's tree shows.
std::string changeText(const Chain &chain, const ConfigNode &param)
{
    // The chain ends with the parameter itself, so the parameter's text comes last before "=".
    std::string text;
    for (const ConfigNode *node : chain) {
        if (!text.empty())
            text += '.';
        text += node->text();
    }
    // Bits are shown as "Да" or "Нет", and other values are decoded.
    const std::string value = param.kind == "бит" ? (param.value == "1" ? "Да" : "Нет") : UnescapeXML(param.value);
    return text + "=" + value;
}

} // namespace

struct DeviceService::Task
{
    // client is the caller's bus name. Step times are measured from clock, which starts when the
    // task is created.
    QString client;
    std::deque<Step> steps;
    QElapsedTimer clock;
};

// Parented to the server, the service is destroyed with it; its commands are registered at once.
DeviceService::DeviceService(R7700Server &server, DeviceCatalog catalog)
    : QObject(&server)
    , m_server(server)
    , m_catalog(std::move(catalog))
{
    install();
}

DeviceService::~DeviceService() = default;

std::size_t DeviceService::runningTasks(const QString &client) const
{
    std::size_t n = 0;
    for (const auto &[id, task] : m_tasks)
        n += task->client == client;
    return n;
}

std::string DeviceService::deviceList() const
{
    std::string devices;
    for (const auto &device : m_catalog.devices)
        devices += deviceElement(device);
    if (m_catalog.consoleShape) {
        const std::string attrs = m_catalog.consoleAttributes.empty() ? std::string() : " " + m_catalog.consoleAttributes;
        devices = "<Пульт" + attrs + ">" + devices + "</Пульт>";
    }
    return "<Приборы>" + devices + "</Приборы>";
}

void DeviceService::install()
{
    m_server.addCommand("Получить список приборов", [this](CommandCall &) {
        return R7700Server::answer(kDone, deviceList());
    });
    m_server.addCommand(kSearch, [this](CommandCall &call) { return search(call); });
    m_server.addCommand(kDescribe, [this](CommandCall &call) { return describe(call); });
    m_server.addCommand(kRead, [this](CommandCall &call) { return read(call); });
    m_server.addCommand(kWrite, [this](CommandCall &call) { return write(call); });
    m_server.addCommand(kCancel, [this](CommandCall &call) {
        cancel(call.client.busName);
        m_server.sendEvent(call.client, answerEvent(kCancel, {}, R7700Server::answer(kDone)));
        return R7700Server::answer(kDone);
    });
}

std::string DeviceService::startTask(CommandCall &call, std::vector<Step> steps)
{
    // A client may hold only kMaxTasksPerClient tasks at a time; beyond that it gets "Сервер
    // занят" and nothing is scheduled.
    if (runningTasks(call.client.busName) >= kMaxTasksPerClient)
        return R7700Server::answer("Сервер занят");
    // Ids only grow, so a timer of an erased task can never find a newer task under the same id.
    const std::uint64_t id = m_nextTask++;
    auto task = std::make_unique<Task>();
    task->client = call.client.busName;
    task->steps.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
    task->clock.start();
    m_tasks.emplace(id, std::move(task));
    // Timers fire from the event loop, so this reply is returned before any step runs, even one
    // due at 0 ms.
    runNext(id);
    return R7700Server::answer(kDone);
}

std::string DeviceService::answerLater(CommandCall &call, int ms, const std::string &data, const std::string &outcome)
{
    const std::string event = answerEvent(call.name, data, outcome);
    // A single step that sends the answer event after ms.
    return startTask(call, {{ms, [this, event](SimClient &c) { m_server.sendEvent(c, event); }}});
}

void DeviceService::runNext(std::uint64_t id)
{
    const auto it = m_tasks.find(id);
    if (it == m_tasks.end())
        return;
    Task &task = *it->second;
    if (task.steps.empty()) {
        m_tasks.erase(it);
        return;
    }
    // atMs is counted from the task's start, not from the previous step, and a late step waits 0.
    // Example: steps at 600 and 1200 ms; if the first ran at 650, the next waits 550.
    const int wait = std::max<qint64>(0, task.steps.front().atMs - task.clock.elapsed());
    // A cancelled task is gone from the map when its timer fires.
    QTimer::singleShot(wait, this, [this, id] {
        const auto it = m_tasks.find(id);
        if (it == m_tasks.end())
            return;
        Task &task = *it->second;
        // The step is moved out and popped before it runs, so the queue is already advanced when
        // runNext schedules the next one.
        const Step step = std::move(task.steps.front());
        task.steps.pop_front();
        SimClient *client = m_server.findClient(task.client);
        // A client that has gone loses its remaining steps.
        if (!client) {
            m_tasks.erase(it);
            return;
        }
        step.run(*client);
        runNext(id);
    });
}

void DeviceService::cancel(const QString &client)
{
    // Drops every task of the client, and their pending timers then find nothing.
    std::erase_if(m_tasks, [&client](const auto &entry) { return entry.second->client == client; });
}

std::string DeviceService::search(CommandCall &call)
{
    const DeviceRequest r = deviceRequest(call.request);
    const std::string name = call.name;
    const int total = m_catalog.timing.searchMs;
    std::vector<Step> steps;
    if (!r.wellFormed)
        return answerLater(call, m_catalog.timing.commandMs, r.data, errorElement("Неверный формат команды"));
    // Address 0 searches the whole line; any other address answers for that one device after
    // commandMs.
    if (r.address != 0) {
        const FixtureDevice *device = m_catalog.find(r.address);
        // A silent device gets only the immediate reply and never an answer event.
        if (device && device->silent)
            return R7700Server::answer(kDone); // the device never answers
        return answerLater(call, m_catalog.timing.commandMs, r.data,
                           device ? R7700Server::answer(kDone, deviceElement(*device)) : errorElement("Прибор не отвечает"));
    }
    // The line is polled address by address; each report lists every device
    // that has answered so far.
    std::vector<std::string> found;
    for (const auto &device : m_catalog.devices)
        if (!device.silent)
            found.push_back(deviceElement(device));
    const auto listed = [found](std::size_t count) {
        std::string out;
        for (std::size_t i = 0; i < count && i < found.size(); ++i)
            out += found[i];
        return out;
    };
    for (int i = 1; i <= kSearchSteps; ++i) {
        // The share listed grows as the rounded-up fraction i/5 of the answering devices. Example:
        // with 3 devices the counts are 1, 2, 2, 3, 3, at 16, 33, 50, 66 and 83 percent, and with
        // 3000 ms they go out at 500, 1000, 1500, 2000 and 2500 ms.
        const std::size_t count = (found.size() * static_cast<std::size_t>(i) + kSearchSteps - 1) / kSearchSteps;
        const std::string body = count ? "<Результат>" + listed(count) + "</Результат>" : std::string();
        const int percent = i * 100 / (kSearchSteps + 1);
        steps.push_back({total * i / (kSearchSteps + 1), [this, name, percent, body](SimClient &c) {
                             m_server.sendEvent(c, progressEvent(name, percent, body));
                         }});
    }
    const std::string outcome = R7700Server::answer(kDone, listed(found.size()));
    // The final answer at the full search time lists every device that answers.
    steps.push_back({total, [this, name, r, outcome](SimClient &c) {
                         m_server.sendEvent(c, answerEvent(name, r.data, outcome));
                     }});
    return startTask(call, std::move(steps));
}

std::string DeviceService::describe(CommandCall &call)
{
    const DeviceRequest r = deviceRequest(call.request);
    const FixtureDevice *device = r.wellFormed ? m_catalog.find(r.address) : nullptr;
    if (device && device->silent)
        return R7700Server::answer(kDone);
    const DeviceModel *model = device ? m_catalog.modelOf(*device) : nullptr;
    std::string outcome;
    // The first failing check decides the error, but even errors are answered after describeMs.
    if (!r.wellFormed)
        outcome = errorElement("Неверный формат команды");
    else if (!device)
        outcome = errorElement("Прибор не отвечает");
    else if (!model)
        outcome = errorElement("Описание прибора недоступно");
    else
        outcome = R7700Server::answer(kDone, model->description);
    return answerLater(call, m_catalog.timing.describeMs, r.data, outcome);
}

std::string DeviceService::read(CommandCall &call)
{
    const DeviceRequest r = deviceRequest(call.request);
    FixtureDevice *device = r.wellFormed ? m_catalog.find(r.address) : nullptr;
    if (device && device->silent)
        return R7700Server::answer(kDone);
    const std::string name = call.name;
    if (const std::string failure = deviceFailure(r, device); !failure.empty())
        return answerLater(call, m_catalog.timing.commandMs, r.data, errorElement(failure));

    // The leaf list is shared by all step closures. Its pointers lead into the device's own values
    // tree, which is why values are taken at send time.
    auto leaves = std::make_shared<std::vector<Chain>>();
    Chain chain;
    collectAsked(call.request, r.device, device->values, chain, *leaves);
    // Values are taken when each report goes out, so a write in between is
    // read back as the device holds it then.
    const int total = m_catalog.timing.readMs;
    const std::string deviceTag = "<Прибор адрес=\"" + std::to_string(r.address) + "\"/>";
    std::vector<Step> steps;
    // The leaves are cut into five floor-divided slices: the four progress reports send slices one
    // to four, and the final answer sends the last. Example: 10 leaves give 0-2, 2-4, 4-6, 6-8 and
    // then 8-10; with 3 leaves the first, second and fourth reports carry no values.
    const auto chunk = [leaves](int i) { return leaves->size() * static_cast<std::size_t>(i) / (kReadSteps + 1); };
    for (int i = 1; i <= kReadSteps; ++i) {
        const int percent = i * 100 / (kReadSteps + 1);
        steps.push_back({total * i / (kReadSteps + 1), [this, name, percent, deviceTag, leaves, chunk, i](SimClient &c) {
                             const std::size_t from = chunk(i - 1), to = chunk(i);
                             const std::string values = from < to ? "<Результат>" + renderValues(*leaves, from, to) + "</Результат>"
                                                                  : std::string();
                             m_server.sendEvent(c, progressEvent(name, percent, deviceTag + values));
                         }});
    }
    steps.push_back({total, [this, name, r, leaves, chunk](SimClient &c) {
                         const std::string rest = renderValues(*leaves, chunk(kReadSteps), leaves->size());
                         m_server.sendEvent(c, answerEvent(name, r.data, R7700Server::answer(kDone, rest)));
                     }});
    return startTask(call, std::move(steps));
}

std::string DeviceService::write(CommandCall &call)
{
    const DeviceRequest r = deviceRequest(call.request);
    FixtureDevice *device = r.wellFormed ? m_catalog.find(r.address) : nullptr;
    if (device && device->silent)
        return R7700Server::answer(kDone);
    const std::string name = call.name;
    const DeviceModel *model = device ? m_catalog.modelOf(*device) : nullptr;
    Chain chain;
    const TXMLNode *paramElement = nullptr;
    ConfigNode *param = device ? writeTarget(call.request, r.device, device->values, chain, &paramElement) : nullptr;
    // Failure order: request and device problems first, then a missing parameter or model, then a
    // value that accept refuses, with its reason.
    std::string failure = deviceFailure(r, device), why;
    std::optional<std::string> value;
    if (failure.empty() && (!param || !model))
        failure = "Нет такого параметра";
    else if (failure.empty() && !(value = model->accept(*param, call.request.AttributeOf(paramElement, "значение"), &why)))
        failure = "Недопустимое значение: " + why;
    if (!failure.empty())
        return answerLater(call, m_catalog.timing.commandMs, r.data, errorElement(failure));
    const int address = r.address;
    // The accepted value is stored only when the step runs after writeMs, through the pointer into
    // the device's values tree. Cancelling before then leaves the old value.
    return startTask(call, {{m_catalog.timing.writeMs, [this, name, r, param, chain, address, stored = *value](SimClient &c) {
                                 param->value = stored;
                                 const std::string event =
                                     journalEvent("Программирование", changeText(chain, *param), address);
                                 // Every operator's journal sees the change.
                                 m_server.raiseEvent(event);
                                 m_server.sendEvent(c, answerEvent(name, r.data, R7700Server::answer(kDone)));
                             }}});
}

} // namespace sardon::sim
