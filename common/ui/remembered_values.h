#pragma once
// The one way a program remembers what the user picks in its menus (check marks and
// choices among several items), across runs, in the program's own settings file. The
// program says where that file is; this says what a stored value means. A value that no
// longer makes sense (written by hand, by another version, or of another type) is
// ignored: the caller's fallback, the designed choice, stands.
//
// A new menu needs no more than a key and its items:
//
//     enum class Paper { A4, B5 };
//     const desktop_look::Named<Paper> papers[] = {{Paper::A4, "A4"}, {Paper::B5, "B5"}};
//     Paper paper = options.choice(u"paper/size"_s, papers, Paper::A4);
//     options.set_choice(u"paper/size"_s, papers, Paper::B5);
#include <QString>
#include <QStringList>
#include <functional>
#include <iterator>
#include <memory>

class QSettings;

namespace desktop_look {

// One item of a menu of choices and the name it is remembered by.
template <typename T>
struct Named {
    T value;
    const char *name;
};

class RememberedOptions {
public:
    // open gives the program's settings, opened afresh for each read and write, so that a
    // test (or a user) pointing the configuration folder elsewhere is always followed.
    explicit RememberedOptions(std::function<std::unique_ptr<QSettings>()> open);
    ~RememberedOptions();

    // While one lives, every read and write goes through one opening of the settings
    // rather than one each: a window reads a dozen options as it is built, and each
    // opening looks for four files. Holds nest; the last one to go closes (and writes) it.
    class Held {
    public:
        explicit Held(const RememberedOptions &options);
        ~Held();
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;

    private:
        const RememberedOptions &m_options;
    };

    // An option with a check mark: only "true" or "false" (as this writes them) count.
    bool flag(const QString &key, bool fallback) const;
    void set_flag(const QString &key, bool on) const;

    // One of names, exactly as written; anything else gives fallback.
    QString choice(const QString &key, const QStringList &names, const QString &fallback) const;
    void set_choice(const QString &key, const QString &name) const;

    // Free text the user typed (a line of file-name patterns, say); anything that is no
    // plain text gives "".
    QString text(const QString &key) const { return stored_text(key); }
    void set_text(const QString &key, const QString &value) const { set_choice(key, value); }

    // The same for a table of values and their names.
    template <typename T, std::size_t N>
    T choice(const QString &key, const Named<T> (&items)[N], T fallback) const
    {
        const QString stored = stored_text(key);
        for (const Named<T> &item : items) {
            if (!stored.isEmpty() && stored == QLatin1String(item.name))
                return item.value;
        }
        return fallback;
    }
    template <typename T, std::size_t N>
    void set_choice(const QString &key, const Named<T> (&items)[N], T value) const
    {
        for (const Named<T> &item : items) {
            if (item.value == value) {
                set_choice(key, QLatin1String(item.name));
                return;
            }
        }
    }

private:
    // The stored value as text; empty when there is none or it is no plain text (a list).
    QString stored_text(const QString &key) const;

    // The held opening when there is one, else a fresh one.
    template <typename F>
    auto with_settings(F use) const;

    std::function<std::unique_ptr<QSettings>()> m_open;
    mutable std::unique_ptr<QSettings> m_held;   // while m_holds > 0
    mutable int m_holds = 0;
};

}  // namespace desktop_look
