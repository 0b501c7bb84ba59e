/*
 * Puts a plot on the form in a vertical layout with no margins. The plot gets stretch 1, so
 * widgets added later keep their own height.
 */
#include "ui/widgets/ChartFrame.h"

#include <qcustomplot.h>

#include <QVBoxLayout>

TChartFrame MakeChartFrame(QWidget* form) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* chart = new QCustomPlot(form);
    chart->setObjectName(QStringLiteral("Chart"));
    layout->addWidget(chart, 1);
    chart->setBackground(Qt::white);
    chart->axisRect()->setBackground(Qt::white);
    chart->legend->setVisible(false);
    chart->setCursor(Qt::CrossCursor);
    // Tracking sends mouse moves even when no button is pressed.
    chart->setMouseTracking(true);
    chart->setNotAntialiasedElements(QCP::aeAll);
    return {layout, chart};
}
