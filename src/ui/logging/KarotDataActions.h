#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QWidget;
class TKarotChartSink;

// "Открыть данные каротажа..." and "Экспорт в CSV...": a finished run's data file drawn again on
// the logging chart, and the CSV of a run for spreadsheets. The logging chart's context menu and
// the main menu "Каротаж" share these two actions.
//
// Opening is refused while a run is active (the run owns the chart); the action then says so in
// its text and hint. Export takes the file opened last, or the current run's file when a run
// began after it (a run's file is read up to its last whole record). Files of more than
// kProgressRecords records show a progress dialog; what was wrong in a file comes in one box.
class TKarotDataActions : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kProgressRecords = 10000;

    TKarotDataActions(TKarotChartSink& chart, QWidget* dialogParent);

    QAction* ActionOpenKarotData = nullptr;
    QAction* ActionExportKarotCsv = nullptr;

    // Brings the actions' state and texts up to date with the run (menus call it before they
    // show).
    void Refresh();

    void OpenKarotDataClick();
    void ExportKarotCsvClick();

    // The file opened last; empty before.
    const QString& OpenedFileName() const { return openedFile_; }
    // The file "Экспорт в CSV..." writes out; empty when there is none.
    QString ExportSourceFileName() const;

    // Ask for the .gaz file to open and for the CSV file to write (proposing a name); empty when
    // the operator cancels (tests replace them).
    std::function<QString()> AskGazFileName;
    std::function<QString(const QString& proposed)> AskCsvFileName;

private:
    bool OpenKarotData(const QString& path);
    bool ExportKarotCsv(const QString& source, const QString& target);

    TKarotChartSink& chart_;
    QWidget* dialogParent_;
    QString openedFile_;
    QString runAtOpen_; // the current run's file name when the file was opened
};
