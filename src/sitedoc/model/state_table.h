#pragma once
// Names of the states that the workstation reports. A state text gets the
// 1-based position of the first equal name; sitedoc keeps the table empty, so
// every state it stores is 0 "неизвестное".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sardon::sitedoc {

struct StateEntry
{
    std::string name;
    std::int32_t code = 0;
};

class StateTable
{
public:
    static constexpr std::string_view kUnknownName = "неизвестное";

    void setNames(std::vector<std::string> names) { m_names = std::move(names); }
    const std::vector<std::string> &names() const { return m_names; }

    StateEntry StateLookup(std::string_view stateText) const;

private:
    std::vector<std::string> m_names;
};

} // namespace sardon::sitedoc
