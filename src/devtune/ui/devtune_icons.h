#pragma once
// devtune's tree icons, indexed as the trees address them. The pictures are
// drawn here rather than loaded, so the set scales and needs no files.

#include "devtune/core/device_tree.h"   // the index constants

#include <QIcon>
#include <QString>
#include <QStringList>

namespace sardon::devtune::icons {

// 0..16: the device types of our line, see deviceTypeIndex().
inline constexpr int kFirstDeviceType = 0;
inline constexpr int kDeviceLineSize = 17;

// Icon of a device node for a type name as the workstation reports it.
int deviceTypeIndex(const QString &typeName);

// The type names of our device line, in icon order (17 entries).
const QStringList &deviceLineTypeNames();

QIcon icon(int index);

// The print button's picture: a printer with a sheet coming out.
QIcon printerIcon();

} // namespace sardon::devtune::icons
