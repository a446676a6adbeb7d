#pragma once
// Sizes and fixed offsets of the graphic base records. Everything is packed
// little-endian; the reader and the writer both walk the fields in this order.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace sardon::sitedoc::gbase {

inline constexpr std::size_t kHeaderSize = 220;          // "ghbase.dat", and the head of "e" files
inline constexpr std::size_t kHeaderPlanCountAt = 28;

inline constexpr std::size_t kPlanHeaderSize = 901;
inline constexpr std::size_t kPlanNameWidth = 101;
inline constexpr std::size_t kPlanTextWidth = 256;

inline constexpr std::size_t kZoneFileRecSize = 365;
inline constexpr std::size_t kZoneNameWidth = 101;
inline constexpr std::size_t kZoneOutlineRecSize = 32;
inline constexpr std::size_t kOutlinePointSize = 16;

inline constexpr std::size_t kLoopFileRecSize = 365;
inline constexpr std::size_t kLoopTextWidth = 256;
inline constexpr std::size_t kLoopPlaceRecSize = 24;
inline constexpr std::size_t kDetectorMarkSize = 9;

inline constexpr std::size_t kDeviceFileRecSize = 499;
inline constexpr std::size_t kDeviceNameWidth = 101;
inline constexpr std::size_t kDeviceTypeWidth = 101;
inline constexpr std::size_t kDeviceVersionWidth = 21;
inline constexpr std::size_t kDeviceTextWidth = 256;
inline constexpr std::size_t kDevicePlaceSize = 36;

inline constexpr std::size_t kLinkHeadSize = 302;        // fields 1..11 of a link
inline constexpr std::size_t kLinkDroppedWidth = 256;
inline constexpr std::size_t kLinkPolygonPointSize = 8;

inline constexpr std::size_t kReaderFileRecSize = 347;
inline constexpr std::size_t kReaderTypeWidth = 51;

inline constexpr std::size_t kExtDirEntrySize = 8;
inline constexpr std::size_t kLoopExtraRecSize = 156;
inline constexpr std::size_t kExtCaptionWidth = 128;
inline constexpr std::size_t kLoopExtraItemSize = 184;
inline constexpr std::int32_t kExtKindRoute = 18;

// The base directory with its trailing separator, as file names are appended to it.
QString directoryPath(const QString &directory);

// File names of plan i (0-based): the number in the name is i + 1.
QString planFileName(char prefix, int planIndex, const char *extension = ".dat");

} // namespace sardon::sitedoc::gbase
