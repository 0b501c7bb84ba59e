#pragma once

#include <vector>

class MainStatusPanels;
class TCompositionOutput;
class TConcentrationOutput;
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
