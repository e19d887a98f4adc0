#pragma once
// gzip: the inflated bytes, handed on in chunks. Members written one after another read
// as one stream, as gunzip reads them.
#include <QByteArrayView>
#include <functional>

namespace documents {

enum class InflateResult { Complete, Damaged, OverLimit, Stopped };

// Inflates `bytes`, handing `chunk` at most `limit` inflated bytes in order; `chunk`
// answering false stops the inflation.
InflateResult inflate_gzip(QByteArrayView bytes, const std::function<bool(QByteArrayView)> &chunk, qint64 limit);

}  // namespace documents
