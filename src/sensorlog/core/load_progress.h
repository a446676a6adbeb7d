#pragma once
// When the window "Загрузка данных с сервера" opens and closes, and what it
// counts: it opens before the first message of a connection that has not yet
// told the size of its configuration, counts whole messages against the size
// once told, and closes when the count reaches it, when the service has no
// storage file, or when the connection ends.

#include <QString>

#include <cstdint>

namespace sardon::sensorlog {

class TLoadProgress
{
public:
    void connectionUp();
    void connectionDown();

    // Before a message is handled; true when the window opens now.
    bool beforeMessage(bool connected);
    // The configuration size message.
    void setTotal(std::int64_t bytes);
    // The service keeps no values: the load is over for this connection.
    void noStorageFile();
    // After a message of that many bytes; true when the window closes now.
    bool afterMessage(std::int64_t messageBytes);

    bool shown() const { return m_shown; }
    bool totalKnown() const { return m_total >= 0; }
    // The connection delivered everything its configuration size announced.
    bool complete() const { return m_total >= 0 && m_done >= m_total; }
    std::int64_t total() const { return m_total; }
    std::int64_t done() const { return m_done; }
    int percent() const;

private:
    bool m_shown = false;
    bool m_finished = false; // no storage file on this connection
    std::int64_t m_total = -1;
    std::int64_t m_done = 0;
};

// Sizes as the window shows them: "512 b", "1.5 Kb", "2.0 Mb".
QString loadSizeText(std::int64_t bytes);

} // namespace sardon::sensorlog
