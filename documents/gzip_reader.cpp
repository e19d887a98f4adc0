/*
 * Inflates gzip data with zlib and passes each output buffer to the caller's chunk callback. It
 * feeds the input in slices and stops when the stream ends, when the limit is reached, when the
 * callback refuses, or when zlib reports damage. After a member ends, it resets and goes on only
 * if another gzip header follows.
 */
#include "gzip_reader.h"

#include <zlib.h>

#include <memory>

namespace documents {

InflateResult inflate_gzip(QByteArrayView bytes, const std::function<bool(QByteArrayView)> &chunk, qint64 limit)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return InflateResult::Damaged;
    // inflateEnd runs on every return from here on.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> owner(&z, inflateEnd);
    constexpr uInt out_size = 256 * 1024;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[out_size]);
    const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
    qsizetype left = bytes.size();
    qint64 total = 0;
    for (;;) {
        if (z.avail_in == 0 && left > 0) {
            // avail_in is a uInt, so the input goes in at most 1 GiB at a time.
            const uInt take = uInt(std::min<qsizetype>(left, 1 << 30));
            z.next_in = const_cast<unsigned char *>(in);
            z.avail_in = take;
            in += take;
            left -= take;
        }
        z.next_out = buffer.get();
        z.avail_out = out_size;
        const int status = inflate(&z, Z_NO_FLUSH);
        const qint64 produced = out_size - z.avail_out;
        if (produced > 0) {
            const qint64 give = std::min(produced, limit - total);
            total += give;
            if (!chunk(QByteArrayView(reinterpret_cast<const char *>(buffer.get()), qsizetype(give))))
                return InflateResult::Stopped;
            // Reaching the limit exactly as the stream ends still counts as complete; reaching it
            // any earlier means output may have been left out.
            if (give < produced || (total == limit && status != Z_STREAM_END))
                return InflateResult::OverLimit;
        }
        if (status == Z_STREAM_END) {
            // Another member may follow; anything else after the end is ignored, as
            // trailing zeros often are.
            if (z.avail_in == 0 && left == 0)
                return InflateResult::Complete;
            if (z.avail_in < 2 || z.next_in[0] != 0x1F || z.next_in[1] != 0x8B)
                return InflateResult::Complete;
            if (inflateReset(&z) != Z_OK)
                return InflateResult::Damaged;
            continue;
        }
        // Z_BUF_ERROR with all input consumed and no stream end means the data stopped mid-stream.
        if (status == Z_BUF_ERROR && z.avail_in == 0 && left == 0)
            return InflateResult::Damaged;   // the stream was cut short
        if (status != Z_OK && status != Z_BUF_ERROR)
            return InflateResult::Damaged;
    }
}

}  // namespace documents
