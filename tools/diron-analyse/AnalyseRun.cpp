#include "AnalyseRun.h"

#include "core/analysis/PpmCsv.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kBatchLines = 8192;
constexpr qint64 kReadBlock = 1 << 20;

// One worker's share of a batch and what it made of it.
struct TSlice {
    std::vector<QByteArrayView> Lines;
    std::vector<qint64> LineNumbers;
    QByteArray Output;
    qint64 ErrorLine = 0; // 0: no error
    QString Error;
};

// Where a line's height cells go: the input's columns feed the distinct masses the analysis
// takes (ascending; of two columns of one m/z the first non-empty cell counts), and the output's
// height cells, in ascending m/z, repeat the distinct masses.
struct THeightLayout {
    std::vector<int> Masses;          // distinct, ascending
    std::vector<size_t> OfColumn;     // per height column of the input: its mass's index
    std::vector<size_t> OfOutputCell; // per height cell of the output: its mass's index
    bool Ratios = false;              // the output carries the ratio columns
};

void AnalyseSlice(TGasAnalyser& analyser, const TPpmCsvColumns& columns,
                  const THeightLayout& layout, const THeightsSelection& selection, TSlice& slice) {
    slice.Output.resize(0); // keeps its capacity for the next batch
    slice.ErrorLine = 0;
    QByteArrayView time;
    std::vector<double> cells;
    std::vector<double> heights(layout.Masses.size());
    std::vector<double> outputCells(layout.OfOutputCell.size());
    TGasComposition composition;
    const QDateTime noTime;
    // Only what the record holds: no condition number, no residual per mass.
    const TAnalysisExtras extras{false, false};
    for (size_t k = 0; k < slice.Lines.size(); ++k) {
        if (!ParsePpmCsvHeightCells(slice.Lines[k], columns, &time, &cells, &slice.Error)) {
            slice.ErrorLine = slice.LineNumbers[k];
            return;
        }
        if (!selection.TakesTime(time))
            continue;
        std::fill(heights.begin(), heights.end(), std::numeric_limits<double>::quiet_NaN());
        for (size_t c = 0; c < cells.size(); ++c) {
            double& height = heights[layout.OfColumn[c]];
            if (std::isnan(height))
                height = cells[c];
        }
        analyser.Analyse(layout.Masses, heights, noTime, composition, extras);
        slice.Output.append(time.data(), time.size());
        AppendPpmCsvResultCells(slice.Output, composition, layout.Ratios);
        for (size_t c = 0; c < outputCells.size(); ++c)
            outputCells[c] = heights[layout.OfOutputCell[c]];
        AppendPpmCsvHeightCells(slice.Output, outputCells);
        slice.Output += '\n';
    }
}

// Reads whole lines, a block at a time.
class TLineSource {
public:
    explicit TLineSource(QIODevice& device) : device_(device) {}

    // The next line without its LF; false at the end. The view lasts until the next Refill.
    bool Next(QByteArrayView* line) {
        if (position_ >= buffer_.size() && !Refill())
            return false;
        qsizetype end = buffer_.indexOf('\n', position_);
        if (end < 0) {
            if (Refill())
                end = buffer_.indexOf('\n', position_);
            if (end < 0)
                end = buffer_.size(); // the last line has no LF
        }
        *line = QByteArrayView(buffer_).sliced(position_, end - position_);
        position_ = end + 1;
        ++lineNumber_;
        return true;
    }
    qint64 LineNumber() const { return lineNumber_; }
    // Keeps what is unread and appends the next block; false when nothing more came.
    bool Refill() {
        buffer_.remove(0, std::min(position_, buffer_.size()));
        position_ = 0;
        const qsizetype before = buffer_.size();
        buffer_.resize(before + kReadBlock);
        const qint64 got = device_.read(buffer_.data() + before, kReadBlock);
        buffer_.resize(before + std::max<qint64>(got, 0));
        return got > 0;
    }
    // True when the unread bytes hold at least one whole line.
    bool HasWholeLine() const { return buffer_.indexOf('\n', position_) >= 0; }

private:
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype position_ = 0;
    qint64 lineNumber_ = 0;
};

} // namespace

bool AnalyseHeightsFile(QIODevice& input, const QString& inputName, const TGasLibrary& library,
                        const TNoiseModel& noise, int threads, QIODevice& output, QString* error,
                        const std::optional<TCalibratedResponses>& calibration,
                        const THeightsSelection& selection) {
    auto writeFailed = [&]() {
        *error = QStringLiteral("результат не записывается (%1)").arg(output.errorString());
        return false;
    };
    auto fail = [&](qint64 line, const QString& text) {
        *error = QStringLiteral("%1, строка %2: %3").arg(inputName).arg(line).arg(text);
        return false;
    };
    TLineSource source(input);
    QByteArrayView headerLine;
    do {
        if (!source.Next(&headerLine))
            return fail(source.LineNumber() + 1, QStringLiteral("файл пуст"));
    } while (IsPpmCsvNote(headerLine));
    TPpmCsvColumns columns;
    QString fault;
    if (!ParsePpmCsvHeader(headerLine, &columns, &fault))
        return fail(1, fault);
    std::vector<int> masses;
    for (const TPpmCsvColumns::THeightColumn& column : columns.Heights)
        masses.push_back(column.Mass);
    std::sort(masses.begin(), masses.end());
    std::vector<QString> names;
    for (const TLibraryGas& gas : library.Gases)
        names.push_back(gas.ShortName);
    if (calibration && output.write(PpmCsvCalibrationNote(calibration->Label)) < 0)
        return writeFailed();
    if (output.write(PpmCsvHeader(names, masses)) < 0)
        return writeFailed();
    THeightLayout layout;
    layout.Masses = masses;
    layout.Masses.erase(std::unique(layout.Masses.begin(), layout.Masses.end()),
                        layout.Masses.end());
    auto indexOf = [&](int mass) {
        return size_t(std::lower_bound(layout.Masses.begin(), layout.Masses.end(), mass) -
                      layout.Masses.begin());
    };
    for (const TPpmCsvColumns::THeightColumn& column : columns.Heights)
        layout.OfColumn.push_back(indexOf(column.Mass));
    for (int mass : masses)
        layout.OfOutputCell.push_back(indexOf(mass));
    layout.Ratios = PpmCsvHasRatios(names);

    threads = std::clamp(threads, 1, 16);
    std::vector<std::unique_ptr<TGasAnalyser>> analysers;
    std::vector<TSlice> slices(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        analysers.push_back(std::make_unique<TGasAnalyser>(library, noise));
        analysers.back()->SetCalibration(calibration);
    }

    // A batch holds views into the source's buffer: it is gathered only from whole lines that
    // are already read, and analysed before the buffer is refilled.
    std::vector<QByteArrayView> batch;
    std::vector<qint64> numbers;
    bool atEnd = false;
    while (!atEnd) {
        batch.clear();
        numbers.clear();
        if (!source.HasWholeLine() && !source.Refill() && !source.HasWholeLine()) {
            // Only a last line without LF (or nothing) is left.
            QByteArrayView line;
            if (source.Next(&line) && !line.trimmed().isEmpty() && !IsPpmCsvNote(line) &&
                selection.TakesLine(source.LineNumber())) {
                batch.push_back(line);
                numbers.push_back(source.LineNumber());
            }
            atEnd = true;
        }
        while (!atEnd && int(batch.size()) < kBatchLines && source.HasWholeLine()) {
            QByteArrayView line;
            source.Next(&line);
            if (line.trimmed().isEmpty() || IsPpmCsvNote(line) ||
                !selection.TakesLine(source.LineNumber()))
                continue;
            batch.push_back(line);
            numbers.push_back(source.LineNumber());
        }
        if (batch.empty())
            continue;

        const size_t share = (batch.size() + size_t(threads) - 1) / size_t(threads);
        for (size_t t = 0; t < slices.size(); ++t) {
            const size_t first = std::min(batch.size(), t * share);
            const size_t last = std::min(batch.size(), first + share);
            slices[t].Lines.assign(batch.begin() + qsizetype(first),
                                   batch.begin() + qsizetype(last));
            slices[t].LineNumbers.assign(numbers.begin() + qsizetype(first),
                                         numbers.begin() + qsizetype(last));
        }
        std::vector<std::thread> workers;
        for (size_t t = 1; t < slices.size(); ++t) {
            if (!slices[t].Lines.empty())
                workers.emplace_back(AnalyseSlice, std::ref(*analysers[t]), std::cref(columns),
                                     std::cref(layout), std::cref(selection), std::ref(slices[t]));
        }
        AnalyseSlice(*analysers[0], columns, layout, selection, slices[0]);
        for (std::thread& worker : workers)
            worker.join();
        for (TSlice& slice : slices) {
            if (!slice.Lines.empty() && output.write(slice.Output) < 0)
                return writeFailed();
            if (slice.ErrorLine > 0)
                return fail(slice.ErrorLine, slice.Error);
            slice.Lines.clear();
        }
    }
    return true;
}
