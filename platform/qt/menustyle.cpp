// menustyle.cpp -- the application style, with the overflow icon drawn in code.
#include "platform/qt/menustyle.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QProxyStyle>

namespace {

class MenuStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        // A chevron, ">>" across the bar or "v v" down it, in the text colour.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.5));
        for (int step : { 0, 5 }) {
            if (which == SP_ToolBarHorizontalExtensionButton)
                painter.drawPolyline(QPolygonF({ QPointF(4 + step, 4), QPointF(8 + step, 8), QPointF(4 + step, 12) }));
            else
                painter.drawPolyline(QPolygonF({ QPointF(4, 4 + step), QPointF(8, 8 + step), QPointF(12, 4 + step) }));
        }
        return QIcon(pixmap);
    }
};

}

void UseMenuStyle(QApplication& app)
{
    app.setStyle(new MenuStyle);
}
