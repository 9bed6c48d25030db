#include "ui/appfont.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>

namespace ui {

QFont applicationFont() {
    static const bool tahomaLoaded = [] {
        return QFile::exists(QLatin1String(kTahomaPath)) &&
               QFontDatabase::addApplicationFont(QLatin1String(kTahomaPath)) >= 0;
    }();
    (void)tahomaLoaded;  // without it the fallback family draws the Latin text too
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(11);
    return font;
}

void setUpApplicationFont() {
    QApplication::setFont(applicationFont());
}

}  // namespace ui
