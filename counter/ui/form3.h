#pragma once
// The conversion window. Command1 converts Text1 into Text2 in the direction flg holds
// and turns the direction round; クリア empties both boxes and leaves the direction. The
// menu 変換の種類 chooses what Command1 converts, remembered across runs
// (remembered_options.h): case
// (convert_case.h, the designed conversion and the default), width (convert_width.h) or
// kana (convert_kana.h). The "change" menu switches windows (switching.h).
#include "quellatto_window.h"
#include "remembered_options.h"

class QAction;
class QPlainTextEdit;
class QPushButton;

namespace counter {

class Form3 : public QuellattoWindow {
    Q_OBJECT
public:
    Form3();

    // True: the next click converts in the first direction (小→大, 半→全, ひら→カタ).
    // Set at every load; a change of kind keeps it.
    bool flg() const { return m_flg; }

    ConversionKind kind() const { return m_kind; }

private:
    void command1_click();   // 小→大 or 大→小 (半→全 / 全→半, ひら→カタ / カタ→ひら)
    void command2_click();   // クリア
    void choose_kind(ConversionKind kind);   // an item of 変換の種類
    void add_kind_menu();
    void show_kind();        // Command1's caption and room for it, the checked item

    QPlainTextEdit *m_text1;
    QPushButton *m_command2;
    QPushButton *m_command1;
    QPlainTextEdit *m_text2;
    QAction *m_kind_items[3] = {};
    bool m_flg = true;
    ConversionKind m_kind = ConversionKind::Case;
};

}  // namespace counter
