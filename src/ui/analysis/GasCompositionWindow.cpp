/*
 * Shows one logging cycle's gas composition and, separately, a calibration line. ShowComposition
 * fills one table row per CompositionRows entry plus the time, total and fit-quality labels, and
 * clears the status label. ShowUnavailable empties and disables the table and puts a reason in the
 * status label. ShowCalibration changes only the calibration label, so it works in either state.
 * All text arrives preformatted from the CompositionText helpers; this file only places it.
 */
#include "ui/analysis/GasCompositionWindow.h"

#include "core/analysis/CompositionText.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column order matches the header labels set in the constructor; kColumns is the count.
enum Column { kColGas, kColPpm, kColLimit, kColFlag, kColumns };

// Reuses an existing item and creates one only on first use. Without ItemIsEditable, cells stay
// read-only regardless of the edit triggers. Gas and note are left-aligned; numbers are
// right-aligned.
void SetCell(QTableWidget& grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid.item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setTextAlignment(column == kColGas || column == kColFlag
                                   ? Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter)
                                   : Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        grid.setItem(row, column, item);
    }
    item->setText(text);
}

} // namespace

TGasCompositionForm::TGasCompositionForm(QWidget* parent)
    : TMidiChildForm(-1, parent), grid_(new QTableWidget(this)), time_(new QLabel(this)),
      total_(new QLabel(this)), quality_(new QLabel(this)), status_(new QLabel(this)),
      calibration_(new QLabel(this)) {
    setObjectName(QStringLiteral("GasCompositionForm"));
    setWindowTitle(kGasCompositionCaption);
    grid_->setObjectName(QStringLiteral("GridComposition"));
    grid_->setColumnCount(kColumns);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Газ"), QStringLiteral("ppm"),
                                      QStringLiteral("Предел обнаружения, ppm"),
                                      QStringLiteral("Примечание")});
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    total_->setObjectName(QStringLiteral("LabelTotalGas"));
    QFont bold = total_->font();
    bold.setBold(true);
    total_->setFont(bold);
    status_->setObjectName(QStringLiteral("LabelCompositionStatus"));
    status_->setWordWrap(true);
    calibration_->setObjectName(QStringLiteral("LabelCalibration"));
    calibration_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(time_);
    layout->addWidget(grid_, 1);
    layout->addWidget(total_);
    layout->addWidget(quality_);
    layout->addWidget(status_);
    layout->addWidget(calibration_);
    // Stays until the first composition or an unavailable reason replaces it.
    status_->setText(QStringLiteral("Концентрации появятся с первым циклом каротажа."));
    resize(580, 420);
}

void TGasCompositionForm::ShowComposition(const TGasComposition& composition) {
    const std::vector<TCompositionRow> rows = CompositionRows(composition);
    // Shrinking deletes the surplus rows; the remaining rows keep their items and only their text
    // changes. For example, 12 rows followed by 10 drops the last 2 and rewrites the first 10.
    grid_->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        const TCompositionRow& r = rows[size_t(row)];
        SetCell(*grid_, row, kColGas, r.Gas);
        SetCell(*grid_, row, kColPpm, r.Ppm);
        SetCell(*grid_, row, kColLimit, r.DetectionLimit);
        SetCell(*grid_, row, kColFlag, r.Flag);
    }
    // Re-enables the table after an earlier ShowUnavailable disabled it.
    grid_->setEnabled(true);
    time_->setText(CycleTimeText(composition));
    total_->setText(TotalGasText(composition));
    quality_->setText(FitQualityText(composition));
    // Removes the waiting message or an earlier unavailable reason.
    status_->clear();
}

void TGasCompositionForm::ShowUnavailable(const QString& reason) {
    // Dropping all rows keeps stale concentrations from showing beside the reason.
    grid_->setRowCount(0);
    grid_->setEnabled(false);
    time_->clear();
    total_->clear();
    quality_->clear();
    status_->setText(reason);
}

void TGasCompositionForm::ShowCalibration(const QString& text, bool alarm) {
    calibration_->setText(text);
    // An empty style sheet returns the label to its default colour.
    calibration_->setStyleSheet(alarm ? QStringLiteral("color: red;") : QString());
}
