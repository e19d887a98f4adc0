#pragma once
// A zip archive held in memory (usually a mapped file), read through libzip: its members
// by name, each inflated in chunks against a budget of inflated bytes, so that a member
// that inflates a thousandfold stops at the budget instead of filling memory.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <optional>

struct zip;
struct zip_source;

namespace documents {

// Inflated bytes read from one document's members at most, for each byte of text it may
// give: room for the markup around the text, and a bound on the time a zip bomb of markup
// without text can take.
inline constexpr qint64 inflated_bytes_per_text_byte = 4;

class ZipArchive {
public:
    // The archive `bytes` hold (which must outlive it), or nothing when libzip cannot
    // read its directory.
    static std::optional<ZipArchive> open(QByteArrayView bytes);
    ZipArchive(ZipArchive &&other) noexcept;
    ZipArchive &operator=(ZipArchive &&) = delete;
    ZipArchive(const ZipArchive &) = delete;
    ~ZipArchive();

    qint64 member_count() const;
    bool has(const QString &name) const;
    // The folder every member lies in ("book/" when all are "book/…"), or empty when the
    // members share none. A book zipped together with its folder has one.
    QString wrapping_folder() const;
    // Reads every name from here on as below `folder` (as wrapping_folder gives it).
    void set_root(const QString &folder) { m_root = folder.toUtf8(); }
    // The size member `name` claims to inflate to (a claim only), or -1.
    qint64 claimed_size(const QString &name) const;

    enum class Read { Complete, Missing, Encrypted, Damaged, OverBudget, Stopped };

    // Inflates member `name`, handing `chunk` its bytes in order until it answers false
    // (Stopped). Every byte counts against `budget`, which is shared by all the reads of
    // one document; reaching it ends the read (OverBudget).
    Read read(const QString &name, const std::function<bool(QByteArrayView)> &chunk, qint64 &budget) const;

    // The whole of a small member (at most `max` bytes, or nothing).
    std::optional<QByteArray> read_all(const QString &name, qint64 max, qint64 &budget, Read *how = nullptr) const;

private:
    ZipArchive(zip *archive) : m_zip(archive) {}
    qint64 locate(const QString &name) const;
    zip *m_zip = nullptr;
    QByteArray m_root;
};

}  // namespace documents
