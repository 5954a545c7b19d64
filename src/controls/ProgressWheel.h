#pragma once

#include <QWidget>

class QTimer;

// A small spinning indicator for work of unknown length: twelve spokes whose shade
// runs round while the wheel is visible. It draws nothing else and takes no input.
class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    // The spoke drawn darkest, 0 to 11; it advances while the wheel is shown.
    int Step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* m_timer;
    int m_step = 0;
};
