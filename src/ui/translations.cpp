/*
 * Loads the translators and installs those whose file was found, Qt's own first and the chosen
 * language last. A QTranslator takes itself off the application when it is destroyed, so no
 * clean-up code is needed here.
 */
#include "ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace garvish {

namespace {
const QString kFolder = QStringLiteral(":/garvish/i18n");
}

Translations::Translations(const QLocale& locale) {
    // The translator installed last is asked first.
    qtLoaded_ = qt_->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qtLoaded_) QCoreApplication::installTranslator(qt_.get());
    // Loaded by its fixed name whatever the locale, so a key that the language lacks falls through
    // to its English text.
    if (english_->load(QStringLiteral("garvish_en"), kFolder))
        QCoreApplication::installTranslator(english_.get());
    if (language_->load(locale, QStringLiteral("garvish"), QStringLiteral("_"), kFolder))
        QCoreApplication::installTranslator(language_.get());
}

}  // namespace garvish
