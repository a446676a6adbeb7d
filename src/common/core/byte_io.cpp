/*
 * Appends a fixed-width text field: the buffer grows by exactly width bytes, which the codec then
 * fills.
 */
#include "common/core/byte_io.h"

#include "common/core/text_codec.h"

namespace sardon::io {

void ByteWriter::text(std::string_view utf8, std::size_t width)
{
    const qsizetype at = m_data.size();
    m_data.resize(at + static_cast<qsizetype>(width));
    sardon::text::writeFixedField(m_data.data() + at, width, utf8);
}

} // namespace sardon::io
