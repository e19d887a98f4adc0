#pragma once
// Both programs are designed in "ＭＳ Ｐゴシック" and "System", faces this platform does not
// have: they are drawn in IPAPGothic, else in any face that writes Japanese.
#include <QStringList>

class QCoreApplication;

namespace desktop_look {

// The designed face of every caption.
inline constexpr char16_t designed_gothic[] = u"ＭＳ Ｐゴシック";

// Reads the system's font configuration on a thread of its own while the toolkit starts
// (construct it first thing in main, before the application): its files are parsed there,
// on the second processor, while the application object loads its platform plugin on the
// first. Once install_designed_fonts() has said the application exists, the thread lists
// the installed faces into the toolkit's font database while the window is built, and the
// first control that needs a face waits there. Nothing is started when the process may
// run on one processor alone. The thread is joined by finish(), by the application's end,
// or at the latest when this goes out of scope.
class FontConfigurationReading {
public:
    FontConfigurationReading();
    ~FontConfigurationReading();
    FontConfigurationReading(const FontConfigurationReading &) = delete;
    FontConfigurationReading &operator=(const FontConfigurationReading &) = delete;

    // Waits for the thread, and gives the designed faces the whole list of their
    // substitutes, as install_designed_fonts() does without a reading. Call once the
    // first window is built, while the application exists.
    void finish() const;
};

// Installs the substitutions of both designed faces and makes "ＭＳ Ｐゴシック", at the size
// the desktop gives, the default font: the one every control without a designed font uses
// (menus, buttons, lists, boxes, status lines and messages). Call once, after the
// application exists and before any window. With a FontConfigurationReading going on,
// it waits for the configuration to be read; when the preferred face is installed, it
// makes that face the designed faces' substitute at once, without waiting for the faces
// to be listed (FontConfigurationReading::finish() adds the others).
void install_designed_fonts();

// As install_designed_fonts(), without waiting for a FontConfigurationReading going on:
// the designed faces take the preferred face at once, so the controls that draw no text
// are built while the configuration is read. The caller then calls
// wait_for_font_configuration() before the first control that lays out text (the toolkit
// would otherwise read the configuration a second time, beside the thread): it waits
// for the configuration, looks for the preferred face, and when it is missing waits for
// the faces to be listed and installs them as install_designed_fonts() does.
void install_designed_fonts_ahead();
void wait_for_font_configuration();

// The face that draws a designed face: the first installed of its substitutions (the name
// itself before they are installed). A font that asks for it by its own name spares the
// toolkit a search for the missing designed name, in fontconfig, for every script drawn.
QStringList designed_families(const QString &designed);

// Loads the toolkit's own texts in Japanese (qtbase_ja: the standard buttons, the boxes'
// context menus), whatever the locale. The translator lives as long as app. Returns false
// when the translation is not installed.
bool load_japanese_translations(QCoreApplication &app);

}  // namespace desktop_look
