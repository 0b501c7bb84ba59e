/*
 * Runs the report setup dialog. It collects a title, a note, which sections to include and one
 * report variant, then builds a report window from the program's data sources. The choices in
 * Choices() and the data in GatherSources() are joined by ComposeReport while the chart lock is
 * held, and the result fills a TReportMidiChildForm. The Create button previews that form, and the
 * PDF button saves it to a chosen file. In both cases the form is freed afterwards, even when an
 * exception is thrown. The global SetupReportForm points at the live dialog.
 */
#include "ui/report/ReportSetupDialog.h"

#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/message/MessageService.h"
#include "core/spectrum/ChartLock.h"
#include "core/spectrum/SpectrumAxes.h"
#include "ui/report/ReportWindow.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMutexLocker>
#include <QPushButton>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

// Set by the dialog's constructor; its destructor clears it only while it still points at that
// dialog.
TSetupReportForm* SetupReportForm = nullptr;

namespace {

// Grid rows 1 through 11 of the power grid, first four columns each, become the power band's rows.
constexpr int kPowerFirstRow = 1;
constexpr int kPowerLastRow = 11;
constexpr int kPowerColumns = 4;

// The chart's design axes, for a report made without the spectrum chart.
constexpr TReportAxis kDesignIntensityAxis{false, false, false, 0.0, 4096.0};
constexpr TReportAxis kDesignMassAxis{false, false, false, 0.0, 200.0};

// Keeps a button disabled while its handler runs, on every way out.
class ButtonBusy {
public:
    // The QPointer below means the destructor skips a button that was destroyed while the handler
    // ran.
    explicit ButtonBusy(QPushButton* button) : button_(button) { button_->setEnabled(false); }
    ~ButtonBusy() {
        if (button_)
            button_->setEnabled(true);
    }
    ButtonBusy(const ButtonBusy&) = delete;
    ButtonBusy& operator=(const ButtonBusy&) = delete;

private:
    QPointer<QPushButton> button_;
};

QCheckBox* AddCheckBox(QWidget* group, QLayout* layout, const QString& name,
                       const QString& caption) {
    auto* box = new QCheckBox(caption, group);
    box->setObjectName(name);
    box->setChecked(false);
    layout->addWidget(box);
    return box;
}

QString AskPdfFileNameInDialog(QWidget* parent, const QString& proposed) {
    QString name = QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить отчет в PDF"),
                                                proposed, QStringLiteral("PDF (*.pdf)"));
    // An empty name means the operator cancelled. A name with no extension gets .pdf, so "report"
    // becomes "report.pdf", while "report.v2" is kept as it is.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".pdf");
    return name;
}

} // namespace

// Returns one entry per grid column; a cell with no item gives an empty string.
QStringList GridRowTexts(const QTableWidget& grid, int row) {
    QStringList texts;
    for (int column = 0; column < grid.columnCount(); ++column) {
        const QTableWidgetItem* item = grid.item(row, column);
        texts.append(item ? item->text() : QString());
    }
    return texts;
}

TSetupReportForm::TSetupReportForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SetupReportForm"));
    setWindowTitle(QStringLiteral("Формирование отчета."));
    BuildControls();
    // The design's size, wider only where a check box's text needs the room.
    setFixedSize(std::max(333, minimumSizeHint().width()), 435);
    // These handler members hold the dialog-based defaults; the click handlers call whatever they
    // hold.
    PreviewReport = [this](TReportMidiChildForm& form) { form.Preview(this); };
    AskPdfFileName = [this](const QString& proposed) {
        return AskPdfFileNameInDialog(this, proposed);
    };
    SetupReportForm = this;
}

TSetupReportForm::~TSetupReportForm() {
    if (SetupReportForm == this)
        SetupReportForm = nullptr;
}

void TSetupReportForm::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);

    auto* titleGroup = new QGroupBox(QStringLiteral("Название отчета :"), this);
    auto* titleLayout = new QVBoxLayout(titleGroup);
    edit1_ = new QLineEdit(QStringLiteral("Введите  название отчета."), titleGroup);
    edit1_->setObjectName(QStringLiteral("Edit1"));
    edit1_->setMaxLength(40);
    titleLayout->addWidget(edit1_);
    layout->addWidget(titleGroup);

    auto* noteGroup = new QGroupBox(QStringLiteral("Примечание:"), this);
    auto* noteLayout = new QVBoxLayout(noteGroup);
    richEdit1_ = new QTextEdit(noteGroup);
    richEdit1_->setObjectName(QStringLiteral("RichEdit1"));
    richEdit1_->setAcceptRichText(false);
    richEdit1_->setPlainText(QStringLiteral("отсутствует."));
    noteLayout->addWidget(richEdit1_);
    layout->addWidget(noteGroup, 1);

    auto* sectionGroup =
        new QGroupBox(QStringLiteral("Включаемые параметры работы прибора."), this);
    auto* sectionLayout = new QVBoxLayout(sectionGroup);
    sectionLayout->setSpacing(2);
    // sections_ keeps the order logging, calibration, power, which differs from the numbers in the
    // object names. JvXPCheckbox maps those numbers back.
    sections_[0] = AddCheckBox(sectionGroup, sectionLayout, QStringLiteral("JvXPCheckbox2"),
                               QStringLiteral("Отобразить  раздел каротажных диапазонов масс."));
    sections_[1] = AddCheckBox(sectionGroup, sectionLayout, QStringLiteral("JvXPCheckbox1"),
                               QStringLiteral("Отобразить  раздел калибровочных диапазонов масс."));
    sections_[2] = AddCheckBox(sectionGroup, sectionLayout, QStringLiteral("JvXPCheckbox7"),
                               QStringLiteral("Отобразить  раздел настроек блока питания."));
    gasSection_ = AddCheckBox(sectionGroup, sectionLayout, QStringLiteral("GasSectionCheckbox"),
                              QStringLiteral("Отобразить  состав газа и отношения газов."));
    // Only the gas section is included by default; the other sections start unchecked.
    gasSection_->setChecked(true);
    layout->addWidget(sectionGroup);

    auto* variantGroup = new QGroupBox(QStringLiteral("Варианты отчета"), this);
    auto* variantLayout = new QVBoxLayout(variantGroup);
    variantLayout->setSpacing(2);
    const QString captions[4] = {
        QStringLiteral("Калибровка диапазонов масс."),
        QStringLiteral("Каротаж (спектр диапазонов масс)."),
        QStringLiteral("Каротаж (график режима каротажа)."),
        QStringLiteral("Каротаж (круговой сектор по процентному составу)."),
    };
    for (int tag = 0; tag < 4; ++tag) {
        variants_[tag] = AddCheckBox(variantGroup, variantLayout,
                                     QStringLiteral("JvXPCheckbox%1").arg(tag + 3), captions[tag]);
        variants_[tag]->setProperty("tag", tag);
        // clicked fires only on user action, not on setChecked. VariantClick therefore does not
        // trigger itself.
        connect(variants_[tag], &QCheckBox::clicked, this, [this, tag] { VariantClick(tag); });
    }
    // Offered, but there is no such chart to put into a report.
    variants_[int(ReportVariant::KarotChart)]->setEnabled(false);
    layout->addWidget(variantGroup);

    auto* buttons = new QHBoxLayout;
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    savePdf_ = new QPushButton(QStringLiteral("Сохранить в PDF"), this);
    savePdf_->setObjectName(QStringLiteral("SavePdfButton"));
    create_ = new QPushButton(QStringLiteral("Создать отчет"), this);
    create_->setObjectName(QStringLiteral("BitBtn1"));
    create_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(savePdf_);
    buttons->addWidget(create_);
    layout->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(create_, &QPushButton::clicked, this, &TSetupReportForm::BitBtn1Click);
    connect(savePdf_, &QPushButton::clicked, this, &TSetupReportForm::SavePdfClick);
}

// Maps a design checkbox number to its box: 1 and 2 are crossed over, 7 is the power box, and 3 to
// 6 are the variants in tag order. Any other number gives nullptr.
QCheckBox* TSetupReportForm::JvXPCheckbox(int n) const {
    switch (n) {
    case 1:
        return sections_[1];
    case 2:
        return sections_[0];
    case 7:
        return sections_[2];
    case 3:
    case 4:
    case 5:
    case 6:
        return variants_[n - 3];
    default:
        return nullptr;
    }
}

void TSetupReportForm::VariantClick(int tag) {
    // This makes the variant boxes act as one choice. Clicking a box that is already checked
    // leaves it checked, not cleared.
    for (QCheckBox* box : variants_)
        box->setChecked(false);
    variants_[tag]->setChecked(true);
}

TReportChoices TSetupReportForm::Choices() const {
    TReportChoices choices;
    choices.Title = edit1_->text();
    choices.Note = richEdit1_->toPlainText();
    for (int tag = 0; tag < 4; ++tag) {
        // If several were checked, the last one wins. If none is checked, Variant keeps the
        // default of TReportChoices.
        if (variants_[tag]->isChecked())
            choices.Variant = ReportVariant(tag);
    }
    choices.KarotSection = sections_[0]->isChecked();
    choices.CalibrSection = sections_[1]->isChecked();
    choices.PowerSection = sections_[2]->isChecked();
    choices.GasSection = gasSection_->isChecked();
    return choices;
}

TReportSources TSetupReportForm::GatherSources() const {
    TReportSources sources;
    sources.LeftAxis = kDesignIntensityAxis;
    sources.BottomAxis = kDesignMassAxis;
    if (const TSpectrumAxes* chart = sources_.Chart) {
        const TSpectrumAxisState axes = chart->AxisState();
        const bool intensityAuto = axes.IntensityAutoScale;
        // The spectrum chart has one autoscale flag per axis, so it sets the general flag and both
        // per-bound flags alike.
        sources.LeftAxis = {intensityAuto, intensityAuto, intensityAuto, axes.IntensityMinimum,
                            axes.IntensityMaximum};
        const bool massAuto = axes.MassAutoScale;
        sources.BottomAxis = {massAuto, massAuto, massAuto, axes.MassMinimum, axes.MassMaximum};
    }
    for (int i = 0; i < int(CalibrCount()); ++i) {
        TReportRange range;
        // Without the calibration grid a range still carries its codes and colour, with no cell
        // texts.
        if (sources_.GridKalibr)
            range.Cells = GridRowTexts(*sources_.GridKalibr, i);
        range.StartCode = CalibrStartCode(i);
        range.EndCode = CalibrEndCode(i);
        range.Color = CalibrColor(i);
        sources.CalibrRanges.append(range);
    }
    if (sources_.KarotRanges)
        sources.KarotRanges = sources_.KarotRanges();
    if (sources_.Gas)
        sources.Gas = sources_.Gas();
    if (const QTableWidget* grid = sources_.PowerGrid) {
        for (int row = kPowerFirstRow; row <= kPowerLastRow; ++row)
            sources.PowerRows.append(GridRowTexts(*grid, row).mid(0, kPowerColumns));
    }
    return sources;
}

TReportMidiChildForm* TSetupReportForm::CreateReport(bool show) {
    auto* form = new TReportMidiChildForm;
    if (show) {
        // Inside an MDI area the form becomes the active sub-window; otherwise it is shown as its
        // own window.
        if (QMdiArea* area = sources_.MdiArea) {
            QMdiSubWindow* sub = area->addSubWindow(form);
            sub->show();
            area->setActiveSubWindow(sub);
        } else {
            form->show();
        }
    }
    // The guard lets FreeReport see whether the form has already been destroyed.
    QPointer<TReportMidiChildForm> guard(form);
    try {
        // Everything the report reads is read under the chart lock, released before the
        // report is shown.
        QMutexLocker lock(&ChartLock());
        const TReportSources sources = GatherSources();
        std::unique_ptr<TCodePackage> spare;
        TCodePackage* package = sources_.Package;
        // Without a package a temporary empty one is used; it is freed when the try block ends.
        if (!package)
            package = (spare = std::make_unique<TCodePackage>()).get();
        form->Fill(ComposeReport(Choices(), sources, *package, QDateTime::currentDateTime()));
    } catch (...) {
        // The form is freed before the exception goes on, so a failed fill leaves no half-built
        // window behind.
        FreeReport(guard);
        throw;
    }
    return form;
}

void TSetupReportForm::FreeReport(QPointer<TReportMidiChildForm>& form) {
    // The window may have been closed (and freed) by the operator in the meantime.
    if (!form)
        return;
    QWidget* frame = form;
    // A form inside an MDI area is deleted through its sub-window, so no empty frame is left
    // behind.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        frame = sub;
    delete frame;
}

void TSetupReportForm::BitBtn1Click() {
    ButtonBusy busy(create_);
    QPointer<TReportMidiChildForm> form = CreateReport(true);
    try {
        PreviewReport(*form);
    } catch (...) {
        FreeReport(form);
        throw;
    }
    // After the preview returns, the report window is freed; a report does not outlive its
    // preview.
    FreeReport(form);
}

void TSetupReportForm::SavePdfClick() {
    ButtonBusy busy(savePdf_);
    const QString path =
        AskPdfFileName(WorkFilePath(DefaultReportPdfName(QDateTime::currentDateTime())));
    if (path.isEmpty())
        return;
    // The form is never shown, since it is needed only to write the file.
    QPointer<TReportMidiChildForm> form = CreateReport(false);
    bool saved = false;
    try {
        saved = form->SavePdf(path);
    } catch (...) {
        FreeReport(form);
        throw;
    }
    FreeReport(form);
    // The form is already freed when the error is shown; only the path is needed for the message.
    if (!saved)
        ShowError(QStringLiteral("Сохранение отчета"),
                  QStringLiteral("Не удалось записать файл отчета\n") + path);
}
