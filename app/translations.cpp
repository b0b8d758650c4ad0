#include "app/translations.h"

#include <QCoreApplication>
#include <QTranslator>

void installQtTranslation()
{
    // Owned by the application object: it must answer for as long as there are windows. The
    // resource is stored uncompressed, so the translator reads it in place, without a copy.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral(":/qt/translations/qtbase_ru.qm"))) {
        qWarning("Qt's Russian translation is missing from the program; Qt's own menus stay in English");
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
}
