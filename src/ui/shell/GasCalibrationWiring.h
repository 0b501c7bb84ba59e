#pragma once

class TConcentrationOutput;
class TGasCalibrationForm;
class TGasCompositionForm;

// Sets up the calibration with standard gases of an attached analysis and returns its window
// "Калибровка по газу" (null without an analysis): reads GasCalibration.ini (one box when it
// cannot be used; the analysis then runs on the library and "Состав газа" says so), has the
// analysis fit with it and with every calibration the window makes, hands the window every
// composition, and keeps the calibration's age and last verification shown in "Состав газа".
TGasCalibrationForm* CreateGasCalibration(TConcentrationOutput* analysis,
                                          TGasCompositionForm& window);
