/*
 * Tracks the load window of one connection. connectionUp resets all state, and beforeMessage may
 * open the window. setTotal starts counting bytes, and afterMessage adds message sizes until the
 * total is reached. noStorageFile and connectionDown close the window without finishing the count.
 */
#include "sensorlog/core/load_progress.h"

namespace sardon::sensorlog {

void TLoadProgress::connectionUp()
{
    *this = TLoadProgress();
}

void TLoadProgress::connectionDown()
{
    m_shown = false;
}

bool TLoadProgress::beforeMessage(bool connected)
{
    // The window opens at most once per connection, and never once a size is known or after
    // noStorageFile.
    if (m_shown || m_total >= 0 || !connected || m_finished)
        return false;
    m_shown = true;
    return true;
}

void TLoadProgress::setTotal(std::int64_t bytes)
{
    m_total = bytes;
    m_done = 0;
}

void TLoadProgress::noStorageFile()
{
    m_finished = true;
    m_shown = false;
}

bool TLoadProgress::afterMessage(std::int64_t messageBytes)
{
    if (m_total < 0 || !m_shown)
        return false;
    m_done += messageBytes;
    if (m_done < m_total)
        return false;
    m_shown = false;
    return true;
}

int TLoadProgress::percent() const
{
    if (m_total <= 0)
        return 100;
    // The percentage is rounded to the nearest whole number: 1 of 3 bytes gives (100 + 1) / 3 =
    // 33.
    return int((m_done * 100 + m_total / 2) / m_total);
}

QString loadSizeText(std::int64_t bytes)
{
    if (bytes <= 1024)
        return QString::number(bytes) + QStringLiteral(" b");
    if (bytes <= 1048576)
        return QString::number(double(bytes) / 1024, 'f', 1) + QStringLiteral(" Kb");
    return QString::number(double(bytes) / 1048576, 'f', 1) + QStringLiteral(" Mb");
}

} // namespace sardon::sensorlog
