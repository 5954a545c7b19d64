/*
 * Makes a label that parent owns and deletes; with pixelSize at 0 or below, bold is ignored too.
 */
#include "ui/PlacedLabel.h"

#include <QLabel>
#include <QRect>

QLabel* placedLabel(QWidget* parent, const QRect& geometry, int pixelSize, bool bold) {
    auto* l = new QLabel(parent);
    l->setGeometry(geometry);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (pixelSize > 0) {
        QFont f = l->font();
        f.setPixelSize(pixelSize);
        f.setBold(bold);
        l->setFont(f);
    }
    return l;
}
