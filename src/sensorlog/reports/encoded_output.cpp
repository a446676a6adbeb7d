/*
 * Collects report bytes in one block and hands the block to the write function each time it
 * reaches the block size. UTF-8 text that is not plain ASCII is converted to Windows-1251 on the
 * way in. Escaping splits a text around &, <, > and ", and appends each one's entity between the
 * pieces. After the first write fails, each later block is dropped.
 */
#include "sensorlog/reports/encoded_output.h"

#include "common/core/text_codec.h"

namespace sardon::sensorlog::reports {
namespace {

bool isAscii(std::string_view s)
{
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

const char *entityOf(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    default: return nullptr;
    }
}

} // namespace

TEncodedOutput::TEncodedOutput(WriteFn write, std::size_t blockSize)
    : m_write(std::move(write)), m_blockSize(blockSize)
{
    // The extra room is there because one append can push the block past the block size before it
    // is flushed.
    m_block.reserve(m_blockSize + 4096);
}

void TEncodedOutput::text(std::string_view utf8)
{
    // ASCII bytes are the same in Windows-1251, so they are appended without conversion.
    if (isAscii(utf8)) {
        append(utf8);
        return;
    }
    text::appendCp1251(m_block, utf8);
    if (m_block.size() >= m_blockSize)
        flush();
}

void TEncodedOutput::escaped(std::string_view utf8)
{
    // When no character needs an entity, the whole text takes the single text() call.
    bool plain = true;
    for (const char c : utf8)
        plain = plain && entityOf(c) == nullptr;
    if (plain) {
        text(utf8);
        return;
    }
    std::size_t from = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (const char *entity = entityOf(utf8[i])) {
            text(utf8.substr(from, i - from));
            append(entity);
            from = i + 1;
        }
    }
    text(utf8.substr(from));
}

void TEncodedOutput::escaped(const QString &s)
{
    const std::string utf8 = s.toStdString();
    escaped(std::string_view(utf8));
}

bool TEncodedOutput::flush()
{
    // Once a write has failed, later blocks are not written but are still cleared, so memory does
    // not grow.
    if (!m_failed && !m_block.empty() && !m_write(m_block.data(), m_block.size()))
        m_failed = true;
    m_block.clear();
    return !m_failed;
}

} // namespace sardon::sensorlog::reports
