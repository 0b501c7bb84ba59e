#pragma once

#include "core/export/LasWriter.h"

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class TKarotChartSink;
class TKarotRun;

// "Открыть данные каротажа...", "Экспорт в CSV..." and "Экспорт в LAS...": a finished run's data
// file drawn again on the logging chart, the CSV of a run for spreadsheets and its LAS for log
// viewers. The logging chart's context menu and the main menu "Каротаж" share these actions.
//
// Opening is refused while a run is active (the run owns the chart); the action then says so in
// its text and hint. Export takes the file opened last, or the current run's file when a run
// began after it (a run's file is read up to its last whole record). Files of more than
// kProgressRecords records show a progress dialog; what was wrong in a file comes in one box.
//
// The LAS export asks for the well header first (the dialog opens with the values entered last,
// kept in kLasWellFile of the working folder, the same key=value file that diron-gaz reads
// with --header). It writes the LAS of the .gaz and, when the run's gas concentration records
// (the .ppm.csv of the same base name) lie beside it, their LAS as a second file named after
// the first: OUT.las and OUT.ppm.las. A file is complete or not written at all.
class TKarotDataActions : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kProgressRecords = 10000;

    TKarotDataActions(TKarotChartSink& chart, QWidget* dialogParent);

    QAction* ActionOpenKarotData = nullptr;
    QAction* ActionExportKarotCsv = nullptr;
    QAction* ActionExportKarotLas = nullptr;

    static QString LasWellFileName() { return QStringLiteral("LasWell.cfg"); }

    // The logging run these actions report on (the session's); none: no run is active and there
    // is no run's file. It must outlive these actions or be set back to none.
    void SetRun(const TKarotRun* run);

    // Brings the actions' state and texts up to date with the run (menus call it before they
    // show).
    void Refresh();

    void OpenKarotDataClick();
    void ExportKarotCsvClick();
    void ExportKarotLasClick();

    // The file opened last; empty before.
    const QString& OpenedFileName() const { return openedFile_; }
    // The file "Экспорт в CSV..." writes out; empty when there is none.
    QString ExportSourceFileName() const;

    // Ask for the .gaz file to open and for the CSV file to write (proposing a name); empty when
    // the operator cancels (tests replace them).
    std::function<QString()> AskGazFileName;
    std::function<QString(const QString& proposed)> AskCsvFileName;
    // The well header for the LAS (false when the operator cancels) and the LAS file to write.
    std::function<bool(TLasWell& well)> AskLasWell;
    std::function<QString(const QString& proposed)> AskLasFileName;

private:
    bool OpenKarotData(const QString& path);
    bool ExportKarotCsv(const QString& source, const QString& target);
    enum class TLasSource { Gaz, PpmByTime, PpmByDepth };
    bool ExportKarotLas(const QString& source, const QString& target, const TLasWell& well,
                        TLasSource kind);

    bool RunActive() const;

    TKarotChartSink& chart_;
    const TKarotRun* run_ = nullptr;
    QWidget* dialogParent_;
    QString openedFile_;
    QString runAtOpen_; // the current run's file name when the file was opened
};
