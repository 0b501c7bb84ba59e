#pragma once

class QCustomPlot;
class QVBoxLayout;
class QWidget;

// The plot of a chart window, at the top of the window over whatever the window adds below it
// (a status bar): white, without a legend, drawn without antialiasing, with a cross cursor whose
// moves the plot follows.
struct TChartFrame {
    QVBoxLayout* Layout;
    QCustomPlot* Chart;
};
TChartFrame MakeChartFrame(QWidget* form);
