#pragma once

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace garvish {

// The translators of the application's texts, installed while this object lives: the
// English texts of the keys that the logic uses as its strings (the alert's "import
// conflict prompt" and the like) under every language, and the language of `locale` over
// them where it has an entry; and Qt's own texts (its dialogs' buttons and labels) in that
// language, from Qt's translation folder.
class Translations {
public:
    explicit Translations(const QLocale& locale);

    // Whether Qt's own texts were found for the language.
    bool hasQtTexts() const { return qtLoaded_; }

private:
    std::unique_ptr<QTranslator> qt_ = std::make_unique<QTranslator>();
    bool qtLoaded_ = false;
    std::unique_ptr<QTranslator> english_ = std::make_unique<QTranslator>();
    std::unique_ptr<QTranslator> language_ = std::make_unique<QTranslator>();
};

}  // namespace garvish
