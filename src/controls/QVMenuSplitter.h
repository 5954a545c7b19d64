#pragma once

#include <QWidget>

// The thin separator of the main window's tool bar: rows of grey that darken from top to
// bottom. Decoration only; it takes no input.
class QVMenuSplitter : public QWidget {
    Q_OBJECT

public:
    explicit QVMenuSplitter(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {1, 32}; }
    // The grey of row i (from 0): 192, 191, then two darker per row, never below black.
    static int RowGrey(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
};
