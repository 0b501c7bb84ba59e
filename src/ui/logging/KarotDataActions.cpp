/*
 * Builds the three logging-data actions (open a .gaz onto the chart, export to CSV, export to LAS)
 * and runs their click handlers, which ask for files and the well header through replaceable
 * std::function hooks. Refresh derives every action's state from the run set by SetRun and from
 * the file opened last, through ExportSourceFileName. Reading and writing are done by core helpers
 * that report to a TReadProgress. Each output goes through QSaveFile and is committed only when
 * its helper succeeds; otherwise it is cancelled. The LAS export is a chain: load and save the
 * well header, write the .gaz LAS, then optionally the concentration LAS files beside it.
 */
#include "ui/logging/KarotDataActions.h"

#include "core/export/GazLas.h"
#include "core/export/LasWellFile.h"
#include "core/export/PpmCsvDepthLas.h"
#include "core/export/PpmCsvLas.h"
#include "core/files/SaveWholeFile.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazChartPlot.h"
#include "core/gaz/GazCsv.h"
#include "core/gaz/GazRemarks.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "ui/logging/LasWellDialog.h"
#include "ui/windowbase/ActionGuard.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QSaveFile>

#include <memory>

namespace {

// AskGazFileNameInDialog uses this text minus its last three characters as the dialog title, so it
// must keep ending in "...".
const QString kOpenText = QStringLiteral("Открыть данные каротажа...");
const QString kOpenHint =
    QStringLiteral("Показать на графике каротажа данные завершенного каротажа");
const QString kOpenBusyText = QStringLiteral("Открыть данные каротажа... (идет каротаж)");
const QString kOpenBusyHint =
    QStringLiteral("Идет каротаж: данные можно открыть после его остановки");
const QString kExportText = QStringLiteral("Экспорт в CSV...");
const QString kExportHint = QStringLiteral("Записать данные каротажа в файл CSV");
const QString kLasText = QStringLiteral("Экспорт в LAS...");
const QString kLasHint = QStringLiteral("Записать данные каротажа в файл LAS 2.0");
const QString kLasCaption = QStringLiteral("Экспорт в LAS");
const QString kDataCaption = QStringLiteral("Данные каротажа");
const QString kExportCaption = QStringLiteral("Экспорт в CSV");

// The progress of reading a file: a dialog only for long files, created on the first report.
class TReadProgress {
public:
    TReadProgress(QWidget* parent, QString label) : parent_(parent), label_(std::move(label)) {}

    // Called by the core readers with records done and the total; returns at once when the total
    // is at most kProgressRecords (10000), so short files never show a dialog.
    void operator()(qint64 done, qint64 total) {
        if (total <= TKarotDataActions::kProgressRecords)
            return;
        // The dialog is created lazily, on the first report of a long file, and then reused for
        // every later report.
        if (!dialog_) {
            // A null cancel text leaves the dialog without a cancel button, so the operator cannot
            // stop a read from here; the range is per mille.
            dialog_ = std::make_unique<QProgressDialog>(label_, QString(), 0, 1000, parent_);
            dialog_->setWindowTitle(kDataCaption);
            dialog_->setWindowModality(Qt::WindowModal);
            // Zero minimum duration shows the dialog at once instead of after QProgressDialog's
            // default delay.
            dialog_->setMinimumDuration(0);
        }
        // Multiplying in qint64 before the cast avoids overflow on long files: 25000 done of 50000
        // gives 25000000 / 50000 = 500.
        dialog_->setValue(int(done * 1000 / total));
    }

private:
    QWidget* parent_;
    QString label_;
    // Owned here, so the dialog closes when the TReadProgress goes out of scope; callers keep it
    // in an inner block so it is gone before any message box appears.
    std::unique_ptr<QProgressDialog> dialog_;
};

QString AskGazFileNameInDialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, kOpenText.chopped(3), WorkDir(),
                                        QStringLiteral("Данные каротажа (*.gaz);;Все файлы (*)"));
}

QString AskCsvFileNameInDialog(QWidget* parent, const QString& proposed) {
    QString name = QFileDialog::getSaveFileName(parent, kExportCaption, proposed,
                                                QStringLiteral("CSV (*.csv)"));
    // The .csv suffix is added only when the chosen name has none: "out" becomes "out.csv", while
    // "out.txt" is kept as typed.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".csv");
    return name;
}

QString AskLasFileNameInDialog(QWidget* parent, const QString& proposed) {
    QString name =
        QFileDialog::getSaveFileName(parent, kLasCaption, proposed, QStringLiteral("LAS (*.las)"));
    // Same rule as the CSV name: "out" becomes "out.las", while a name with any suffix is kept.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".las");
    return name;
}

// On acceptance the caller's well is replaced by the dialog's trimmed values; on cancel it stays
// untouched and false is returned.
bool AskLasWellInDialog(QWidget* parent, TLasWell& well) {
    TLasWellDialog dialog(well, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    well = dialog.Well();
    return true;
}

// The .ppm.csv of a run's .gaz: the same folder and base name.
QString PpmCsvBeside(const QString& gazPath) {
    const QFileInfo info(gazPath);
    // completeBaseName drops only the last suffix, so "/d/run.gaz" gives "/d/run.ppm.csv" and
    // "/d/a.b.gaz" gives "/d/a.b.ppm.csv".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ppm.csv"));
}

// OUT.las -> OUT.ppm.las
QString PpmLasBeside(const QString& lasPath) {
    const QFileInfo info(lasPath);
    // Only the last suffix is replaced: "/o/OUT.las" becomes "/o/OUT.ppm.las".
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".ppm.las"));
}

// OUT.las -> OUT.depth.las
QString DepthLasBeside(const QString& lasPath) {
    const QFileInfo info(lasPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".depth.las"));
}

// The range names in table order, index 0 to KarotCount() - 1, used to name the CSV slots and the
// LAS curves.
QStringList TableRangeNames() {
    QStringList names;
    for (int i = 0; i < KarotCount(); ++i)
        names.append(KarotName(i));
    return names;
}

} // namespace

// The QObject parent is the dialog parent, so these actions are deleted with that widget.
TKarotDataActions::TKarotDataActions(TKarotChartSink& chart, QWidget* dialogParent)
    : QObject(dialogParent), chart_(chart), dialogParent_(dialogParent) {
    ActionOpenKarotData = new QAction(kOpenText, this);
    ActionOpenKarotData->setObjectName(QStringLiteral("ActionOpenKarotData"));
    ActionExportKarotCsv = new QAction(kExportText, this);
    ActionExportKarotCsv->setObjectName(QStringLiteral("ActionExportKarotCsv"));
    ActionExportKarotCsv->setStatusTip(kExportHint);
    ActionExportKarotCsv->setToolTip(kExportHint);
    ActionExportKarotLas = new QAction(kLasText, this);
    ActionExportKarotLas->setObjectName(QStringLiteral("ActionExportKarotLas"));
    ActionExportKarotLas->setStatusTip(kLasHint);
    ActionExportKarotLas->setToolTip(kLasHint);
    connect(ActionExportKarotLas, &QAction::triggered, this,
            &TKarotDataActions::ExportKarotLasClick);
    connect(ActionOpenKarotData, &QAction::triggered, this, &TKarotDataActions::OpenKarotDataClick);
    connect(ActionExportKarotCsv, &QAction::triggered, this,
            &TKarotDataActions::ExportKarotCsvClick);
    // The default hooks capture this and show their dialogs over dialogParent_.
    AskGazFileName = [this] { return AskGazFileNameInDialog(dialogParent_); };
    AskCsvFileName = [this](const QString& proposed) {
        return AskCsvFileNameInDialog(dialogParent_, proposed);
    };
    AskLasWell = [this](TLasWell& well) { return AskLasWellInDialog(dialogParent_, well); };
    AskLasFileName = [this](const QString& proposed) {
        return AskLasFileNameInDialog(dialogParent_, proposed);
    };
    // At construction there is no run and no opened file, so opening is enabled and both exports
    // start disabled.
    Refresh();
}

// Refresh runs right away so the texts and enabled states follow the new run, or its absence,
// before any menu shows.
void TKarotDataActions::SetRun(const TKarotRun* run) {
    run_ = run;
    Refresh();
}

bool TKarotDataActions::RunActive() const {
    return run_ && run_->Running();
}

void TKarotDataActions::Refresh() {
    const bool running = RunActive();
    ActionOpenKarotData->setEnabled(!running);
    // While a run is active, the open action's text, status tip and tool tip all switch to the
    // busy versions that explain why it is disabled.
    ActionOpenKarotData->setText(running ? kOpenBusyText : kOpenText);
    ActionOpenKarotData->setStatusTip(running ? kOpenBusyHint : kOpenHint);
    ActionOpenKarotData->setToolTip(running ? kOpenBusyHint : kOpenHint);
    // Each export is enabled only when there is a source file; both call ExportSourceFileName, so
    // the two always agree.
    ActionExportKarotCsv->setEnabled(!ExportSourceFileName().isEmpty());
    ActionExportKarotLas->setEnabled(!ExportSourceFileName().isEmpty());
}

// The opened file wins only while the run's file name matches the one recorded at opening.
// Example: "old.gaz" is opened with no run (runAtOpen_ empty); a run then starts with file name
// "r1"; the names differ, so the run's full path is exported. With no run and no opened file, the
// result is empty.
QString TKarotDataActions::ExportSourceFileName() const {
    const QString run = run_ ? run_->FileName() : QString();
    if (!openedFile_.isEmpty() && run == runAtOpen_)
        return openedFile_;
    return run.isEmpty() ? QString() : run_->FilePath();
}

void TKarotDataActions::OpenKarotDataClick() {
    // Refresh first, since a run may have started since the menu was shown; an activation that
    // arrives while the action is disabled is dropped.
    Refresh();
    if (!ActionOpenKarotData->isEnabled())
        return;
    TActionGuard guard(ActionOpenKarotData);
    const QString path = AskGazFileName();
    // A run may have begun while the dialog was open.
    if (!path.isEmpty() && !RunActive())
        OpenKarotData(path);
    // The guard is told whether to leave the open action enabled, which depends on whether a run
    // is active now.
    guard.LeaveEnabled(!RunActive());
}

bool TKarotDataActions::OpenKarotData(const QString& path) {
    TGazDrawing drawing;
    {
        // The inner block closes the progress dialog before any error or warning box opens.
        TReadProgress progress(dialogParent_, QStringLiteral("Чтение данных каротажа..."));
        drawing = DrawGazOnChart(path, chart_, std::ref(progress));
    }
    // The file counts as opened when it drew at least one record, even with an error, or when it
    // had no error. A file that failed before any record leaves the previous opened file in place.
    if (drawing.Records > 0 || drawing.Error.isEmpty()) {
        openedFile_ = path;
        // The run's file name is recorded so that ExportSourceFileName can tell when a later run
        // takes over.
        runAtOpen_ = run_ ? run_->FileName() : QString();
    }
    if (!drawing.Error.isEmpty()) {
        ShowError(kDataCaption, QStringLiteral("Невозможно прочитать файл данных каротажа\n%1")
                                    .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // All problems, bad records and trailing bytes found while reading are merged into one warning
    // box.
    const QString remarks =
        GazRemarksText(path, drawing.Problems, drawing.BadRecords, drawing.TrailingBytes);
    if (!remarks.isEmpty())
        ShowWarning(kDataCaption, remarks);
    // Refresh enables the exports now that there is an opened file.
    Refresh();
    return true;
}

void TKarotDataActions::ExportKarotCsvClick() {
    const QString source = ExportSourceFileName();
    if (source.isEmpty()) {
        ShowInformation(kExportCaption, QStringLiteral("Нет данных каротажа для экспорта."));
        return;
    }
    TActionGuard guard(ActionExportKarotCsv);
    const QFileInfo info(source);
    // The proposed name sits in the source's folder with the source's base name: "/d/run.gaz"
    // proposes "/d/run.csv".
    const QString target =
        AskCsvFileName(info.dir().filePath(info.completeBaseName() + QStringLiteral(".csv")));
    if (!target.isEmpty())
        ExportKarotCsv(source, target);
}

bool TKarotDataActions::ExportKarotCsv(const QString& source, const QString& target) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so an existing
    // target survives a failed export.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        ShowError(
            kExportCaption,
            QStringLiteral("Невозможно создать файл\n%1").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    TGazConversion conversion;
    {
        TReadProgress progress(dialogParent_, QStringLiteral("Экспорт данных каротажа..."));
        conversion =
            ConvertGazToCsv(source, out, GazSlotNames(TableRangeNames()), std::ref(progress));
    }
    // The CSV is complete or not there at all.
    if (!conversion.Error.isEmpty() || !out.commit()) {
        // Discards the temporary file; the target stays as it was before the export.
        out.cancelWriting();
        ShowError(kExportCaption,
                  QStringLiteral("Файл CSV не записан\n%1\n\nИсточник: %2")
                      .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(source)));
        return false;
    }
    // Remarks are shown only after a successful write, as a warning rather than an error.
    const QString remarks = GazRemarksText(source, conversion.Problems, conversion.BadRecords,
                                           conversion.TrailingBytes);
    if (!remarks.isEmpty())
        ShowWarning(kExportCaption, remarks);
    return true;
}

void TKarotDataActions::ExportKarotLasClick() {
    const QString source = ExportSourceFileName();
    if (source.isEmpty()) {
        ShowInformation(kLasCaption, QStringLiteral("Нет данных каротажа для экспорта."));
        return;
    }
    TActionGuard guard(ActionExportKarotLas);
    TLasWell well;
    QString ignored; // no file yet, or a damaged one: the fields start empty
    // The header starts from the values saved last; a missing or unreadable file only leaves the
    // fields empty, and its message is discarded.
    ReadLasWellFile(WorkFilePath(LasWellFileName()), well, &ignored);
    if (!AskLasWell(well))
        return;
    // The entered header is saved before the file dialog, even if that dialog is later cancelled;
    // a save failure is only a warning, and the export goes on.
    if (!SaveWholeFile(WorkFilePath(LasWellFileName()), LasWellText(well)))
        ShowWarning(kLasCaption,
                    QStringLiteral("Невозможно сохранить данные скважины\n%1")
                        .arg(QDir::toNativeSeparators(WorkFilePath(LasWellFileName()))));
    const QFileInfo info(source);
    const QString target =
        AskLasFileName(info.dir().filePath(info.completeBaseName() + QStringLiteral(".las")));
    if (target.isEmpty())
        return;
    // The concentration files follow only when the .gaz LAS was written and a .ppm.csv with the
    // source's base name exists in the source's folder.
    if (!ExportKarotLas(source, target, well, TLasSource::Gaz) ||
        !QFile::exists(PpmCsvBeside(source)))
        return;
    // The concentrations by time and, when the run was logged with the rig's depth, by depth.
    const QString ppm = PpmCsvBeside(source);
    // Example: source "/d/run.gaz" and target "/o/OUT.las" read "/d/run.ppm.csv" and write
    // "/o/OUT.ppm.las", then "/o/OUT.depth.las" only if that file was written and the CSV holds
    // lagged depth.
    if (ExportKarotLas(ppm, PpmLasBeside(target), well, TLasSource::PpmByTime) &&
        PpmCsvHasLaggedDepth(ppm))
        ExportKarotLas(ppm, DepthLasBeside(target), well, TLasSource::PpmByDepth);
}

bool TKarotDataActions::ExportKarotLas(const QString& source, const QString& target,
                                       const TLasWell& well, TLasSource kind) {
    // True for both concentration kinds; it selects "line" wording for CSV sources and "record"
    // wording for .gaz sources in the messages below.
    const bool ppm = kind != TLasSource::Gaz;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        ShowError(
            kLasCaption,
            QStringLiteral("Невозможно создать файл\n%1").arg(QDir::toNativeSeparators(target)));
        return false;
    }
    TLasExport result;
    {
        TReadProgress progress(dialogParent_, QStringLiteral("Экспорт данных каротажа..."));
        if (kind == TLasSource::PpmByDepth) {
            // By depth takes the CSV through the depth exporter; by time, below, takes the same
            // CSV through the time exporter.
            result = ExportPpmCsvToDepthLas(source, out, {0.0, well}, std::ref(progress));
        } else if (ppm) {
            result = ExportPpmCsvToLas(source, out, well, std::ref(progress));
        } else {
            TGazLasOptions options;
            options.RangeNames = TableRangeNames();
            options.FromTable = true;
            options.Well = well;
            // The run under way may be writing its next record.
            options.AcceptCutEnd = RunActive() && source == run_->FilePath();
            result = ExportGazToLas(source, out, options, std::ref(progress));
        }
    }
    // When the exporter reports nothing to write, the target is discarded and an information box,
    // not an error, is shown. Returning false stops the chain in ExportKarotLasClick.
    if (result.NothingToWrite) {
        out.cancelWriting();
        ShowInformation(kLasCaption,
                        QStringLiteral("Файл LAS по глубине не записан: в файле концентраций нет "
                                       "циклов бурения нового ствола.\n\nИсточник: %1")
                            .arg(QDir::toNativeSeparators(source)));
        return false;
    }
    // On failure or a failed commit the target is discarded. When the exporter names a bad record,
    // its number is appended, for example ", запись 17" for a .gaz or ", строка 17" for a CSV.
    if (!result.Done() || !out.commit()) {
        out.cancelWriting();
        QString where;
        if (result.BadRecord > 0)
            where = (ppm ? QStringLiteral(", строка %1") : QStringLiteral(", запись %1"))
                        .arg(result.BadRecord);
        ShowError(kLasCaption, QStringLiteral("Файл LAS не записан\n%1\n\nИсточник: %2%3")
                                   .arg(QDir::toNativeSeparators(target),
                                        QDir::toNativeSeparators(source), where));
        return false;
    }
    // A run cut by a power loss: its last record was not finished and is not in the LAS.
    if (result.TornRecord > 0)
        ShowWarning(kLasCaption,
                    QStringLiteral("Файл LAS записан без последней %1 источника: она не дописана "
                                   "(программа остановлена во время записи).\n%2\n\nИсточник: "
                                   "%3, %4 %5")
                        .arg(ppm ? QStringLiteral("строки") : QStringLiteral("записи"),
                             QDir::toNativeSeparators(target), QDir::toNativeSeparators(source),
                             ppm ? QStringLiteral("строка") : QStringLiteral("запись"))
                        .arg(result.TornRecord));
    return true;
}
