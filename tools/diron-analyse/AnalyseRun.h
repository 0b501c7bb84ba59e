#pragma once

#include "core/analysis/GasAnalysis.h"
#include "core/analysis/GasLibrary.h"

#include "HeightsSelection.h"

#include <QIODevice>
#include <QString>

#include <optional>

// Recomputes the concentrations of a heights file (the .ppm.csv format, or a hand-made file with
// any subset of h<mz> columns) line by line, and writes them in the same format: the input's time
// text as it stands, the gases of the library, total gas, residual and the input's heights.
// Lines are analysed in batches spread over `threads` workers, each keeping its own analyser
// (and so its own warm start), and written in input order. Blank lines are skipped.
//
// With a calibration the heights are fitted with its responses (absolute ppm), and the output
// names it in a note before its header. Lines beginning with "#" are notes and skipped.
//
// With a selection only the lines it takes are analysed (a line range skips the others unread;
// a time range reads each line's time).
//
// Returns false with *error naming the file and the line at the first bad line (the lines
// before it may have been written).
bool AnalyseHeightsFile(QIODevice& input, const QString& inputName, const TGasLibrary& library,
                        const TNoiseModel& noise, int threads, QIODevice& output, QString* error,
                        const std::optional<TCalibratedResponses>& calibration = std::nullopt,
                        const THeightsSelection& selection = {});
