#pragma once

#include <vector>

class MainStatusPanels;
class TCompositionOutput;
class TConcentrationOutput;
class TGasCalibrationForm;
class TGasCompositionForm;
class TKalibrMidiChildForm;

// Sets up the gas analysis of the logging runs: writes the shipped gas library when the working
// folder has none, loads GasLibrary.ini (one box naming the file, line and fault when it cannot
// be used; the program then runs without concentrations and the window says why), and registers
// with the logging window's run the concentration output, whose compositions go to the window
// "Состав газа", the run's .ppm.csv file and then to `more` (WITS, ratios, alarms), in that order.
// Each start of a run then also scans the library's masses. Returns the output (owned by the
// run), or null without a library.
TConcentrationOutput* AttachGasAnalysis(TKalibrMidiChildForm& karot, TGasCompositionForm& window,
                                        MainStatusPanels& status,
                                        const std::vector<TCompositionOutput*>& more);

// Sets up the calibration with standard gases of an attached analysis and returns its window
// "Калибровка по газу" (null without an analysis): reads GasCalibration.ini (one box when it
// cannot be used; the analysis then runs on the library and "Состав газа" says so), has the
// analysis fit with it and with every calibration the window makes, hands the window every
// composition, and keeps the calibration's age and last verification shown in "Состав газа".
TGasCalibrationForm* CreateGasCalibration(TConcentrationOutput* analysis,
                                          TGasCompositionForm& window);
