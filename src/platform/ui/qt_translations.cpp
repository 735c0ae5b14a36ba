/*
 * Loads Qt's own "qtbase_" translations for a language from Qt's translations folder and installs
 * them, first removing the translator a previous call installed.
 */
#include "platform/ui/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace ui {

void installQtTranslations(const QString& language) {
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(QStringLiteral("qtbase_") + language,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator.get())) {
        // Kept only when both loading and installing succeed; a failed call leaves no translator
        // installed.
        installed = std::move(translator);
    }
}

}  // namespace ui
