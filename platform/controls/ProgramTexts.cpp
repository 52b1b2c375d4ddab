/*
 * Loads Qt's own translation and remembers it only on success, so a call made before the
 * application object exists, or a failed load, can be repeated later.
 */
#include "platform/controls/ProgramTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

void installPortugueseQtTexts()
{
    static QTranslator* installed = nullptr;
    if (installed || !QCoreApplication::instance()) return;
    auto* texts = new QTranslator(QCoreApplication::instance());
    if (texts->load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(texts);
        installed = texts;
    } else {
        delete texts;
    }
}
