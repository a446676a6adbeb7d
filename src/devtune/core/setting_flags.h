#pragma once
// Bits of the stored "Flags" setting that change how configuration is shown
// and read.

#include <cstdint>

namespace sardon::devtune::flags {
inline constexpr std::uint32_t kReadAllLevels = 1u << 3;
inline constexpr std::uint32_t kChooseGridOrientation = 1u << 4;
inline constexpr std::uint32_t kPlusForYes = 1u << 5;
} // namespace sardon::devtune::flags
