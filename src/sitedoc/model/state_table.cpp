/*
 * Linear search over the names; a match returns a copy of that name, and no match yields
 * kUnknownName with code 0.
 */
#include "sitedoc/model/state_table.h"

namespace sardon::sitedoc {

StateEntry StateTable::StateLookup(std::string_view stateText) const
{
    for (std::size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i] == stateText)
            return {m_names[i], static_cast<std::int32_t>(i + 1)};
    return {std::string(kUnknownName), 0};
}

} // namespace sardon::sitedoc
