#pragma once

#include "core/report/ReportComposer.h"
#include "ui/windowbase/WindowLink.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QTableWidget;
class QTextEdit;
class TCodePackage;
class TReportMidiChildForm;
class TSpectrumAxes;

// The texts of a grid row exactly as shown, column 0 first (empty for a missing cell).
QStringList GridRowTexts(const QTableWidget& grid, int row);

// The report set-up dialog "Формирование отчета.": the operator writes a title and a note,
// picks the sections and one chart variant, and makes the report: "Создать отчет" shows it in a
// print preview, "Сохранить в PDF" writes it to a file. The dialog is created once at program
// start and kept, so what the operator entered stays; "Отмена" hides it.
class TSetupReportForm : public QDialog {
    Q_OBJECT
public:
    // Where reports read from. Each part may be missing (its window not created yet, or gone at
    // shutdown): its section then has no lines and the chart keeps the design's axes.
    struct Sources {
        TCodePackage* Package = nullptr;
        // The spectrum chart: the report draws with the axes it shows.
        TWindowLink<TSpectrumAxes> Chart;
        QPointer<QTableWidget> GridKalibr; // rows follow the calibration table
        QPointer<QTableWidget> PowerGrid;  // rows 1 ... 11
        // The logging ranges in table order with the texts of their GridKarot rows.
        std::function<QList<TReportRange>()> KarotRanges;
        // The composition of the logging run's last cycle, when there is one.
        std::function<std::optional<TGasComposition>()> Gas;
        // Where the report window shows; a window of its own without it.
        QPointer<QMdiArea> MdiArea;
    };

    explicit TSetupReportForm(QWidget* parent = nullptr);
    ~TSetupReportForm() override;

    void SetSources(const Sources& sources) { sources_ = sources; }

    QLineEdit* Edit1() const { return edit1_; }
    QTextEdit* RichEdit1() const { return richEdit1_; }
    // 1 calibration section, 2 logging section, 7 power section; 3 ... 6 the chart variants
    // (tags 0 ... 3).
    QCheckBox* JvXPCheckbox(int n) const;
    // The gas composition and ratios section (checked at first).
    QCheckBox* GasSectionBox() const { return gasSection_; }
    QPushButton* BitBtn1() const { return create_; }
    QPushButton* BitBtn2() const { return cancel_; }
    QPushButton* SavePdfButton() const { return savePdf_; }

    TReportChoices Choices() const;
    // What the other windows show now. The caller holds the chart lock.
    TReportSources GatherSources() const;

    // "Создать отчет": a new report window, filled, previewed, then freed.
    void BitBtn1Click();
    // "Сохранить в PDF": the same report written to a file the operator names.
    void SavePdfClick();

    // Shows the preview of a filled report and returns when it is closed (tests replace it).
    std::function<void(TReportMidiChildForm&)> PreviewReport;
    // Asks for the PDF file's name, proposing one; empty when the operator cancels (tests
    // replace it).
    std::function<QString(const QString& proposed)> AskPdfFileName;

private:
    void BuildControls();
    void VariantClick(int tag);
    // Creates the report window (shown, and current where there is an MDI area) and fills it.
    TReportMidiChildForm* CreateReport(bool show);
    void FreeReport(QPointer<TReportMidiChildForm>& form);

    Sources sources_;
    QLineEdit* edit1_ = nullptr;
    QTextEdit* richEdit1_ = nullptr;
    QCheckBox* sections_[3] = {nullptr, nullptr, nullptr}; // JvXPCheckbox2, 1, 7
    QCheckBox* gasSection_ = nullptr;
    QCheckBox* variants_[4] = {nullptr, nullptr, nullptr, nullptr}; // JvXPCheckbox3 ... 6
    QPushButton* cancel_ = nullptr;
    QPushButton* create_ = nullptr;
    QPushButton* savePdf_ = nullptr;
};

// The set-up dialog of the running program (null before it is created and after it is gone).
extern TSetupReportForm* SetupReportForm;
