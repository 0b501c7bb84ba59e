/*
 * Every caller shares one recursive mutex, created on its first use.
 */
#include "core/spectrum/ChartLock.h"

QRecursiveMutex& ChartLock() {
    static QRecursiveMutex lock;
    return lock;
}
