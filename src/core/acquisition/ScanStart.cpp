#include "core/acquisition/ScanStart.h"

#include "core/acquisition/ScanControl.h"
#include "core/message/MessageService.h"

namespace {

// Releases the run's lock on every exit, an exception included.
class HeldLock {
public:
    explicit HeldLock(const TScanStart& start) : start_(start) {
        if (start_.Lock)
            start_.Lock();
    }
    ~HeldLock() {
        if (start_.Unlock)
            start_.Unlock();
    }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

private:
    const TScanStart& start_;
};

void ShowDone(const TScanStart& start, const QString& text) {
    if (!text.isEmpty() && start.ShowStatus)
        start.ShowStatus(text);
}

} // namespace

QString ScanStartInitFailureText() {
    return QStringLiteral("Ошибка инициализации ДИРОН!\n     Проведите проверку! ");
}

QString ScanStartLoadFailureText() {
    return QStringLiteral("Ошибка загрузки данных в ДИРОН!\n     Проведите проверку! ");
}

bool RunScanStart(TScanControl& scan, TLoadProgress& progress, const TScanStart& start) {
    start.TerminateAll();
    HeldLock held(start);

    for (const TScanStartStep& step : start.Prepare) {
        if (!step.Run()) {
            ShowError(step.FailureCaption, step.FailureText);
            return false;
        }
        ShowDone(start, step.DoneText);
    }

    if (!scan.InitBoard()) {
        ShowError(start.BoardCaption, start.InitFailureText);
        return false;
    }
    ShowDone(start, start.InitDoneText);

    if (!scan.LoadPointsIntoBoard(progress)) {
        ShowError(start.BoardCaption, start.LoadFailureText);
        return false;
    }
    ShowDone(start, start.LoadDoneText);

    if (start.BeforeStart)
        start.BeforeStart();
    start.SetDataLoaded();
    start.Start();
    return true;
}
