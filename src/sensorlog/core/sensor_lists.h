#pragma once
// Which sensors the main grid lists and in which order, and the trees of
// loops that the sensor dialog offers to pick from.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace sardon::sensorlog {

class TConfigLists;
class TSensorRecords;

inline constexpr std::uint8_t kStateAdded = 0;
inline constexpr std::uint8_t kStateChanged = 1;
inline constexpr std::uint8_t kStateDeleted = 5;

struct TVisibleOptions
{
    bool remoteSource = false;  // the file source lists every sensor in store order
    bool hideDeleted = false;
    bool typeFilter = false;
    std::array<std::uint8_t, 32> shownTypes; // bit t: device type t shown
    int sortType = 0;           // 0 by device and loop, 1 by zone

    TVisibleOptions() { shownTypes.fill(0xFF); }
};

// Store indices of the rows, in row order.
std::vector<int> buildVisibleSensors(const TSensorRecords &store, const TConfigLists &lists,
                                     const TVisibleOptions &options);

// ----------------------------------------------------------- dialog trees

enum class TSensorDialogMode { Add, Edit, Delete, RestoreList };

struct TTreeNode
{
    QString text;
    bool leaf = false;
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::vector<TTreeNode> children;
};

// One loop the trees can offer.
struct TListedLoop
{
    std::uint8_t address = 0;
    std::uint8_t loop = 0;
    std::uint16_t zone = 0;
    std::int16_t typeCode = -1;
    QString deviceName;
    QString loopName;
};

// Adding offers the configured loops that are not sensors yet; deleting the
// sensors that are not deleted; restoring by list the deleted ones.
std::vector<TListedLoop> listedLoops(TSensorDialogMode mode, const TSensorRecords &store,
                                     const TConfigLists &lists);

// The trees; a root without leaves has no children. Groups without leaves
// are left out.
TTreeNode buildDeviceTree(const std::vector<TListedLoop> &loops);
TTreeNode buildZoneTree(const std::vector<TListedLoop> &loops, const TConfigLists &lists);
TTreeNode buildTypeTree(const std::vector<TListedLoop> &loops, const TConfigLists &lists);

} // namespace sardon::sensorlog

namespace sardon::sensorlog {

struct TSensorRecord;

// The main grid's columns, in order.
inline constexpr int kSensorGridColumns = 10;
QString sensorGridHeading(int column);
// The text of a cell of the main grid for a sensor.
QString sensorGridCell(const TSensorRecord &sensor, const TConfigLists &lists, int column);

// Column widths that share `total` pixels in proportion to `widths`; the last
// column takes the remainder minus one pixel.
std::vector<int> proportionalWidths(const std::vector<int> &widths, int total);
// The same, but no column narrower than its `least` width (its caption's,
// say): the others share what those leave. When the least widths alone pass
// `total`, every column gets its least and the grid scrolls.
std::vector<int> proportionalWidths(const std::vector<int> &widths, int total, const std::vector<int> &least);

} // namespace sardon::sensorlog
