#pragma once
// The server link's own log: lines of date and time, a blank and the text,
// written to "svlog.txt" in the program folder every 800 lines (replacing
// the file) and, with what is left, to "svlog1.txt" when the log goes.

#include <QString>
#include <QStringList>

namespace sardon::sitedoc::server {

class TServerLog
{
public:
    static constexpr int kFlushLines = 800;

    explicit TServerLog(QString folder) : m_folder(std::move(folder)) {}
    ~TServerLog();
    TServerLog(const TServerLog &) = delete;
    TServerLog &operator=(const TServerLog &) = delete;

    void add(const QString &text);
    const QStringList &lines() const { return m_lines; }
    const QString &folder() const { return m_folder; }

private:
    void writeTo(const QString &fileName) const;

    QString m_folder;
    QStringList m_lines;
};

} // namespace sardon::sitedoc::server
