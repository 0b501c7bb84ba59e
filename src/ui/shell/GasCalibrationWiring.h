#pragma once

class TGasCalibrationForm;
class TGasCompositionForm;
class TLoggingSession;

// Sets up the calibration with standard gases of the session's gas analysis and returns its
// window "Калибровка по газу" (null without an analysis): reads GasCalibration.ini (one box when
// it cannot be used; the analysis then runs on the library and "Состав газа" says so), has the
// analysis fit with it and with every calibration the window makes, makes the window a view of
// the session (every composition), and keeps the calibration's age and last verification shown
// in "Состав газа".
TGasCalibrationForm* CreateGasCalibration(TLoggingSession& session, TGasCompositionForm& window);
