/*
 * Gives the silent progress reporter its one real action: running pending Qt events.
 */
#include "core/acquisition/LoadProgress.h"

#include <QCoreApplication>

void TSilentLoadProgress::ProcessPendingEvents() {
    QCoreApplication::processEvents();
}
