/*
 * Builds the lag page out of three fixed-size tables, a rate spin box, three figure labels and an
 * apply button, and keeps the last applied settings in settings_. SetSettings fills the tables
 * through LagTableCells. Apply reads every row back through LagTableLine and ParseLagSettingsLine
 * into a fresh TLagSettings, and only when all rows parse does it replace settings_ and emit
 * Applied. ShowFigures recomputes the figures from settings_ and the rig's rate whenever either
 * changes, so the labels show the applied settings and not values typed but not yet applied.
 */
#include "ui/shell/LagSettingsPage.h"

#include "core/message/MessageService.h"
#include "ui/windowbase/Hint.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Caption of the warning box Apply shows for a bad row.
const QString kCaption = QStringLiteral("Отставание");
// Pixel height shared by rows and header; the table's fixed height is computed from it.
constexpr int kRowHeight = 17;

// Makes a table of rows × columns cells, with its height fixed to hold the header, every row and
// the frame, and with scroll bars off so no row can be hidden. For 3 rows: a 19-pixel header plus
// 3 × 17 = 51 gives 70, plus twice the frame width.
QTableWidget* Table(const char* name, const QStringList& columns, int rows, QWidget* parent) {
    auto* table = new QTableWidget(rows, int(columns.size()), parent);
    table->setObjectName(QLatin1String(name));
    table->setHorizontalHeaderLabels(columns);
    table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    table->verticalHeader()->setFixedWidth(16);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setFixedHeight(kRowHeight + 2);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFixedHeight(table->horizontalHeader()->height() + kRowHeight * rows +
                          2 * table->frameWidth());
    // Every cell gets an item here, so item(row, column) in Fill and Apply is never null.
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns.size(); ++column)
            table->setItem(row, column, new QTableWidgetItem);
    }
    return table;
}

// QList::value gives an empty list or string for a missing row or column, so cells beyond the
// given data are cleared rather than keeping old text.
void Fill(QTableWidget* table, const QList<QStringList>& rows) {
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column)
            table->item(row, column)->setText(rows.value(row).value(column));
    }
}

} // namespace

TLagSettingsPage::TLagSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LagSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    // Adds a label above the widget added next.
    auto caption = [&](const QString& text) { layout->addWidget(new QLabel(text, this)); };

    caption(QStringLiteral("Ствол (сверху вниз)"));
    LagHole = Table("LagHole", {QStringLiteral("Ø, мм"), QStringLiteral("Низ, м")}, 3, this);
    SetHint(LagHole, QStringLiteral("Участки ствола: внутренний диаметр (обсадной колонны или "
                                    "долота) и глубина низа участка."));
    layout->addWidget(LagHole);
    caption(QStringLiteral("Колонна (от долота вверх)"));
    LagString =
        Table("LagString", {QStringLiteral("Ø нар., мм"), QStringLiteral("Длина, м")}, 3, this);
    SetHint(LagString, QStringLiteral("Участки бурильной колонны от долота вверх: УБТ, "
                                      "бурильные трубы; верхний доходит до устья."));
    layout->addWidget(LagString);
    caption(QStringLiteral("Насосы"));
    LagPumps =
        Table("LagPumps",
              {QStringLiteral("Втулка"), QStringLiteral("Ход"), QStringLiteral("КПД %")}, 2, this);
    SetHint(LagPumps, QStringLiteral("Трехпоршневые насосы: диаметр втулки и длина хода, мм; "
                                     "объемный КПД, %."));
    layout->addWidget(LagPumps);
    LagRate = new QDoubleSpinBox(this);
    LagRate->setObjectName(QStringLiteral("LagRate"));
    // Typed rate, used only while the rig sends none.
    LagRate->setRange(0.0, 500.0);
    LagRate->setDecimals(1);
    LagRate->setSuffix(QStringLiteral(" ход/мин"));
    SetHint(LagRate, QStringLiteral("Темп насосов, пока буровая его не передает."));
    layout->addWidget(LagRate);
    LagVolume = new QLabel(this);
    LagVolume->setObjectName(QStringLiteral("LagVolume"));
    LagStrokes = new QLabel(this);
    LagStrokes->setObjectName(QStringLiteral("LagStrokes"));
    LagTime = new QLabel(this);
    LagTime->setObjectName(QStringLiteral("LagTime"));
    // Wraps because the time text carries the rate and its source.
    LagTime->setWordWrap(true);
    layout->addWidget(LagVolume);
    layout->addWidget(LagStrokes);
    layout->addWidget(LagTime);
    LagApply = new QPushButton(QStringLiteral("Применить"), this);
    LagApply->setObjectName(QStringLiteral("LagApply"));
    layout->addWidget(LagApply);
    layout->addStretch(1);
    connect(LagApply, &QPushButton::clicked, this, &TLagSettingsPage::Apply);
    // Fills the labels from the default settings_ before any settings are set.
    ShowFigures();
}

// Replaces the settings without emitting Applied; the spin box clamps the rate to 0 … 500.
void TLagSettingsPage::SetSettings(const TLagSettings& settings) {
    settings_ = settings;
    Fill(LagHole, LagTableCells(settings, TLagTable::Hole));
    Fill(LagString, LagTableCells(settings, TLagTable::String));
    Fill(LagPumps, LagTableCells(settings, TLagTable::Pumps));
    LagRate->setValue(settings.StrokesPerMinute);
    ShowFigures();
}

// An empty value makes ShowFigures fall back to the rate typed in LagRate.
void TLagSettingsPage::SetRigStrokeRate(std::optional<double> strokesPerMinute) {
    rigRate_ = strokesPerMinute;
    ShowFigures();
}

void TLagSettingsPage::Apply() {
    // Starts from a fresh TLagSettings, so rows cleared in the tables do not survive from the
    // previous settings.
    TLagSettings read;
    const struct {
        QTableWidget* Table;
        TLagTable Kind;
        const char* Name;
    } tables[] = {{LagHole, TLagTable::Hole, "Ствол"},
                  {LagString, TLagTable::String, "Колонна"},
                  {LagPumps, TLagTable::Pumps, "Насосы"}};
    for (const auto& table : tables) {
        for (int row = 0; row < table.Table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < table.Table->columnCount(); ++column) {
                const QString cell = table.Table->item(row, column)->text().trimmed();
                // Blank cells are skipped, so a row of blanks is no row; a partly filled row
                // passes fewer cells and the parser judges it.
                if (!cell.isEmpty())
                    cells.append(cell);
            }
            if (cells.isEmpty())
                continue;
            QString what;
            // The first bad row stops the whole read: the warning names the table and the 1-based
            // row, for example "Насосы, строка 2: …", and settings_ stays as it was, with no
            // Applied.
            if (!ParseLagSettingsLine(LagTableLine(table.Kind, cells), &read, &what)) {
                ShowWarning(kCaption, QStringLiteral("%1, строка %2: %3")
                                          .arg(QString::fromUtf8(table.Name))
                                          .arg(row + 1)
                                          .arg(what));
                return;
            }
        }
    }
    // The rate is read only after every table has parsed.
    read.StrokesPerMinute = LagRate->value();
    settings_ = read;
    ShowFigures();
    emit Applied(settings_);
}

// Numbers are formatted in the default QLocale, so the decimal separator follows the system.
void TLagSettingsPage::ShowFigures() {
    const TLagFigures figures = ComputeLagFigures(settings_, rigRate_);
    const QLocale locale;
    LagVolume->setText(QStringLiteral("Объем затрубья: %1 м³")
                           .arg(locale.toString(figures.AnnularVolume, 'f', 2)));
    // A lag of zero or less shows a dash instead of a number.
    LagStrokes->setText(QStringLiteral("Отставание: %1 ход.")
                            .arg(figures.LagStrokes > 0.0
                                     ? locale.toString(figures.LagStrokes, 'f', 0)
                                     : QStringLiteral("—")));
    // The rig's rate takes precedence over the typed one, and "(буровая)" marks it; when
    // LagMinutes is empty the text says there is no pump rate.
    const double rate = rigRate_ ? *rigRate_ : settings_.StrokesPerMinute;
    LagTime->setText(figures.LagMinutes
                         ? QStringLiteral("%1 мин при %2 ход/мин%3")
                               .arg(locale.toString(*figures.LagMinutes, 'f', 1),
                                    locale.toString(rate, 'f', 1),
                                    rigRate_ ? QStringLiteral(" (буровая)") : QString())
                         : QStringLiteral("Время: — (нет темпа насосов)"));
}
