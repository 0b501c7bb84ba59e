#pragma once

#include <QRecursiveMutex>

// Serialises drawing into the spectrum chart and the readers of the received spectrum. Where
// several locks are held they are taken in the order ChartLock, LinkLock, PackageLock.
QRecursiveMutex& ChartLock();
