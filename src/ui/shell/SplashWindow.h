#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;

// The borderless splash window that shows the progress of start-up and shutdown in its status
// line. It frees itself when it is closed.
class TWelcomeForm : public QWidget {
    Q_OBJECT
public:
    explicit TWelcomeForm(QWidget* parent = nullptr);

    // Sets the status line; the caller processes pending events so that it shows at once.
    void SetStatus(const QString& text);
    QString StatusText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* status_ = nullptr;
};

// The splash window while one exists (between its creation and its closing).
extern QPointer<TWelcomeForm> WelcomeForm;
