/*
 * Reads and writes fixed-width text fields for the byte reader, the record view and the writer,
 * each through the shared fixed-field codec.
 */
#include "byte_io.h"

#include "text_codec.h"


namespace sitedoc::io {

std::string ByteReader::text(std::size_t width)
{
    const char *p = take(width);
    // When take yields no field, the result is an empty string.
    return p ? sardon::text::readFixedField(p, width) : std::string();
}

std::string RecordView::text(std::size_t at, std::size_t width) const
{
    return sardon::text::readFixedField(m_p + at, width);
}

void ByteWriter::text(std::string_view utf8, std::size_t width)
{
    const qsizetype at = m_data.size();
    // The buffer grows by the whole width before the codec fills it.
    m_data.resize(at + static_cast<qsizetype>(width));
    sardon::text::writeFixedField(m_data.data() + at, width, utf8);
}

} // namespace sitedoc::io
